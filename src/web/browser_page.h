// The page host of the real browser: every call goes to the page's script
// (`Module.host`); the waits suspend the WebAssembly code (Asyncify) and let
// the browser run until the page's promise resolves, so the tab never
// freezes. Built only by Emscripten.
#pragma once

#include "web/page_host.h"

namespace vellumark::web {

class BrowserPage : public PageHost {
 public:
  void Write(std::string_view bytes) override;
  void WriteText(std::string_view utf8) override;
  int TakeByte() override;
  bool KeyWaiting() override;
  int WaitByte(int timeout_ms) override;
  void Awaiting(Wait what) override;
  bool Stopping() override;
  void Sleep(std::chrono::microseconds duration) override;
  void Tone(int hertz, std::chrono::microseconds duration) override;
  LocalTime Now() override;
  std::string Args() override;
  PageFiles Files() override;
  void Store(const std::string& name, std::string_view content) override;
  void Forget(const std::string& name) override;
  void Ended(const PageFiles& changed) override;
  void ReportFailure(std::string_view text) override;
  void FirstPrompt() override;
  void RunEnded(int exit_code) override;
  void WaitNextRun() override;
};

}  // namespace vellumark::web
