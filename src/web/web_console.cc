#include "web/web_console.h"

#include "console/run_end.h"

namespace vellumark::web {

WebConsole::WebConsole(PageHost& host)
    : host_(host), keys_([this](int timeout_ms) { return ReadByte(timeout_ms); }) {
  painter_.StartPage();
}

void WebConsole::ClrScr() { ClearScreen(true); }

void WebConsole::Flush() {
  const std::string out = TakeOutput();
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
  if (!prompted_) {
    prompted_ = true;
    host_.FirstPrompt();
  }
  return EditLine(keys_);
}

char WebConsole::ReadKey() {
  Flush();
  if (host_.Stopping()) throw InputStopped{0};
  if (const auto scan = TakeOwedScan()) return *scan;
  return NextKey(keys_);
}

void WebConsole::ReportFailure(std::string_view text) {
  Flush();
  host_.ReportFailure(text);
}

}  // namespace vellumark::web
