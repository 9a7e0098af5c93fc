#include "posix/system_clock.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "posix/signals.h"

namespace vellumark {

LocalTime SystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

void SystemClock::Sleep(std::chrono::microseconds duration) {
  using std::chrono::steady_clock;
  if (duration.count() <= 0) return;
  const auto deadline = steady_clock::now() + duration;
  for (;;) {
    // Drain first, then test: a signal after the test still wakes the poll.
    DrainSignalWakeups();
    if (PendingStopSignal() != 0) return;
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return;
    timespec timeout{static_cast<std::time_t>(left.count() / 1'000'000'000),
                     static_cast<long>(left.count() % 1'000'000'000)};
    pollfd wake = {SignalWakeFd(), POLLIN, 0};
    // Without signal handling the descriptor is -1 and ppoll only sleeps.
    if (ppoll(&wake, 1, &timeout, nullptr) < 0 && errno != EINTR) return;
  }
}

}  // namespace vellumark
