// The program in a real terminal: an 80x25 tmux pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

#include "support/help_screens.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace vellumark::testing {
namespace {

#define SKIP_WITHOUT_TMUX() \
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

constexpr const char* kPrompt = "NSEWUDHQ ?:";

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) out << line << "\r\n";
}

// A folder with a configuration and a start location, so the game waits for
// a command at its prompt.
void MakeWorld(const std::filesystem::path& dir, const std::string& start_description) {
  WriteLines(dir / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  WriteLines(dir / "Start.wpd",
             {"Start", start_description, "", "", "", "North", "", "", "", "", "", ""});
  WriteLines(dir / "North.wpd",
             {"North", "A cold wind.", "", "", "", "", "Start", "", "", "", "", ""});
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::string RowText(const std::vector<PaneCell>& row) {
  std::string text;
  for (const auto& cell : row) text += cell.ch;
  return text;
}

// A first run (an empty folder) shows the title line and the explanation
// without clearing the screen, and the screen stays after the end.
TEST(TerminalEndToEnd, TitleLineIsOnRowOneInCyan) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TmuxSession tmux(dir.path(), {});
  ASSERT_EQ(tmux.WaitForExit(), 0);
  const auto cells = tmux.Cells();
  const std::string title = "Vellumark v. Beta 8.6 ";
  ASSERT_EQ(RowText(cells[0]).rfind(title, 0), 0u) << tmux.Screen();
  for (std::size_t i = 0; i < title.size(); ++i) {
    EXPECT_EQ(cells[0][i].fg, 6) << "column " << i + 1;  // ANSI cyan
    EXPECT_EQ(cells[0][i].bg, 0) << "column " << i + 1;  // black
  }
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

// The usage box is drawn with its code page 437 frame and stays visible; the
// cursor ends below it, where the shell's prompt will go.
TEST(TerminalEndToEnd, UsageBoxStaysOnTheScreenAfterTheEnd) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TmuxSession tmux(dir.path(), {"/?"});
  ASSERT_EQ(tmux.WaitForExit(std::chrono::seconds(30)), 0);
  const std::vector<std::string> rows = tmux.Rows();
  int last = 0;
  for (int r = 0; r < 25; ++r) {
    if (!rows[static_cast<std::size_t>(r)].empty()) last = r + 1;
  }
  ASSERT_GT(last, 0);
  EXPECT_NE(tmux.Screen().find("\u2554\u2550"), std::string::npos) << tmux.Screen();
  EXPECT_EQ(tmux.CursorColumn(), 1);
  EXPECT_EQ(tmux.CursorRow(), std::min(last + 1, 25));
}

TEST(TerminalEndToEnd, TypedLineIsEditedAndEchoed) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  tmux.Type("n\u00f6rth");
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " n\u00f6rth")) << tmux.Screen();
  tmux.SendKeys({"BSpace", "BSpace", "BSpace", "BSpace"});
  tmux.Type("x");
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " nx\n")) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  tmux.Type("n");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
  // Up recalls the line typed before; Down goes back to the new line.
  tmux.Type("s");
  tmux.SendKeys({"Up"});
  ASSERT_TRUE(tmux.WaitForText("Moves: 2 " + std::string(kPrompt) + " n\n")) << tmux.Screen();
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitForText("Moves: 2 " + std::string(kPrompt) + " s\n")) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  tmux.TypeLine("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

// The lines typed at the prompt are there in the next run, in another world
// too: one history, kept in the state folder and never in a world's.
TEST(TerminalEndToEnd, TheLinesTypedAtThePromptAreThereInTheNextRun) {
  SKIP_WITHOUT_TMUX();
  TempDir state, first, second;
  MakeWorld(first.path(), "You stand at the start.");
  MakeWorld(second.path(), "Another world.");
  {
    TmuxSession tmux(first.path(), {}, VELLUMARK_BINARY, state.path());
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
    tmux.TypeLine("n");
    ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
    tmux.TypeLine("s");
    ASSERT_TRUE(tmux.WaitForText("Moves: 3 ")) << tmux.Screen();
    tmux.TypeLine("q");
    ASSERT_EQ(tmux.WaitForExit(), 0);
  }
  std::ifstream kept(state.path() / "vellumark" / "history", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "n\ns\nq\n");
  for (const std::string& name : Entries(first.path())) {
    EXPECT_TRUE(name.ends_with(".wpd")) << name << ": nothing but the world in its folder";
  }

  TmuxSession tmux(second.path(), {}, VELLUMARK_BINARY, state.path());
  ASSERT_TRUE(tmux.WaitForText("Another world.")) << tmux.Screen();
  tmux.SendKeys({"Up"});
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " q\n")) << tmux.Screen();
  tmux.SendKeys({"Up"});
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " s\n")) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  tmux.TypeLine("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

// The editing keys of a Linux shell work at the prompt, as the terminal
// sends them.
TEST(TerminalEndToEnd, EditingKeysMoveAndDeleteInTheLine) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  const std::string prompt = std::string(kPrompt) + " ";
  const auto shows = [&](const std::string& line) {
    return tmux.WaitForText(prompt + line + "\n");
  };
  tmux.Type("ttake lmp");
  tmux.SendKeys({"Left", "Left"});
  tmux.Type("a");
  ASSERT_TRUE(shows("ttake lamp")) << tmux.Screen();
  tmux.SendKeys({"Home", "DC"});
  ASSERT_TRUE(shows("take lamp")) << tmux.Screen();
  EXPECT_EQ(tmux.CursorColumn(), 22);  // just after "Moves: 1 NSEWUDHQ ?: "
  tmux.SendKeys({"End", "C-w"});
  ASSERT_TRUE(shows("take")) << tmux.Screen();
  tmux.SendKeys({"C-a"});
  tmux.Type("x");
  tmux.SendKeys({"C-e"});
  tmux.Type("y");
  ASSERT_TRUE(shows("xtake y")) << tmux.Screen();
  tmux.SendKeys({"Left", "Left", "C-u"});
  ASSERT_TRUE(shows(" y")) << tmux.Screen();
  tmux.SendKeys({"C-k"});
  tmux.Type("n");
  tmux.SendKeys({"Tab"});
  tmux.Type("x");
  ASSERT_TRUE(shows("n x")) << tmux.Screen();
  tmux.SendKeys({"BSpace", "BSpace", "Home", "Right", "Right", "End", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
  tmux.TypeLine("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

// NO_COLOR: the same screens in the terminal's own colours.
TEST(TerminalEndToEnd, NoColorDrawsWithoutColours) {
  SKIP_WITHOUT_TMUX();
  for (const char* value : {"1", ""}) {
    SCOPED_TRACE(std::string("NO_COLOR=") + value);
    TempDir dir;
    MakeWorld(dir.path(), "You stand at the start.");
    TmuxSession tmux(dir.path(), {std::string("NO_COLOR=") + value, VELLUMARK_BINARY}, "env");
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("You stand at the start."), std::string::npos);
    const bool coloured = *value == '\0';  // set but empty counts as unset
    bool any_colour = false;
    for (const auto& row : tmux.Cells()) {
      for (const auto& cell : row) any_colour = any_colour || cell.fg != -1 || cell.bg != -1;
    }
    EXPECT_EQ(any_colour, coloured) << tmux.ScreenWithColours();
    tmux.TypeLine("n");
    ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
    tmux.TypeLine("q");
    EXPECT_EQ(tmux.WaitForExit(), 0);
  }
}

// A terminal that cannot place the cursor gets the plain transcript, as a
// pipe does: lines one under the other, nothing cleared, the terminal left in
// its own mode, which echoes what is typed.
TEST(TerminalEndToEnd, DumbTerminalGetsThePlainTranscript) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  TmuxSession tmux(dir.path(), {"TERM=dumb", VELLUMARK_BINARY}, "env");
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  EXPECT_EQ(tmux.TerminalMode(), tmux.ModeBefore()) << "no raw mode";
  tmux.TypeLine("n");
  ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
  tmux.TypeLine("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  std::string screen;
  for (const auto& line : tmux.ScrollbackAndRows()) screen += line + "\n";
  // The first location is still there above the second, and what was typed
  // shows once, where the terminal echoed it.
  const std::size_t title = screen.find("Vellumark v. Beta 8.6");
  const std::size_t first = screen.find("You stand at the start.");
  const std::size_t typed = screen.find(std::string(kPrompt) + " n\n");
  const std::size_t second = screen.find("A cold wind.");
  EXPECT_LT(title, first) << screen;
  EXPECT_LT(first, typed) << screen;
  EXPECT_LT(typed, second) << screen;
  EXPECT_EQ(screen.find(std::string(kPrompt) + " n\nn\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(tmux.ScreenWithColours().find("\x1b[3"), std::string::npos) << "no colours";
}

// Typed on a terminal but written to a pipe (vellumark | tee), the
// transcript holds the commands: the terminal's echo does not reach it.
TEST(TerminalEndToEnd, APipedTranscriptKeepsWhatWasTypedOnTheTerminal) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  const std::string out = (dir.path() / "transcript.txt").string();
  TmuxSession tmux(dir.path(), {"-c", std::string("\"$0\" | cat > ") + out, VELLUMARK_BINARY},
                   "sh");
  tmux.TypeLine("n");
  tmux.TypeLine("q");
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.Screen();
  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(std::string(kPrompt) + " n\n"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(kPrompt) + " q\n"), std::string::npos) << text;
}

// The losing ending on a light grey background stays where it stands when
// the game ends, as the winning one does.
TEST(TerminalEndToEnd, TheLosingScreenDoesNotScrollAtTheEnd) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  WriteLines(dir.path() / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  WriteLines(dir.path() / "Start.wpd",
             {"Start", "A broom leans here.", "", "", "", "Pit", "", "", "", "", "", "BROOMSTICK"});
  WriteLines(dir.path() / "Pit.wpd", {"Pit FINISH %TC(BACK-GRAY)%", "The pit.", "", "", "", "",
                                      "Start", "", "", "", "", ""});
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  tmux.TypeLine("take broomstick");
  ASSERT_TRUE(tmux.WaitForText("You are holding :BROOMSTICK")) << tmux.Screen();
  tmux.TypeLine("n");
  ASSERT_TRUE(tmux.WaitForText("Better Luck Next Time !!!!!", std::chrono::seconds(30)))
      << tmux.Screen();
  const std::vector<std::string> before = tmux.Rows();
  EXPECT_EQ(before[11], std::string(37, ' ') + "Sorry!!!!! You Lose!") << tmux.Screen();
  // Two keys, once the tune is over; the ending reads them one at a time.
  tmux.Type("x");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.Type("y");
  for (int i = 0; i < 100 && !tmux.Exited(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!tmux.Exited()) tmux.Type("z");
  }
  ASSERT_EQ(tmux.WaitForExit(std::chrono::seconds(60)), 0) << tmux.Screen();
  const std::vector<std::string> after = tmux.Rows();
  EXPECT_EQ(after[11], before[11]) << tmux.Screen();
  EXPECT_EQ(after[13], before[13]) << tmux.Screen();
  EXPECT_EQ(after[13], std::string(37, ' ') + "Better Luck Next Time !!!!!") << tmux.Screen();
}

// A stop signal at the prompt ends the run in order with 128 + its number,
// and the terminal gets its own mode back.
TEST(TerminalEndToEnd, StopSignalsRestoreTheTerminal) {
  SKIP_WITHOUT_TMUX();
  const struct {
    int signal;
    bool by_key;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    TempDir dir;
    MakeWorld(dir.path(), "You stand at the start.");
    TmuxSession tmux(dir.path(), {});
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
    EXPECT_NE(tmux.TerminalMode(), tmux.ModeBefore()) << "the game reads keys in raw mode";
    tmux.Type("no");  // half a line typed when the signal comes
    ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " no"));
    if (c.by_key) {
      tmux.SendKeys({"C-c"});
    } else {
      tmux.Signal(c.signal);
    }
    EXPECT_EQ(tmux.WaitForExit(), 128 + c.signal) << tmux.Screen();
    EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
  }
}

// Ctrl-Z gives the terminal back in its own mode; on resume the game takes
// it again and draws its screen anew.
TEST(TerminalEndToEnd, SuspendAndResume) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  tmux.Type("n");
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " n")) << tmux.Screen();
  tmux.SendKeys({"C-z"});
  ASSERT_TRUE(tmux.WaitForStop()) << tmux.Screen();
  EXPECT_EQ(tmux.ModeWhenStopped(), tmux.ModeBefore());
  // The shell's job message comes below the game's screen, not over it.
  ASSERT_TRUE(tmux.WaitForText("Stopped")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("You stand at the start.")) << tmux.Screen();
  tmux.Resume();
  ASSERT_TRUE(tmux.WaitForTextGone("Stopped")) << tmux.Screen();
  // The half-typed line is still there.
  ASSERT_TRUE(tmux.WaitForText("You stand at the start.")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " n")) << tmux.Screen();
  EXPECT_NE(tmux.TerminalMode(), tmux.ModeBefore());
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
  tmux.Signal(SIGTERM);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

