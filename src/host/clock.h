// Local date and time, and pauses. Injectable so tests run at a fixed moment
// and never wait.
#pragma once

#include <chrono>
#include <vector>

namespace vellumark {

struct LocalTime {
  int year = 2000;
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int weekday = 6;  // 0 = Sunday
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Sleeps (the process does not spin); returns early on a stop signal.
  virtual void Sleep(std::chrono::microseconds duration) = 0;
  // Waits for another program (one saving a file just now). A clock that
  // skips the game's own pauses, as a transcript's does, still waits here.
  // A stop signal ends the wait with InputStopped, as it ends the wait for
  // the world's lock: during play, one that has arrived; once the run is
  // ending (`ending`), only one after the stop that ended it, since the
  // carried item is still to be put down.
  virtual void WaitForOthers(std::chrono::microseconds duration, bool /*ending*/) {
    Sleep(duration);
  }
};

// A clock that never waits: for transcripts and tests. It records the pauses
// asked of it and always tells the same moment.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime now = {}) : now_(now) {}
  LocalTime Now() override { return now_; }
  void Sleep(std::chrono::microseconds duration) override { sleeps.push_back(duration); }
  void Set(LocalTime now) { now_ = now; }

  std::vector<std::chrono::microseconds> sleeps;

 private:
  LocalTime now_;
};

}  // namespace vellumark
