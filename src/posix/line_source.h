// Line input from a file, a pipe or a terminal in its own line mode, and the
// wait for input that a stop signal interrupts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vellumark {

// Waits until `fd` can be read or `timeout_ms` has passed (-1: no limit).
// Throws InputStopped when a stop signal is pending or arrives; calls
// `on_wake` (if set) for every other signal. False on timeout.
bool WaitReadable(int fd, int timeout_ms, const std::function<void()>& on_wake = {});

// Lines from a file, a pipe or a terminal in its own line mode. Each read
// waits for a whole line and throws InputStopped on a stop signal.
class LineSource {
 public:
  // Bytes kept of one line; the rest of a longer line is dropped.
  static constexpr std::size_t kMaxBytes = 4096;

  explicit LineSource(int fd) : fd_(fd) {}
  // The next line without its line end (LF or CR LF), its bytes as written
  // but for control characters (CleanInputLine); nothing at end of input.
  std::optional<std::string> Next();
  // Whether Next would give its answer without reading or waiting: the next
  // line, or the end of input, is already at hand.
  bool LineAtHand() const { return ended_ || buffer_.find('\n', start_) != std::string::npos; }

 private:
  bool Fill();

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool ended_ = false;
};

}  // namespace vellumark