// A run-time error is shown on the screen and ends the run with its number;
// the terminal is left as it was found.
TEST(TerminalEndToEnd, RuntimeErrorRestoresTheTerminal) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  WriteLines(dir.path() / "VelCFG.wpd", {"one", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  TmuxSession tmux(dir.path(), {});
  ASSERT_EQ(tmux.WaitForExit(), 106) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Runtime error 106"), std::string::npos) << tmux.Screen();
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

// Bytes of a position file are glyphs on the screen, never commands to the
// terminal: an escape sequence shows as a left arrow and colours nothing.
TEST(TerminalEndToEnd, EscapeSequenceInDescriptionIsShownNotObeyed) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "Plain \x1b[31mred?\x1b[2J");
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText("Plain \u2190[31mred?\u2190[2J")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  for (const auto& row : tmux.Cells()) {
    for (const auto& cell : row) {
      EXPECT_NE(cell.fg, 1) << "red text appeared";
    }
  }
  tmux.Signal(SIGTERM);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
}

// A terminal smaller than 80x25 gets a notice; back at full size the whole
// screen is drawn again without it.
TEST(TerminalEndToEnd, SmallTerminalGetsNoticeAndResizeRedraws) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitForText("This terminal is 60x20; the game needs 80x25.")) << tmux.Screen();
  // The prompt row stays in view.
  EXPECT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForTextGone("This terminal is")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("You stand at the start.")) << tmux.Screen();
  tmux.Signal(SIGTERM);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

