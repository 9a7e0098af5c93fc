#include "posix/system_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <thread>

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

}  // namespace
}  // namespace vellumark
