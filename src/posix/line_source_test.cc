/*
 * Checks line reading on real descriptors. LineSource reads files with known bytes, while
 * WaitReadable gets pipes that normally stay empty, so only a signal or the timeout can end the
 * wait. The signal tests touch state of the whole process, the pending stop signal and the SIGUSR1
 * action, and clear or restore it at their end.
 */
#include "posix/line_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "host/run_end.h"
#include "posix/signals.h"
#include "support/temp_dir.h"

namespace vellumark {
namespace {

class LineSourceTest : public ::testing::Test {
 protected:
  // `reads` may go past the last line, to check that the end of input is reported again.
  std::vector<std::optional<std::string>> ReadAll(const std::string& content, int reads) {
    const auto file = dir_.path() / "input.txt";
    std::ofstream(file, std::ios::binary) << content;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    LineSource source(fd);
    std::vector<std::optional<std::string>> lines;
    for (int i = 0; i < reads; ++i) lines.push_back(source.Next());
    close(fd);
    return lines;
  }
  testing::TempDir dir_;
};

TEST_F(LineSourceTest, GivesLinesThenEndOfInput) {
  using L = std::vector<std::optional<std::string>>;
  // The blank line is an empty string, not the end, and "last" counts without a line feed.
  EXPECT_EQ(ReadAll("n\r\n\nlook\nlast", 5), (L{"n", "", "look", "last", std::nullopt}));
  EXPECT_EQ(ReadAll("", 2), (L{std::nullopt, std::nullopt}));
  EXPECT_EQ(ReadAll("\n", 2), (L{"", std::nullopt}));
}

TEST_F(LineSourceTest, DropsTheRestOfAVeryLongLine) {
  // 3 * 4096 + 5 = 12293 bytes need several reads; the first fills the limit, and "next" arrives
  // together with the long line's end.
  const std::string huge(3 * LineSource::kMaxBytes + 5, 'x');
  const auto lines = ReadAll(huge + "\nnext\n", 3);
  ASSERT_TRUE(lines[0].has_value());
  EXPECT_EQ(lines[0]->size(), LineSource::kMaxBytes);
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(lines[2], std::nullopt);
}

TEST(WaitReadable, StopSignalEndsTheWait) {
  InstallSignalHandling();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Raised beforehand, so the signal is already pending when the wait makes its first check.
  raise(SIGHUP);
  try {
    WaitReadable(fds[0], -1);  // nothing will ever arrive on the pipe
    ADD_FAILURE() << "the wait went on";
  } catch (const InputStopped& stop) {
    EXPECT_EQ(stop.signal, SIGHUP);
  }
  // It stays: the next read stops too.
  LineSource source(fds[0]);
  EXPECT_THROW(source.Next(), InputStopped);
  ClearStopSignal();
  close(fds[0]);
  close(fds[1]);
}

// A handler is needed: by default SIGUSR1 ends the process, and an ignored signal would not
// interrupt poll.
extern "C" void IgnoreSignal(int) {}

// Signals that are no stop wake the poll; a timed wait still ends while they
// keep coming, rather than starting its time again at each one.
TEST(WaitReadable, TimedWaitEndsWhileOtherSignalsKeepComing) {
  struct sigaction action {
  }, old{};
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pthread_t waiter = pthread_self();
  std::atomic<bool> waiting{true};
  std::atomic<bool> gave_up{false};
  std::thread signaller([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waiting) {
      if (std::chrono::steady_clock::now() > give_up) {
        gave_up = true;
        // Ends the wait the test is about, so a failure does not hang.
        [[maybe_unused]] const ssize_t n = write(fds[1], "x", 1);
        return;
      }
      // Aimed at the waiting thread, about 25 times within its 50 ms.
      pthread_kill(waiter, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const bool readable = WaitReadable(fds[0], 50);
  waiting = false;
  // Joined before the old action is restored, since a later SIGUSR1 could end the process.
  signaller.join();
  EXPECT_FALSE(readable);
  EXPECT_FALSE(gave_up) << "the wait ended only when input came";
  sigaction(SIGUSR1, &old, nullptr);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace vellumark
