// One run of the game in a web page: the page's console, clock, speaker and
// disk given to the same RunGame as in the terminal.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock.h"
#include "host/speaker.h"
#include "web/browser_disk.h"
#include "web/no_programs.h"
#include "web/page_host.h"

namespace vellumark::web {

class PageClock : public Clock {
 public:
  explicit PageClock(PageHost& host) : host_(host) {}
  LocalTime Now() override { return host_.Now(); }
  void Sleep(std::chrono::microseconds duration) override;

 private:
  PageHost& host_;
};

class PageSpeaker : public Speaker {
 public:
  explicit PageSpeaker(PageHost& host) : host_(host) {}
  void Play(std::uint16_t hertz, std::chrono::microseconds duration) override;

 private:
  PageHost& host_;
};

// Plays one run on `disk` with a fresh console (as a new start of the
// program would have); returns its exit code.
int PlayRun(PageHost& host, BrowserDisk& disk, const std::vector<std::string>& args);

}  // namespace vellumark::web
