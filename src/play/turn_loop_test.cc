/*
 * Drives the turn loop with scripted input and checks what a player would see and hear. A test
 * writes its rooms, sets the game fields it needs, then passes PlayTurns a start name and a script
 * of command lines and key presses in the order they are consumed. A no-way message that is shown
 * takes one extra entry, the key. Results are read from the transcript, the screen, the recorded
 * notes and the game state.
 */
#include "play/turn_loop.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "host/run_end.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Occurrences;
using testing::Room;

std::vector<std::string> TranscriptLines(const Harness& h) {
  std::vector<std::string> lines;
  std::istringstream in(h.console.Transcript());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The no-way messages shown, in order (they all start with 13 blanks).
std::vector<std::string> NoWayMessages(const Harness& h) {
  std::vector<std::string> shown;
  for (const auto& line : TranscriptLines(h)) {
    // With position 0, rfind tests only the beginning of the line. The "Try to pray!" text has 14
    // blanks and passes too.
    if (line.rfind("             ", 0) == 0) shown.push_back(line);
  }
  return shown;
}

// The move counts of the prompts, in order.
std::vector<int> Prompts(const Harness& h) {
  std::vector<int> moves;
  const std::string text = h.console.Transcript();
  const std::regex prompt("Moves: (-?[0-9]+) NSEWUDHQ \\?: ");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), prompt);
       it != std::sregex_iterator(); ++it) {
    moves.push_back(std::stoi((*it)[1]));
  }
  return moves;
}

const char* const kOne = "             There is no way to go in that direction.";
const char* const kNoWhere = "             There is no where to go in that direction.";

TEST(NoWayMessage, RotatesThroughTwentyTextsAndStartsAgain) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start"));
  std::vector<std::string> script;
  // Start has no exits, so an N stays put and its K answers the wait after the message; 21 rounds
  // go one past the reset at 20.
  for (int i = 0; i < 21; ++i) script.insert(script.end(), {"n", "k"});
  h.PlayTurns("Start", script);

  std::vector<std::string> expected = {
      kOne,
      kNoWhere,
      "             Sorry, you cannot go that way.",
      kNoWhere,
      "             You can't go that way...",
      "             You seem to be a bit lost!",
      "             When was the last time you prayed ?",
      kNoWhere,
      "             You seem a bit frustrated. ",
  };
  for (int count = 10; count <= 20; ++count) expected.push_back("              Try to pray!");
  expected.push_back(kOne);
  EXPECT_EQ(NoWayMessages(h), expected);
}

TEST(NoWayMessage, FollowsAClearedScreenAndSevenEmptyLines) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start"));
  // No key follows the N, so the message is still on the screen when the script runs out.
  h.PlayTurns("Start", {"n"});
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(h.console.screen().RowText(row), "") << row;
  EXPECT_EQ(h.console.screen().RowText(8), kOne);
}

TEST(NoWayMessage, NotForALineWithAnHAndNotCountedThen) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start"));
  // WHERE and PUSH skip NoWayMessage, so the N finds NoWayCount still at 0 and shows the first
  // text.
  h.PlayTurns("Start", {"where", "push", "n", "k"});
  EXPECT_EQ(NoWayMessages(h), std::vector<std::string>{kOne});
}

TEST(NoWayMessage, AfterAKeyWaitCountsButShowsNothingAndAddsNoMove) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start"));
  h.PlayTurns("Start", {"i", "k", "n", "k"});
  EXPECT_EQ(NoWayMessages(h), std::vector<std::string>{kNoWhere});
  // Loads and shown messages: 1, 2 after I, then the message and a load.
  EXPECT_EQ(Prompts(h), (std::vector<int>{1, 2, 4}));
}

TEST(PlayLoop, AMoveToAMissingFileShowsTheLocationAgainSilently) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {"Nowhere"}, "", {"The start."}));
  h.PlayTurns("Start", {"n"});
  // No message means Position differed from Oldposition right after N; loading the next turn then
  // puts Position back to Start.
  EXPECT_TRUE(NoWayMessages(h).empty());
  EXPECT_EQ(Occurrences(h.console.Transcript(), "The start."), 2);
  EXPECT_EQ(h.game().Position, "Start");
  EXPECT_TRUE(h.speaker.notes.empty());
}

TEST(PlayLoop, XyzzyShowsHellTwiceAndAddsTwoMoves) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {}, "", {"The start."}));
  h.WritePosition("Hell.wpd", Room("Hell", {}, "", {"Hot here."}));
  h.PlayTurns("Start", {"xyzzy", "go home"});
  EXPECT_EQ(Occurrences(h.console.Transcript(), "Hot here."), 3);
  // GO HOME is refused in Hell (and holds an H, so no no-way message).
  EXPECT_EQ(Occurrences(h.console.Transcript(), "The start."), 1);
  EXPECT_EQ(Prompts(h), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(h.game().Position, "Hell");
}

TEST(PlayLoop, GoHomeAtStartShowsStartAgain) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {}, "", {"The start."}));
  h.PlayTurns("Start", {"go home"});
  EXPECT_EQ(Occurrences(h.console.Transcript(), "The start."), 3);
  EXPECT_EQ(Prompts(h), (std::vector<int>{1, 3}));
}

