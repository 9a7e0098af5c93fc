#include "web/web_console.h"

#include "console/run_end.h"

namespace vellumark::web {

WebConsole::WebConsole(PageHost& host)
    : host_(host), keys_([this](int timeout_ms) { return ReadByte(timeout_ms); }) {
  painter_.StartPage();
}

void WebConsole::ClrScr() {
  // As on the terminal: the screen as it stood goes into the widget's
  // scrollback, so the player can scroll back to reread it.
  pending_ += painter_.KeepInScrollback(screen_);
  screen_.Clear();
  cleared_ = true;
}

void WebConsole::GotoXY(int column, int row) { screen_.GotoXY(column, row); }
void WebConsole::TextColor(int n) { screen_.SetTextColor(n); }
void WebConsole::TextBackground(int n) { screen_.SetBackground(n); }
void WebConsole::Write(std::string_view text) { screen_.Write(text); }

void WebConsole::Flush() {
  const int scrolled = cleared_ ? -1 : screen_.scrolled() - last_scrolled_;
  cleared_ = false;
  last_scrolled_ = screen_.scrolled();
  std::string out;
  out.swap(pending_);
  out += painter_.Paint(screen_, scrolled);
  if (screen_.bells() != last_bells_) {
    last_bells_ = screen_.bells();
    out += '\a';
  }
  if (!out.empty()) host_.Write(out);
}

int WebConsole::ReadByte(int timeout_ms) {
  if (host_.Stopping()) throw InputStopped{0};
  int byte = host_.TakeByte();
  if (byte == PageHost::kNoByte) byte = host_.WaitByte(timeout_ms);
  if (byte == PageHost::kStopped) throw InputStopped{0};
  return byte < 0 ? kNoByte : byte;
}

std::string WebConsole::ReadLine() {
  Flush();
  pending_scan_.reset();
  if (!prompted_) {
    prompted_ = true;
    host_.FirstPrompt();
  }
  editor_.Start();
  for (;;) {
    const std::optional<Key> key = keys_.Next();
    if (!key) throw InputStopped{0};
    const LineEditor::Result result = editor_.Apply(*key);
    if (result == LineEditor::Result::kEndOfInput) throw InputStopped{0};
    Flush();
    if (result == LineEditor::Result::kDone) return editor_.line();
  }
}

char WebConsole::ReadKey() {
  Flush();
  if (host_.Stopping()) throw InputStopped{0};
  if (pending_scan_) {
    const unsigned char code = *pending_scan_;
    pending_scan_.reset();
    return static_cast<char>(code);
  }
  const std::optional<Key> key = keys_.Next();
  if (!key) throw InputStopped{0};
  if (key->extended()) pending_scan_ = key->scan;
  return KeyByte(*key);
}

void WebConsole::ReportFailure(std::string_view text) {
  Flush();
  host_.ReportFailure(text);
}

}  // namespace vellumark::web
