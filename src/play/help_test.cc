/*
 * Checks the help screen and the usage box through a scripted console that logs each event in
 * order. A test calls the screen function, or runs the whole game with the /? switch, then cuts
 * the recorded output into lines and compares them with the expected screens. The frame checks
 * work on the raw code page 437 bytes, where one byte is one column; the text comparison comes
 * after conversion to UTF-8. Event order matters as much as text: clearing, writing and reading a
 * key leave separate events.
 */
#include "play/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tunes.h"
#include "host/run_end.h"
#include "support/harness.h"
#include "support/help_screens.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::kHelpScreen;
using testing::kUsageScreen;

// The output split at CR LF; every line must be ended.
std::vector<std::string> OutputLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The search resumes two characters past each match, so "a\r\nb\r\n" gives "a" and "b" and
  // leaves start at 6, the full length. Empty lines are kept as empty strings.
  for (std::size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(output.substr(start, end - start));
  }
  EXPECT_EQ(start, output.size()) << "unended last line";
  return lines;
}

std::vector<std::string> InUtf8(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(Cp437ToUtf8(line));
  return out;
}

// Every line of a box: 59 code page 437 characters, the double frame on both sides.
void ExpectBoxFrames(const std::vector<std::string>& lines, std::size_t first, std::size_t last) {
  // A failed ASSERT leaves only this helper; the calling test goes on. It keeps the indexing below
  // within the vector.
  ASSERT_LT(last, lines.size());
  for (std::size_t i = first; i <= last; ++i) {
    const std::string& line = lines[i];
    ASSERT_EQ(line.size(), 59u) << "line " << i;
    const char left = i == first ? '\xC9' : i == last ? '\xC8' : '\xBA';
    const char right = i == first ? '\xBB' : i == last ? '\xBC' : '\xBA';
    EXPECT_EQ(line.front(), left) << "line " << i;
    EXPECT_EQ(line.back(), right) << "line " << i;
    if (i == first || i == last) {
      // The 57 characters between the two corners of a 59-character line.
      EXPECT_EQ(line.substr(1, 57), std::string(57, '\xCD')) << "line " << i;
    }
  }
}

// Cursor jumps count too: a screen that passes is written purely as running lines.
bool SetsColours(const ScriptedConsole& console) {
  for (const auto& e : console.events()) {
    if (e.kind == ScriptedConsole::Event::kColor || e.kind == ScriptedConsole::Event::kBackground ||
        e.kind == ScriptedConsole::Event::kGoto) {
      return true;
    }
  }
  return false;
}

TEST(SeeCOMMAND, ClearsTheScreenAndShowsTheHelpThenWaitsForOneKey) {
  Harness h;
  Game& g = h.game();
  g.Position = "Start";
  g.NoWayPending = true;
  h.console.AddInput("n");
  // Must stay unread: the pending count of 1 below proves that one key took one entry.
  h.console.AddInput("next command");

  SeeCOMMAND(g);

  ASSERT_FALSE(h.console.events().empty());
  EXPECT_EQ(h.console.events().front().kind, ScriptedConsole::Event::kClear);
  const auto lines = OutputLines(h.console.output());
  EXPECT_EQ(InUtf8(lines), kHelpScreen);
  ExpectBoxFrames(lines, 0, 11);
  // The line below the box has no frame but keeps its width.
  EXPECT_EQ(lines[12].size(), 59u);
  EXPECT_FALSE(SetsColours(h.console));

  // One key, taken without echo and for nothing else.
  EXPECT_EQ(h.console.events().back().kind, ScriptedConsole::Event::kReadKey);
  EXPECT_EQ(g.LastKey, 'n');
  EXPECT_EQ(h.console.pending_input(), 1u);
  EXPECT_FALSE(g.NoWayPending);
  EXPECT_EQ(g.Position, "Start");
  // The address line is the last one on the screen while the key is awaited.
  EXPECT_EQ(h.console.screen().RowText(23), kHelpScreen.back());
  EXPECT_EQ(h.console.screen().CursorRow(), 24);
}

TEST(SeeCOMMAND, TracesBeforeClearingTheScreen) {
  Harness h;
  Game& g = h.game();
  g.DebugOn = true;
  // An empty entry acts as the Enter key, hence the '\r' in LastKey below.
  h.console.AddInput("");
  SeeCOMMAND(g);
  const auto& events = h.console.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].kind, ScriptedConsole::Event::kWrite);
  EXPECT_EQ(events[0].text, "SeeCOMMAND\r\n");
  EXPECT_EQ(events[1].kind, ScriptedConsole::Event::kClear);
  EXPECT_EQ(g.LastKey, '\r');
}

TEST(SeeCOMMAND, EndOfInputAtTheKeyStopsTheRun) {
  Harness h;
  // With no input scripted, the key read itself throws, and SeeCOMMAND must let that through.
  EXPECT_THROW(SeeCOMMAND(h.game()), InputStopped);
}

TEST(UsageBox, ClearsTheScreenShowsTheBoxAndTheLineAfterItThenPlaysTheTune) {
  Harness h;
  Game& g = h.game();

  UsageBox(g);

  ASSERT_FALSE(h.console.events().empty());
  EXPECT_EQ(h.console.events().front().kind, ScriptedConsole::Event::kClear);
  const auto lines = OutputLines(h.console.output());
  EXPECT_EQ(InUtf8(lines), kUsageScreen);
  ExpectBoxFrames(lines, 0, 18);
  EXPECT_FALSE(SetsColours(h.console));
  EXPECT_EQ(h.console.pending_input(), 0u);

  Harness tune_only;
  MightyTune(tune_only.game());
  // Without this check, two silent runs would compare as equal.
  EXPECT_FALSE(h.speaker.notes.empty());
  EXPECT_EQ(h.speaker.notes, tune_only.speaker.notes);
}

TEST(UsageBox, IsWhatTheQuestionMarkSwitchLeavesOnTheScreen) {
  Harness h({"/?"});
  EXPECT_EQ(h.Run(), 0);
  const std::string title = "Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.\r\n";
  // The output log still holds the title that the clearing wiped from the screen, so it is cut off
  // before the box is compared.
  ASSERT_EQ(h.console.output().substr(0, title.size()), title);
  EXPECT_EQ(InUtf8(OutputLines(h.console.output().substr(title.size()))), kUsageScreen);
  // The screen was cleared after the title, so the box starts at the top.
  EXPECT_EQ(h.console.screen().RowText(1), kUsageScreen.front());
  // Rows 1 to 21 hold the usage screen, the first 19 of them the box.
  EXPECT_EQ(h.console.screen().RowText(21), kUsageScreen.back());
  // Nothing of the world was read or written.
  EXPECT_TRUE(h.Files().empty());
}

}  // namespace
}  // namespace vellumark