TEST(PlayLoop, ArrivalTunesPlayOnArrivalOnly) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start {FLUTE}", {"Tower"}));
  h.WritePosition("Tower.wpd", Room("Tower {FLUTE} {BAD}"));
  // The six notes are one flute tune; playing it again on the turn after WHERE would make twelve.
  h.PlayTurns("Start", {"where"});
  // The first turn counts as an arrival: Oldposition is still empty.
  EXPECT_EQ(h.speaker.notes.size(), 6u);

  Harness moved;
  moved.WritePosition("Start.wpd", Room("Start", {"Tower"}));
  moved.WritePosition("Tower.wpd", Room("Tower {MIGHTY} {FLUTE} {BAD}"));
  // Just the first N moves. Tower has no exits, so WHERE and the second N add no notes to the 22
  // of the arrival.
  moved.PlayTurns("Start", {"n", "where", "n", "k"});
  ASSERT_EQ(moved.speaker.notes.size(), 22u);     // flute 6, mighty 10, bad 6
  EXPECT_EQ(moved.speaker.notes[0].hertz, 196);   // the flute first
  EXPECT_EQ(moved.speaker.notes[6].hertz, 392);   // then the mighty tune
  EXPECT_EQ(moved.speaker.notes[16].hertz, 370);  // then the bad one
}

TEST(PlayLoop, FinishEndsTheGameBeforeThePrompt) {
  // LAMP as both objects wins because WinOBJ is compared first, empty hands win when WinOBJ is
  // empty too, and "lamp" does not match since case counts.
  struct Case {
    const char* holding;
    const char* win;
    const char* lose;
    const char* shown;  // nullptr: no ending, the prompt follows
  } cases[] = {
      {"LAMP", "LAMP", "BROOM", "You Win!"}, {"BROOM", "LAMP", "BROOM", "Sorry!!!!! You Lose!"},
      {"LAMP", "LAMP", "LAMP", "You Win!"},  {"", "", "BROOM", "You Win!"},
      {"LAMP", "lamp", "BROOM", nullptr},    {"", "LAMP", "BROOM", nullptr},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start FINISH"));
    Game& g = h.game();
    g.Holding = c.holding;
    g.HoldingItem = !g.Holding.empty();
    g.WinOBJ = c.win;
    g.LoseOBJ = c.lose;
    bool ended = false;
    // An ending leaves PlayLoop by throwing RunEnd, so getting past PlayTurns means none was
    // reached.
    try {
      h.PlayTurns("Start", {"k", "k"});
    } catch (const RunEnd& end) {
      ended = true;
      EXPECT_EQ(end.exit_code, 0);
    }
    EXPECT_EQ(ended, c.shown != nullptr) << c.holding << "/" << c.win;
    if (c.shown != nullptr) {
      // Dropping 37 columns leaves the text that starts at column 38; a shorter row would throw
      // and fail the test.
      EXPECT_EQ(h.console.screen().RowText(12).substr(37), c.shown);
      EXPECT_TRUE(Prompts(h).empty());
    }
  }
}

TEST(PlayLoop, ObjectTuneForEachObjectLyingHereAfterANoMove) {
  struct Case {
    const char* items;
    const char* win;
    std::size_t tunes;
  } cases[] = {
      {"ANGELFEATHER", "ANGELFEATHER", 1},
      {"BROOMSTICK ANGELFEATHER", "ANGELFEATHER", 2},
      {"LAMP", "ANGELFEATHER", 0},
      {"", "ANGELFEATHER", 0},
      {"LAMP", "", 1},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {"Start"}, c.items));
    Game& g = h.game();
    g.WinOBJ = c.win;
    g.LoseOBJ = "BROOMSTICK";
    h.PlayTurns("Start", {"where"});
    // A tune is five notes, so both objects lying here give ten. An empty WinOBJ is expected to
    // count as found in LAMP, hence one tune in the last case.
    EXPECT_EQ(h.speaker.notes.size(), 5 * c.tunes) << c.items;
  }
}

TEST(PlayLoop, NoObjectTuneAfterAMove) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "ANGELFEATHER"));
  h.WritePosition("Cellar.wpd", Room("Cellar", {}, "ANGELFEATHER"));
  h.game().WinOBJ = "ANGELFEATHER";
  h.PlayTurns("Start", {"n"});
  EXPECT_TRUE(h.speaker.notes.empty());
}

TEST(PlayLoop, TraceLinesWhileDebugOn) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {}, "LAMP"));
  Game& g = h.game();
  g.DebugOn = true;
  g.Holding = "KEY";
  g.HoldingItem = true;
  g.WinOBJ = "ANGELFEATHER";
  g.LoseOBJ = "BROOMSTICK";
  h.PlayTurns("Start", {"k", "where"});
  const std::string text = h.console.Transcript();
  // The first block is written by WriteObjects before the prompt, the second by AnswerNoMove,
  // which prints it even though WHERE holds an H. Spacing is part of both checks.
  EXPECT_NE(text.find("HoldingKEY\nWinOBJANGELFEATHER\nLoseOBJBROOMSTICK\n"), std::string::npos);
  EXPECT_NE(text.find("Debug : WinOBJ: ANGELFEATHER\nDebug : LoseOBJ:BROOMSTICK\n"
                      "Debug : Line12: LAMP\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vellumark
