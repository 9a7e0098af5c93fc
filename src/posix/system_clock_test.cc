#include "posix/system_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "host/run_end.h"
#include "posix/signals.h"

namespace vellumark {
namespace {

TEST(SystemClock, StopSignalCutsASleepShort) {
  InstallSignalHandling();
  SystemClock clock;
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGINT);
  });
  const auto start = std::chrono::steady_clock::now();
  clock.Sleep(std::chrono::minutes(5));
  const auto slept = std::chrono::steady_clock::now() - start;
  signaller.join();
  EXPECT_EQ(PendingStopSignal(), SIGINT);
  EXPECT_LT(slept, std::chrono::minutes(5)) << "slept the whole time";
  // With the signal still pending a sleep does not start at all.
  const auto again = std::chrono::steady_clock::now();
  clock.Sleep(std::chrono::minutes(5));
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::minutes(5));
  ClearStopSignal();
}

// A stop signal ends a wait for another program's save: during play at
// once. Once the run is ending after it, the wait takes its time although
// that signal stays pending, and only a further signal ends it.
TEST(SystemClock, AWaitForOthersOutlastsTheStopThatEndedTheRunButNotAFurtherOne) {
  using std::chrono::steady_clock;
  InstallSignalHandling();
  SystemClock clock;
  kill(getpid(), SIGTERM);
  while (PendingStopSignal() != SIGTERM) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::optional<int> in_play;
  try {
    clock.WaitForOthers(std::chrono::minutes(5), false);
  } catch (const InputStopped& stop) {
    in_play = stop.signal;
  }
  EXPECT_EQ(in_play, SIGTERM);

  const auto start = steady_clock::now();
  clock.WaitForOthers(std::chrono::milliseconds(100), true);
  EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(100));

  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGINT);
  });
  std::optional<int> ended_by;
  try {
    clock.WaitForOthers(std::chrono::minutes(5), true);
  } catch (const InputStopped& stop) {
    ended_by = stop.signal;
  }
  signaller.join();
  EXPECT_EQ(ended_by, SIGINT);
  ClearStopSignal();
}

}  // namespace
}  // namespace vellumark
