#include "posix/transcript_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/run_end.h"
#include "posix/signals.h"
#include "support/temp_dir.h"
#include "text/characters.h"

namespace vellumark {
namespace {

// A transcript console writing to a file and reading a given input.
class TranscriptTest : public ::testing::Test {
 protected:
  void Open(const std::string& input = "") {
    std::ofstream(dir_.path() / "in.txt", std::ios::binary) << input;
    in_fd_ = open((dir_.path() / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    out_fd_ =
        open((dir_.path() / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    console_ = std::make_unique<TranscriptConsole>(out_fd_, in_fd_);
  }
  // Everything written once the console is closed.
  std::string Close() {
    console_.reset();
    close(in_fd_);
    close(out_fd_);
    std::ifstream in(dir_.path() / "out.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  Console& con() { return *console_; }

  testing::TempDir dir_;
  int in_fd_ = -1;
  int out_fd_ = -1;
  std::unique_ptr<TranscriptConsole> console_;
};

// Any byte anywhere in a line of ASCII is shown as that byte alone would be:
// the fast copying of printable runs never lets one through unconverted.
TEST_F(TranscriptTest, EveryByteAtEveryPlaceOfALineIsShownByItself) {
  Open();
  std::string expected;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == '\n') continue;
    for (std::size_t at = 0; at < 20; ++at) {
      std::string line = "abcdefghijklmnopqrst";
      const std::string alone(1, static_cast<char>(byte));
      line[at] = alone[0];
      con().Write(line + "\n");
      const bool dropped = byte == '\r' || byte == '\b' || byte == '\a';
      expected +=
          line.substr(0, at) + (dropped ? "" : ShownText(alone)) + line.substr(at + 1) + "\n";
    }
  }
  EXPECT_EQ(Close(), expected);
}

TEST_F(TranscriptTest, WritesGlyphsAsUtf8AndNeverAnEscapeSequence) {
  const struct {
    std::string written, expected;
  } cases[] = {
      {"Hello\r\n", "Hello\n"},
      {"\xc9\xcd\xbb \x82t\x82", "\u2554\u2550\u2557 \u00e9t\u00e9\n"},
      {"\x1b[31mred\x1b[2J", "\u2190[31mred\u2190[2J\n"},
      {std::string("\x01\x00\x7f", 3), "\u263a \u2302\n"},
      {"bell\a and back\bspace", "bell and backspace\n"},
      {"one\r\ntwo\r\n\r\nfour", "one\ntwo\n\nfour\n"},
      // A line that is UTF-8 is shown as UTF-8, each line judged on its own;
      // a line that is not keeps code page 437 throughout.
      {"caf\xc3\xa9 \xe2\x80\x9cwelcome\xe2\x80\x9d \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac\r\n",
       "caf\u00e9 \u201cwelcome\u201d \u2014 \u65e5\u672c\n"},
      {"caf\x82\r\ncaf\xc3\xa9\r\n", "caf\u00e9\ncaf\u00e9\n"},
      {"\x82 and \xc3\xa9", "\u00e9 and \u251c\u2310\n"},
      // C1 controls of a UTF-8 line would act on a terminal: never written raw.
      {"\xc2\x85 \xc2\x9b"
       "2J caf\xc3\xa9",
       "\ufffd \ufffd"
       "2J caf\u00e9\n"},
  };
  for (const auto& c : cases) {
    Open();
    con().Write(c.written);
    EXPECT_EQ(Close(), c.expected) << c.written;
  }
}

TEST_F(TranscriptTest, ClearAndCursorMovesEndTheLineInProgress) {
  Open();
  con().TextColor(14);
  con().Write("first");
  con().GotoXY(10, 5);
  con().Write("dark");
  con().GotoXY(30, 7);
  con().GotoXY(1, 1);  // no text since: no empty line
  con().Write("words");
  con().GotoXY(81, 1);  // outside the screen: nothing happens
  con().Write(" stay");
  con().ClrScr();
  con().WriteLn("after clear");
  con().ClrScr();
  EXPECT_EQ(Close(), "first\ndark\nwords stay\nafter clear\n");
}

TEST_F(TranscriptTest, ReadLineEchoesAfterThePromptAndKeysTakeFirstCharacters) {
  Open("north\r\nlook\n\nq\xc3\xa9\n");
  con().Write("Moves: 1 ?: ");
  EXPECT_EQ(con().ReadLine(), "north");
  EXPECT_EQ(con().ReadKey(), 'l');   // no echo for a key
  EXPECT_EQ(con().ReadKey(), '\r');  // an empty line
  con().Write("? ");
  EXPECT_EQ(con().ReadLine(), "q\xc3\xa9");  // kept as typed
  EXPECT_EQ(Close(), "Moves: 1 ?: north\n? q\u00e9\n");
}

TEST_F(TranscriptTest, LongInputLineIsCutTo126Characters) {
  Open(std::string(200, 'a') + "\n");
  EXPECT_EQ(con().ReadLine(), std::string(126, 'a'));
}

TEST_F(TranscriptTest, EndOfInputStopsEveryRead) {
  Open("only\n");
  EXPECT_EQ(con().ReadLine(), "only");
  for (int i = 0; i < 2; ++i) {
    try {
      con().ReadLine();
      ADD_FAILURE() << "read past the end";
    } catch (const InputStopped& stop) {
      EXPECT_EQ(stop.signal, 0);
    }
  }
  EXPECT_THROW(con().ReadKey(), InputStopped);
}

TEST_F(TranscriptTest, StopSignalStopsTheReadEvenWithInputWaiting) {
  InstallSignalHandling();
  Open("n\n");
  raise(SIGTERM);
  try {
    con().ReadLine();
    ADD_FAILURE() << "the signal was not seen";
  } catch (const InputStopped& stop) {
    EXPECT_EQ(stop.signal, SIGTERM);
  }
  ClearStopSignal();
  EXPECT_EQ(con().ReadLine(), "n");
}

// Output that is not a terminal goes out at a read that has to wait for its
// line (a player at a pipe sees every prompt), and gathers while the next
// line is already at hand (a script).
TEST(TranscriptConsole, OutputWaitsOnlyWhileTheNextLineIsAtHand) {
  testing::TempDir dir;
  const auto out_file = dir.path() / "out.txt";
  const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  {
    TranscriptConsole console(out, in[0]);
    ASSERT_EQ(write(in[1], "a\nb\n", 4), 4);
    console.Write("1 ?: ");
    EXPECT_EQ(console.ReadLine(), "a");  // the pipe had to be read
    EXPECT_EQ(testing::ReadBytes(out_file), "1 ?: ");
    console.Write("2 ?: ");
    EXPECT_EQ(console.ReadLine(), "b");  // already at hand
    EXPECT_EQ(testing::ReadBytes(out_file), "1 ?: ");
    ASSERT_EQ(write(in[1], "c\n", 2), 2);
    console.Write("3 ?: ");
    EXPECT_EQ(console.ReadKey(), 'c');
    EXPECT_EQ(testing::ReadBytes(out_file), "1 ?: a\n2 ?: b\n3 ?: ");
    close(in[1]);
    console.Write("gone ?: ");
    EXPECT_THROW(console.ReadLine(), InputStopped);
    EXPECT_EQ(testing::ReadBytes(out_file), "1 ?: a\n2 ?: b\n3 ?: gone ?: ");
  }
  close(in[0]);
  close(out);
}

// A report of a failure on standard error comes after the output written
// before it, also while that output was gathering.
TEST(TranscriptConsole, AFailureReportFollowsTheOutputBeforeIt) {
  testing::TempDir dir;
  const auto both_file = dir.path() / "both.txt";
  const int both =
      open(both_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC | O_CLOEXEC, 0600);
  std::ofstream(dir.path() / "in.txt", std::ios::binary) << "take\nn\n";
  const int in = open((dir.path() / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
  const int saved_stderr = dup(STDERR_FILENO);
  ASSERT_GE(saved_stderr, 0);
  dup2(both, STDERR_FILENO);
  {
    TranscriptConsole console(both, in);
    console.Write("? ");
    EXPECT_EQ(console.ReadLine(), "take");
    console.Write("? ");
    EXPECT_EQ(console.ReadLine(), "n");  // at hand: the output still waits
    console.ReportFailure("LAMP could not be saved anywhere");
  }
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  EXPECT_EQ(testing::ReadBytes(both_file), "? take\n? n\nLAMP could not be saved anywhere\n");
  close(in);
  close(both);
}

TEST(TranscriptConsole, FailedWriteIsRuntimeError101OfTheConsole) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    TranscriptConsole console(full, null_in);
    try {
      console.WriteLn("lost");
      console.Flush();
      ADD_FAILURE() << "the failed write went unnoticed";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, 101);
      EXPECT_TRUE(e.console_failed);
    }
  }
  close(full);
  close(null_in);
}

TEST(TranscriptConsole, ClosedPipeIsAnErrorNotADeath) {
  InstallSignalHandling();  // SIGPIPE ignored from here on
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    TranscriptConsole console(fds[1], null_in);
    EXPECT_THROW(
        {
          console.Write("x");
          console.Flush();
        },
        RuntimeError);
    // Reported once: the end of the run (the carried item put down) goes on
    // unshown.
    EXPECT_NO_THROW({
      console.WriteLn("LAMP could not be put down here; it lies at Start now.");
      console.Flush();
    });
  }
  close(fds[1]);
  close(null_in);
}

}  // namespace
}  // namespace vellumark
