#include "posix/system_clock.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "host/run_end.h"
#include "posix/signals.h"

namespace vellumark {

LocalTime SystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

namespace {

// Sleeps until `duration` has passed or `stopped` says a stop signal ends
// the pause.
template <typename Stopped>
void SleepUnlessStopped(std::chrono::microseconds duration, Stopped stopped) {
  using std::chrono::steady_clock;
  if (duration.count() <= 0) return;
  const auto deadline = steady_clock::now() + duration;
  for (;;) {
    // Drain first, then test: a signal after the test still wakes the poll.
    DrainSignalWakeups();
    if (stopped()) return;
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

}  // namespace

void SystemClock::Sleep(std::chrono::microseconds duration) {
  SleepUnlessStopped(duration, [] { return PendingStopSignal() != 0; });
}

void SystemClock::WaitForOthers(std::chrono::microseconds duration, bool ending) {
  // Looking again at once would take a file caught mid-save for a finished
  // one; the stop ends the command instead, and the run ends in order.
  // Once it is ending, the signal that ended it stays pending: only one
  // after it counts.
  const int stops_before = StopSignalsReceived();
  bool stopped = false;
  SleepUnlessStopped(duration, [&] {
    return stopped = ending ? StopSignalsReceived() != stops_before : PendingStopSignal() != 0;
  });
  if (stopped) throw InputStopped{PendingStopSignal()};
}

}  // namespace vellumark
