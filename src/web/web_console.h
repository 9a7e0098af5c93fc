// The console in a web page: the screen model drawn into the page's
// terminal widget by the same painter as on a real terminal, and keys read
// from what the player types there, decoded and edited as in the terminal.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/screen_painter.h"
#include "web/page_host.h"

namespace vellumark::web {

class WebConsole : public Console {
 public:
  explicit WebConsole(PageHost& host);

  void ClrScr() override;
  void GotoXY(int column, int row) override;
  void TextColor(int n) override;
  void TextBackground(int n) override;
  void Write(std::string_view text) override;
  void Flush() override;
  // Both throw InputStopped (signal 0) once the page is going away, so the
  // run ends in order as when a terminal closes.
  std::string ReadLine() override;
  char ReadKey() override;
  void ReportFailure(std::string_view text) override;

  const ScreenModel& screen() const { return screen_; }

 private:
  int ReadByte(int timeout_ms);

  PageHost& host_;
  ScreenModel screen_;
  ScreenPainter painter_;
  std::string pending_;  // what clears sent to the scrollback, not yet written
  bool cleared_ = false;
  int last_scrolled_ = 0;
  int last_bells_ = 0;
  bool prompted_ = false;
  KeyDecoder keys_;
  LineEditor editor_{screen_};
  std::optional<unsigned char> pending_scan_;
};

}  // namespace vellumark::web
