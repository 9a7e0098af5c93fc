#include "posix/line_source.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "host/run_end.h"
#include "posix/signals.h"
#include "screen/line_editor.h"
#include "text/characters.h"

namespace vellumark {

bool WaitReadable(int fd, int timeout_ms, const std::function<void()>& on_wake) {
  using std::chrono::steady_clock;
  // A signal that is no stop (a resize, the folder watch's) wakes the poll;
  // the wait goes on to the same deadline, so signals coming often cannot
  // keep a timed wait from ending.
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    DrainSignalWakeups();
    if (const int signal = PendingStopSignal()) throw InputStopped{signal};
    if (on_wake) on_wake();
    pollfd fds[2] = {{fd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
      wait_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    const int n = poll(fds, count, wait_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      return true;  // let the read report the problem
    }
    if (n == 0) return false;
    if (count == 2 && (fds[1].revents & POLLIN)) continue;
    return true;
  }
}

namespace {

// A line cut at its byte limit may end inside a UTF-8 character; the part of
// it that came is dropped, so the line stays UTF-8.
void DropSplitCharacter(std::string& line) {
  if (IsUtf8Text(line)) return;
  for (std::size_t tail = 1; tail <= 3 && tail < line.size(); ++tail) {
    const std::string_view kept(line.data(), line.size() - tail);
    if (IsUtf8Text(kept)) {
      line.resize(kept.size());
      return;
    }
  }
}

}  // namespace

bool LineSource::Fill() {
  if (ended_) return false;
  WaitReadable(fd_, -1);
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) {
      if (const int signal = PendingStopSignal()) throw InputStopped{signal};
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitReadable(fd_, -1);
      continue;
    }
    ended_ = true;  // end of file, or an input that cannot be read
    return false;
  }
}

std::optional<std::string> LineSource::Next() {
  if (const int signal = PendingStopSignal()) throw InputStopped{signal};
  std::string line;
  bool any = false;
  for (;;) {
    const std::size_t end = buffer_.find('\n', start_);
    const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
    if (stop > start_) {
      any = true;
      if (line.size() < kMaxBytes) {
        line.append(buffer_, start_, std::min(stop - start_, kMaxBytes - line.size()));
      }
    }
    if (end != std::string::npos) {
      start_ = end + 1;
      any = true;
      break;
    }
    buffer_.clear();
    start_ = 0;
    if (!Fill()) break;
  }
  if (start_ >= buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() == kMaxBytes) DropSplitCharacter(line);
  return CleanInputLine(line);
}

}  // namespace vellumark