// A cleared screen goes into the terminal's scrollback, so the title line
// that start-up printed before the usage box can be scrolled back to.
TEST(TerminalEndToEnd, UsageRunLeavesTheTitleLineInTheScrollback) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TmuxSession tmux(dir.path(), {"/?"});
  ASSERT_EQ(tmux.WaitForExit(std::chrono::seconds(30)), 0);
  const std::vector<std::string> lines = tmux.ScrollbackAndRows();
  const auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Vellumark v. Beta 8.6 ", 0) == 0;
  });
  ASSERT_NE(title, lines.end()) << Joined(lines);
  const auto box_end =
      title + 1 + std::min<std::ptrdiff_t>(std::ssize(kUsageScreen), lines.end() - (title + 1));
  EXPECT_EQ(std::vector<std::string>(title + 1, box_end), kUsageScreen) << Joined(lines);
}

// Each location's screen, cleared by the next turn, stays in the scrollback
// without its blank rows: description, then the prompt with the command.
TEST(TerminalEndToEnd, PlayedLocationsStayInTheScrollback) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path(), "You stand at the start.");
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  tmux.TypeLine("n");
  ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
  tmux.TypeLine("s");
  ASSERT_TRUE(tmux.WaitForText("Moves: 3 " + std::string(kPrompt))) << tmux.Screen();
  const std::vector<std::string> lines = tmux.ScrollbackAndRows();
  ASSERT_GE(lines.size(), 30u) << Joined(lines);
  const std::vector<std::string> history(lines.begin(), lines.end() - 25);
  const std::vector<std::string> turns = {"You stand at the start.", "Moves: 1 NSEWUDHQ ?: n",
                                          "A cold wind.", "Moves: 2 NSEWUDHQ ?: s"};
  ASSERT_GE(history.size(), turns.size() + 1) << Joined(lines);
  EXPECT_EQ(std::vector<std::string>(history.end() - 4, history.end()), turns) << Joined(lines);
  EXPECT_EQ(history[history.size() - 5].rfind("Vellumark v. Beta 8.6 ", 0), 0u) << Joined(lines);
  tmux.Signal(SIGTERM);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace vellumark::testing
