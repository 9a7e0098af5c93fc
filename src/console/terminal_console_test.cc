/*
 * Checks the terminal output in two layers. The colour and painter tests need no terminal: they
 * change a ScreenModel and compare the escape sequences that ScreenPainter returns, where each
 * Paint depends on what the previous one drew. The PtyTest cases run a TerminalConsole on the
 * slave side of a pseudo-terminal while the test types and reads on the master side, covering raw
 * mode, key decoding and a hang-up.
 */
#include "console/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/run_end.h"
#include "console/signals.h"

namespace vellumark {
namespace {

// The two palettes swap the red and blue bits and share the green and bright ones: 6 is binary 110
// and becomes 011, which is 3; 12 is 1100 and becomes 1001, which is 9.
TEST(AnsiColour, MapsThePcPaletteOntoTheAnsiOne) {
  const struct {
    int pc;
    int ansi;
    const char* name;
  } cases[] = {
      {0, 0, "black"},        {1, 4, "blue"},          {2, 2, "green"},
      {3, 6, "cyan"},         {4, 1, "red"},           {5, 5, "magenta"},
      {6, 3, "brown"},        {7, 7, "light grey"},    {8, 8, "dark grey"},
      {9, 12, "light blue"},  {10, 10, "light green"}, {11, 14, "light cyan"},
      {12, 9, "light red"},   {13, 13, "light magenta"}, {14, 11, "yellow"},
      {15, 15, "white"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiColour(c.pc), c.ansi) << c.name;
}

// The leading 0 resets earlier attributes, so blink goes off by being left out. Bright colours use
// the 90s: 14 maps to ANSI 11, which is 8 + 3 and gives 93. Background 6 maps to 3 and gives 43.
TEST(SgrFor, SelectsForegroundBackgroundAndBlink) {
  EXPECT_EQ(SgrFor(Cell{'x', 3, false, 0}), "\x1b[0;36;40m");
  EXPECT_EQ(SgrFor(Cell{'x', 14, false, 1}), "\x1b[0;93;44m");
  EXPECT_EQ(SgrFor(Cell{'x', 12, true, 6}), "\x1b[0;91;43;5m");
}

// A painter that has drawn the model once on an 80x25 terminal.
struct Painted {
  ScreenModel model;
  ScreenPainter painter;
  std::string first;
  explicit Painted(TerminalSize size = {}) {
    painter.Resize(size);
    painter.StartPage();
    model.Write("Title line\r\n");
    first = painter.Paint(model, 0);
  }
};

TEST(ScreenPainter, FirstPaintKeepsTheTerminalsLinesInItsScrollback) {
  Painted p;
  std::string page = "\x1b[0m";
  // 25 line ends push a full screen of earlier output up before the cursor goes home; the clear
  // sequence would wipe those lines instead.
  for (int i = 0; i < 25; ++i) page += "\r\n";
  page += "\x1b[H";
  EXPECT_EQ(p.first.rfind(page, 0), 0u);
  EXPECT_NE(p.first.find("Title line"), std::string::npos);
  EXPECT_EQ(p.first.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(p.first.find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
}

TEST(ScreenPainter, RedrawWritesOnlyTheCellsThatChanged) {
  Painted p;
  EXPECT_EQ(p.painter.Paint(p.model, 0), "") << "nothing changed";
  p.model.GotoXY(10, 5);
  p.model.Write("X");
  // No colour sequence appears, because X has the colours already in force.
  EXPECT_EQ(p.painter.Paint(p.model, 0), "\x1b[5;10HX");
  p.model.SetTextColor(3);
  p.model.Write("YZ");
  // No cursor move appears, because painting X left the terminal's cursor where Y goes.
  EXPECT_EQ(p.painter.Paint(p.model, 0), "\x1b[0;36;40mYZ");
  // The same character in another colour is a change too.
  p.model.GotoXY(1, 1);
  p.model.SetTextColor(18);  // green, blinking
  p.model.Write("T");
  EXPECT_EQ(p.painter.Paint(p.model, 0), "\x1b[1;1H\x1b[0;32;40;5mT");
}

TEST(ScreenPainter, ScrollMovesTheTerminalAndDrawsOnlyTheNewRow) {
  Painted p;
  p.model.GotoXY(1, 25);
  p.model.Write("bottom");
  p.painter.Paint(p.model, 0);
  const int before = p.model.scrolled();
  p.model.Write("\r\nnew");
  // Paint wants the rows scrolled since the previous paint, while scrolled() counts from the last
  // Clear, hence the difference, here 1.
  const std::string out = p.painter.Paint(p.model, p.model.scrolled() - before);
  EXPECT_EQ(out.rfind("\x1b[25;1H\n", 0), 0u) << out;
  EXPECT_EQ(out.find("Title"), std::string::npos) << "rows already shown are not drawn again";
  EXPECT_EQ(out.find("bottom"), std::string::npos) << out;
  EXPECT_NE(out.find("new"), std::string::npos);
}

TEST(ScreenPainter, LeaveResetsColoursAndPutsTheCursorBelowTheLastRow) {
  Painted p;
  p.model.GotoXY(1, 12);
  p.model.Write("last words");
  p.model.GotoXY(1, 3);
  // The row comes from the text, not the cursor: the cursor is on row 3, but the last text is on
  // row 12. An empty screen gets no line end.
  EXPECT_EQ(p.painter.Leave(p.model), "\x1b[0m\x1b[12;1H\r\n");
  ScreenModel empty;
  EXPECT_EQ(p.painter.Leave(empty), "\x1b[0m\x1b[1;1H");
}

TEST(ScreenPainter, SmallTerminalShowsTheCursorsPartAndANotice) {
  Painted p(TerminalSize{60, 20});
  EXPECT_NE(p.first.find("This terminal is 60x20; the game needs 80x25."), std::string::npos);
  // 19 rows fit above the notice; the cursor on row 22 pulls the view down.
  p.model.GotoXY(1, 22);
  p.model.Write("prompt");
  const std::string out = p.painter.Paint(p.model, 0);
  EXPECT_NE(out.find("prompt"), std::string::npos);
  // Row 22 is shown on terminal row 19, so the view starts at row 4. Six letters from column 1
  // leave the cursor at column 7. The sequence is seven bytes long and must come last.
  EXPECT_EQ(out.substr(out.size() - 7), "\x1b[19;7H");
  // Nothing beyond column 60 is drawn.
  ScreenPainter wide_text;
  wide_text.Resize({60, 20});
  ScreenModel model;
  model.GotoXY(61, 1);
  model.Write("hidden");
  EXPECT_EQ(wide_text.Paint(model, 0).find("hidden"), std::string::npos);
}

TEST(ScreenPainter, ResizeClearsAndDrawsEverything) {
  Painted p;
  // The model is unchanged, so a full redraw proves that Resize discards what the painter
  // remembers as drawn.
  p.painter.Resize({100, 40});
  const std::string out = p.painter.Paint(p.model, 0);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("Title line"), std::string::npos);
}

// A pseudo-terminal: the console draws on and reads from its slave side;
// the test plays the terminal on the master side.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pair from becoming the test's controlling terminal, so closing the master
    // sends this process no SIGHUP.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    // A test that closes the master itself sets it to -1, so that it is not closed twice.
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  // What the console wrote, as far as it has arrived.
  std::string Output() {
    std::string out;
    char buffer[4096];
    pollfd p = {master_, POLLIN, 0};
    // Ends once nothing has arrived for 100 ms, so output that comes in several pieces is still
    // gathered.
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
    // Zeroed first, so that bytes tcgetattr leaves alone compare equal.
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
    // The inner scope destroys the console before the mode is compared again; the destructor has
    // to restore it.
    TerminalConsole con(slave_, slave_);
    EXPECT_NE(Mode(slave_), before);
    con.Write("? ");
    // DEL takes back the k, then "ok" completes "look", and CR ends the line.
    Type("lok\x7fok\r");
    EXPECT_EQ(con.ReadLine(), "look");
    EXPECT_EQ(con.screen().RowText(1), "? look");
    // The arrow's three bytes arrive as two keys, 0 and then 72. The x after them shows that the
    // sequence was consumed exactly.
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

TEST_F(PtyTest, HungUpTerminalFailsTheWriteUnlessTheRunIsEndingOnASignal) {
  // Without a handler, the SIGHUP raised below would kill the test program.
  InstallSignalHandling();
  // Input comes from elsewhere, so the hang-up touches the output side alone.
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  TerminalConsole con(null_in, slave_);
  con.WriteLn("shown");
  con.Flush();
  EXPECT_NE(Output().find("shown"), std::string::npos);
  close(master_);
  master_ = -1;
  // Stays outside the try block: the error is expected from Flush.
  con.WriteLn("lost");
  try {
    con.Flush();
    ADD_FAILURE() << "the failed write went unnoticed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 101);
    EXPECT_TRUE(e.console_failed);
  }
  // The hang-up's SIGHUP is ending the run: its exit code is the one to keep.
  raise(SIGHUP);
  con.WriteLn("lost too");
  EXPECT_NO_THROW(con.Flush());
  // The stop signal is process-wide state and would reach later tests.
  ClearStopSignal();
  close(null_in);
}

}  // namespace
}  // namespace vellumark
