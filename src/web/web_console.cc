/*
 * Sends what the game writes to the page's widget and to its transcript, and turns the bytes typed
 * there into keys and lines. The output calls update the screen model and text_ together, and
 * Flush hands both on. ReadLine and ReadKey flush first, then read through keys_, whose bytes come
 * from ReadByte.
 */
#include "web/web_console.h"

#include "host/run_end.h"

namespace vellumark::web {

WebConsole::WebConsole(PageHost& host)
    : host_(host), keys_([this](int timeout_ms) { return ReadByte(timeout_ms); }) {
  painter_.StartPage();
}

void WebConsole::ClrScr() {
  ClearScreen(true);
  text_.ClrScr();
}

void WebConsole::GotoXY(int column, int row) {
  ScreenConsole::GotoXY(column, row);
  text_.GotoXY(column, row);
}

void WebConsole::Write(std::string_view text) {
  ScreenConsole::Write(text);
  text_.Write(text);
}

// While a line is edited and another key is waiting, TakeOutput is not called, so the drawing
// waits for a later flush; the transcript goes out regardless.
void WebConsole::Flush() {
  screen_owed_ = editing_ && host_.KeyWaiting();
  if (!screen_owed_) {
    const std::string out = TakeOutput();
    if (!out.empty()) host_.Write(out);
  }
  if (!text_.pending().empty()) host_.WriteText(text_.Take());
}

int WebConsole::ReadByte(int timeout_ms) {
  for (;;) {
    if (host_.Stopping()) throw InputStopped{0};
    int byte = host_.TakeByte();
    if (byte == PageHost::kNoByte) byte = host_.WaitByte(timeout_ms);
    if (byte == PageHost::kStopped) throw InputStopped{0};
    // A page event starts the wait again with the whole timeout_ms, not with what was left of it.
    if (byte == PageHost::kHidden || byte == PageHost::kShown || byte == PageHost::kWantEnded) {
      if (on_page_event_) on_page_event_(byte);
      continue;
    }
    return byte < 0 ? kNoByte : byte;
  }
}

std::string WebConsole::ReadLine() {
  Flush();
  if (!prompted_) {
    prompted_ = true;
    host_.FirstPrompt();
  }
  host_.Awaiting(PageHost::Wait::kLine);
  // Clears the flag also when InputStopped leaves EditLine, so that later flushes draw again.
  struct Editing {
    bool& on;
    explicit Editing(bool& flag) : on(flag) { on = true; }
    ~Editing() { on = false; }
  };
  std::string line;
  {
    const Editing editing(editing_);
    line = EditLine(keys_);
  }
  // The screen echoed the typing; the transcript shows the line after its
  // prompt, as the terminal game's transcript does. Unless the last key's
  // flush left it, the screen is as that flush drew it.
  text_.Echo(line);
  if (screen_owed_) {
    Flush();
  } else if (!text_.pending().empty()) {
    host_.WriteText(text_.Take());
  }
  return line;
}

char WebConsole::ReadKey() {
  Flush();
  if (host_.Stopping()) throw InputStopped{0};
  if (const auto scan = TakeOwedScan()) return *scan;
  host_.Awaiting(PageHost::Wait::kKey);
  return NextKey(keys_);
}

void WebConsole::ReportFailure(std::string_view text) {
  Flush();
  host_.ReportFailure(text);
}

}  // namespace vellumark::web
