// The console in a web page: the screen model drawn into the page's
// terminal widget by the same painter as on a real terminal, and keys read
// from what the player types there, decoded and edited as in the terminal.
// The same output also goes to the page as a transcript, for its text view.
#pragma once

#include <functional>
#include <string>

#include "screen/key_decoder.h"
#include "screen/screen_console.h"
#include "screen/transcript_text.h"
#include "web/page_host.h"

namespace vellumark::web {

class WebConsole : public ScreenConsole {
 public:
  explicit WebConsole(PageHost& host);

  void ClrScr() override;
  void GotoXY(int column, int row) override;
  void Write(std::string_view text) override;
  void Flush() override;
  // Both throw InputStopped (signal 0) once the page is going away, so the
  // run ends in order as when a terminal closes.
  std::string ReadLine() override;
  char ReadKey() override;
  void ReportFailure(std::string_view text) override;

  // Called with each page event (PageHost::kHidden and the others) that
  // ends a wait for a key; the wait then goes on.
  void OnPageEvent(std::function<void(int)> handler) { on_page_event_ = std::move(handler); }

 private:
  int ReadByte(int timeout_ms);

  PageHost& host_;
  bool prompted_ = false;
  // A line is being edited: keys typed at once (a pasted line, a command
  // button) are shown together once the last of them is applied.
  bool editing_ = false;
  // The last flush while editing left the screen to a later one.
  bool screen_owed_ = false;
  KeyDecoder keys_;
  TranscriptText text_;
  std::function<void(int)> on_page_event_;
};

}  // namespace vellumark::web
