// The console in a web page: the screen model drawn into the page's
// terminal widget by the same painter as on a real terminal, and keys read
// from what the player types there, decoded and edited as in the terminal.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/screen_console.h"
#include "web/page_host.h"

namespace vellumark::web {

class WebConsole : public ScreenConsole {
 public:
  explicit WebConsole(PageHost& host);

  void ClrScr() override;
  void Flush() override;
  // Both throw InputStopped (signal 0) once the page is going away, so the
  // run ends in order as when a terminal closes.
  std::string ReadLine() override;
  char ReadKey() override;
  void ReportFailure(std::string_view text) override;

 private:
  int ReadByte(int timeout_ms);

  PageHost& host_;
  bool prompted_ = false;
  KeyDecoder keys_;
};

}  // namespace vellumark::web
