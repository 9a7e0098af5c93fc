// What the web page gives the game: the terminal widget, the keys typed,
// time, sound and the browser's storage. In the page it is the script
// beside the WebAssembly module; tests use a scripted one.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "screen/key_decoder.h"

namespace vellumark::web {

using PageFiles = std::vector<std::pair<std::string, std::string>>;

class PageHost {
 public:
  virtual ~PageHost() = default;

  // A wait ended without a byte: none came in time, or the page is going
  // away (closed, reloaded, left), and every wait now ends at once.
  // The page's script gets these values from here when the page is put
  // together (web/tools/assemble.mjs).
  static constexpr int kNoByte = vellumark::kNoByte;
  static constexpr int kStopped = -3;
  // A wait for a key may also end for the page's sake, and then goes on:
  // the page is hidden and may be killed without another word (keep what an
  // end of the run now would leave), it is shown again (keep the world as
  // the running game has it), or it wants that ended world for a download.
  static constexpr int kHidden = -4;
  static constexpr int kShown = -5;
  static constexpr int kWantEnded = -6;

  // What the game waits for, for the page to say so.
  enum class Wait { kLine, kKey };

  // Terminal output (UTF-8 and ANSI sequences) for the widget.
  virtual void Write(std::string_view bytes) = 0;
  // The same output as transcript lines (UTF-8, one line per line) for the
  // page's text view.
  virtual void WriteText(std::string_view utf8) = 0;
  // The next byte typed, without waiting; kNoByte when none is there.
  virtual int TakeByte() = 0;
  // True when TakeByte would give a byte now; takes none.
  virtual bool KeyWaiting() = 0;
  // Waits up to `timeout_ms` (-1: as long as it takes) for a byte typed.
  // The page goes on meanwhile: in the browser this is a real wait.
  virtual int WaitByte(int timeout_ms) = 0;
  // The game is about to wait for `what`.
  virtual void Awaiting(Wait what) = 0;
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
  virtual PageFiles Files() = 0;
  // Keeps the whole new content of a file in the browser's storage.
  virtual void Store(const std::string& name, std::string_view content) = 0;
  // Removes a file from the browser's storage.
  virtual void Forget(const std::string& name) = 0;
  // The files an end of the run now would change, with their contents then
  // (answers kWantEnded).
  virtual void Ended(const PageFiles& changed) = 0;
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
