/*
 * Reads the system's local time and really waits.
 */
#include "console/clock.h"

#include <ctime>
#include <thread>

namespace vellumark {

LocalTime SystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions; tm_wday stays as it is, with
  // 0 for Sunday.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

void SystemClock::Sleep(std::chrono::microseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

}  // namespace vellumark
