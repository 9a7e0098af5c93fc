#include "posix/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/run_end.h"
#include "posix/signals.h"
#include "support/fake_terminal.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

// A pseudo-terminal: the console draws on and reads from its slave side;
// the test plays the terminal on the master side.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  // What the console wrote, as far as it has arrived.
  std::string Output() {
    std::string out;
    char buffer[4096];
    pollfd p = {master_, POLLIN, 0};
    while (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void Type(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  static std::string Mode(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(PtyTest, ReadsKeysInRawModeAndRestoresTheMode) {
  const std::string before = Mode(slave_);
  {
    TerminalConsole con(slave_, slave_);
    EXPECT_NE(Mode(slave_), before);
    con.Write("? ");
    Type("lok\x7fok\r");
    EXPECT_EQ(con.ReadLine(), "look");
    EXPECT_EQ(con.screen().RowText(1), "? look");
    Type("\x1b[Ax");
    EXPECT_EQ(con.ReadKey(), 0);
    EXPECT_EQ(con.ReadKey(), 72);  // Up
    EXPECT_EQ(con.ReadKey(), 'x');
    // Typed characters are echoed; keys read without echo are not.
    const std::string shown = Output();
    EXPECT_NE(shown.find("lo"), std::string::npos);
    EXPECT_EQ(shown.find('x'), std::string::npos);
  }
  EXPECT_EQ(Mode(slave_), before);
}

TEST_F(PtyTest, HungUpTerminalFailsTheWriteOnce) {
  InstallSignalHandling();
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  TerminalConsole con(null_in, slave_);
  con.WriteLn("shown");
  con.Flush();
  EXPECT_NE(Output().find("shown"), std::string::npos);
  close(master_);
  master_ = -1;
  con.WriteLn("lost");
  try {
    con.Flush();
    ADD_FAILURE() << "the failed write went unnoticed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 101);
    EXPECT_TRUE(e.console_failed);
  }
  // Reported once: the end of the run (the carried item put down) goes on
  // unshown.
  con.WriteLn("lost too");
  EXPECT_NO_THROW(con.Flush());
  ClearStopSignal();
  close(null_in);
}

TEST_F(PtyTest, ATerminalThatHangsUpAsTheRunEndsOnItsSignalFailsNoWrite) {
  InstallSignalHandling();
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  TerminalConsole con(null_in, slave_);
  con.WriteLn("shown");
  con.Flush();
  close(master_);
  master_ = -1;
  // The hang-up's SIGHUP is ending the run: its exit code is the one to keep.
  raise(SIGHUP);
  con.WriteLn("lost");
  EXPECT_NO_THROW(con.Flush());
  ClearStopSignal();
  close(null_in);
}

// The title written at start-up is cleared before any flush: it still
// reaches the scrollback, right before what the next flush shows.
TEST_F(PtyTest, ClearedScreenReachesTheScrollbackWithTheNextFlush) {
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    TerminalConsole con(null_in, slave_);
    con.WriteLn("Title line");
    con.ClrScr();
    con.WriteLn("The box");
    EXPECT_EQ(Output(), "") << "nothing before the flush";
    con.Flush();
    testing::FakeTerminal term(80, 25);
    term.Feed(Output());
    EXPECT_EQ(term.ScrollbackText(), (std::vector<std::string>{"", "Title line"}));
    EXPECT_EQ(term.RowText(1), "The box");
    EXPECT_EQ(term.RowText(2), "");
  }
  close(null_in);
}

}  // namespace
}  // namespace vellumark
