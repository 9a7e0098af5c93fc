// What the web page gives the game: the terminal widget, the keys typed,
// time, sound and the browser's storage. In the page it is the script
// beside the WebAssembly module; tests use a scripted one.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/clock.h"

namespace vellumark::web {

class PageHost {
 public:
  virtual ~PageHost() = default;

  // A wait ended without a byte: none came in time, or the page is going
  // away (closed, reloaded, left), and every wait now ends at once.
  static constexpr int kNoByte = -1;
  static constexpr int kStopped = -3;

  // Terminal output (UTF-8 and ANSI sequences) for the widget.
  virtual void Write(std::string_view bytes) = 0;
  // The next byte typed, without waiting; kNoByte when none is there.
  virtual int TakeByte() = 0;
  // Waits up to `timeout_ms` (-1: as long as it takes) for a byte typed.
  // The page goes on meanwhile: in the browser this is a real wait.
  virtual int WaitByte(int timeout_ms) = 0;
  // True once the page is going away.
  virtual bool Stopping() = 0;
  // Waits `duration`; returns early once the page is going away.
  virtual void Sleep(std::chrono::microseconds duration) = 0;
  // Sounds a square wave of `hertz` (18 or less: silence) for `duration`
  // and returns when it is over; silence of that length where sound is off.
  virtual void Tone(int hertz, std::chrono::microseconds duration) = 0;
  virtual LocalTime Now() = 0;
  // The page's command line, as one text.
  virtual std::string Args() = 0;

  // The world's files as the page found them (its saved state, or the
  // published world the first time): name and content.
  virtual std::vector<std::pair<std::string, std::string>> Files() = 0;
  // Keeps the whole new content of a file in the browser's storage.
  virtual void Store(const std::string& name, std::string_view content) = 0;

  // A failure of the console itself, shown beside the screen.
  virtual void ReportFailure(std::string_view text) = 0;
  // The game waits for its first command line.
  virtual void FirstPrompt() = 0;
  // A run has ended with `exit_code`; the page says so.
  virtual void RunEnded(int exit_code) = 0;
  // Waits until the next run is to start (a key, or the page shown again).
  virtual void WaitNextRun() = 0;
};

}  // namespace vellumark::web
