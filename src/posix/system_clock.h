// The machine's local time and real pauses that a stop signal cuts short.
#pragma once

#include "host/clock.h"

namespace vellumark {

// The system clock; Sleep really sleeps.
class SystemClock : public Clock {
 public:
  LocalTime Now() override;
  void Sleep(std::chrono::microseconds duration) override;
  void WaitForOthers(std::chrono::microseconds duration, bool ending) override;
};

}  // namespace vellumark
