/*
 * Runs the display functions on a harness game and checks what reaches the scripted console. Log
 * turns the console's events into one string, so the order of clears, cursor moves, writes and
 * pauses is compared in one go; tests that use it clear the log after their setup. Pause lengths
 * are read from the clock instead. The marker tests play whole turns, and DarkTurns tells from the
 * cursor moves which of them were dark.
 */
#include "location/display.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

// The console's log in short: C clear, G(c,r) cursor, [text] writes, P pause.
std::string Log(const ScriptedConsole& console) {
  std::string out;
  for (const auto& e : console.events()) {
    switch (e.kind) {
      case ScriptedConsole::Event::kClear:
        out += "C";
        break;
      case ScriptedConsole::Event::kGoto:
        out += "G(" + std::to_string(e.a) + "," + std::to_string(e.b) + ")";
        break;
      case ScriptedConsole::Event::kWrite:
        out += "[" + e.text + "]";
        break;
      case ScriptedConsole::Event::kPause:
        out += "P";
        break;
      case ScriptedConsole::Event::kColor:
        out += "T" + std::to_string(e.a);
        break;
      case ScriptedConsole::Event::kBackground:
        out += "B" + std::to_string(e.a);
        break;
      // An event of another kind shows up as a mismatch instead of being passed over.
      default:
        out += "?";
        break;
    }
  }
  return out;
}

void SetDescription(Game& g, std::string_view l2, std::string_view l3 = {},
                    std::string_view l4 = {}, std::string_view l5 = {}) {
  g.Line(2) = l2;
  g.Line(3) = l3;
  g.Line(4) = l4;
  g.Line(5) = l5;
}

TEST(SeeRoom, ShowsTheDescriptionOnRowsEightToEleven) {
  Harness h;
  Game& g = h.game();
  g.Line(1) = "Start READ*Notebook";
  SetDescription(g, "You are at the start.", "", "A path leads north.", "End.");
  g.Line(6) = "north";
  h.console.Write("old text");
  SeeRoom(g);
  const ScreenModel& screen = h.console.screen();
  for (int row = 1; row <= 25; ++row) {
    const std::string expected = row == 8    ? "You are at the start."
                                 : row == 10 ? "A path leads north."
                                 : row == 11 ? "End."
                                             : "";
    EXPECT_EQ(screen.RowText(row), expected) << row;
  }
  EXPECT_EQ(screen.CursorColumn(), 1);
  // 7 empty lines, 4 of description and 4 empty ones make 15 line ends, which take the cursor from
  // row 1 to row 16.
  EXPECT_EQ(screen.CursorRow(), 16);
}

// A # ends a pass: DarkDisplay pauses, clears, moves to column 10, row 20, and steps over it. The
// next pass writes its first character before it looks for a #, so the second # of a## and a
// leading # are shown. In the text ending in d#, only the added end mark is left after that #, so
// no further pass starts.
TEST(DarkDisplay, ShowsOneWordAtATime) {
  const std::string word = "CG(38,12)";
  struct Case {
    const char* what;
    std::vector<std::string> description;
    std::string log;
  } cases[] = {
      {"three words on line 2",
       {"one two three"},
       word + "[one ]P" + word + "[two ]P" + word + "[three ]P" + word + "[ ]P" + word + "[ ]P" +
           word + "PCG(10,20)"},
      {"a # between two words",
       {"dark#room", "x", "y", "z"},
       word + "[dark]PCG(10,20)" + word + "[room ]P" + word + "[x ]P" + word + "[y ]P" + word +
           "[z]PCG(10,20)"},
      {"a # right after a #",
       {"a##b", "c", "d", "e"},
       word + "[a]PCG(10,20)" + word + "[#b ]P" + word + "[c ]P" + word + "[d ]P" + word +
           "[e]PCG(10,20)"},
      {"a description ending in #",
       {"a", "b", "c", "d#"},
       word + "[a ]P" + word + "[b ]P" + word + "[c ]P" + word + "[d]PCG(10,20)"},
      {"a description starting with #",
       {"#a", "b", "c", "d"},
       word + "[#a ]P" + word + "[b ]P" + word + "[c ]P" + word + "[d]PCG(10,20)"},
  };
  for (const Case& c : cases) {
    Harness h;
    Game& g = h.game();
    g.DelayCount = 600;
    auto d = c.description;
    // Missing lines become empty but still get their joining blank: "one two three" ends in three
    // blanks, one closing "three " and two shown as words of their own. The last word start then
    // has nothing to write, only its pause.
    d.resize(4);
    SetDescription(g, d[0], d[1], d[2], d[3]);
    h.console.ClearLog();
    DarkDisplay(g);
    // Writes of one word merge in the log; clears and cursor moves separate them.
    EXPECT_EQ(Log(h.console), c.log) << c.what;
    EXPECT_EQ(h.console.screen().CursorColumn(), 10) << c.what;
    EXPECT_EQ(h.console.screen().CursorRow(), 20) << c.what;
  }
}

TEST(DarkDisplay, AFullTextEndsAtItsLastCharacter) {
  Harness h;
  Game& g = h.game();
  g.DelayCount = 600;
  const std::string hundred(100, 'x');
  SetDescription(g, hundred, hundred, hundred, hundred);  // joined: 255, no room for "#"
  h.console.ClearLog();
  DarkDisplay(g);
  const std::string expected = "CG(38,12)[" + hundred + " ]PCG(38,12)[" + hundred +
                               " ]PCG(38,12)[" + std::string(53, 'x') + "]PCG(10,20)";
  EXPECT_EQ(Log(h.console), expected);
}

TEST(DarkDisplay, CountsAndShowsCharactersOfEachLineAsThatLineIsRead) {
  Harness h;
  Game& g = h.game();
  g.DelayCount = 600;
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "\xc3\xa9";
  // A UTF-8 line, a code page 437 line, a UTF-8 line: 255 characters of
  // 355 bytes are shown, the last UTF-8 line to its 53rd character.
  SetDescription(g, hundred, std::string(100, '\x82'), hundred, hundred);
  h.console.ClearLog();
  DarkDisplay(g);
  std::string last;
  for (int i = 0; i < 53; ++i) last += "\xc3\xa9";
  const std::string expected = "CG(38,12)[" + hundred + " ]PCG(38,12)[" + std::string(100, '\x82') +
                               " ]PCG(38,12)[" + last + "]PCG(10,20)";
  EXPECT_EQ(Log(h.console), expected);
}

// 20000 steps of 25 ns make 500 microseconds a count, so 600 gives 300000. Zero and negative
// counts return before any pause is asked for, hence the empty lists.
TEST(WordPause, LastsDelayCountTimesHalfAMillisecond) {
  struct Case {
    std::int16_t delay;
    std::vector<std::chrono::microseconds> sleeps;
  } cases[] = {
      {600, {std::chrono::microseconds(300000)}},
      {1, {std::chrono::microseconds(500)}},
      {32767, {std::chrono::microseconds(16383500)}},
      {0, {}},
      {-5, {}},
  };
  for (const Case& c : cases) {
    Harness h;
    Game& g = h.game();
    g.DelayCount = c.delay;
    WordPause(g);
    EXPECT_EQ(h.clock.sleeps, c.sleeps) << c.delay;
  }
}

TEST(DarkDisplay, RunsWithoutPausesWhenDelayCountIsZero) {
  Harness h;
  Game& g = h.game();
  g.DelayCount = 0;
  SetDescription(g, "one two");
  DarkDisplay(g);
  EXPECT_TRUE(h.clock.sleeps.empty());
}

// The window after the % has 16 characters; TC( takes 3 and )% takes 2, which leaves 11 for the
// name. BACK-YELLOW just fits, LIGHTGRAYISH with 12 does not. A name that is cut off or not in the
// table leaves ColorNumber alone, and AtColor applies the old number again, so those rows still
// log a colour call.
TEST(AtColor, AppliesTheColourTag) {
  struct Case {
    std::string line1;
    std::int16_t color_number_before;
    std::string log;  // console colour calls
    std::int16_t color_number;
  } cases[] = {
      {"earth %TC(Yellow)% ", 2, "T14", 14},
      {"x %TC(LIGHTGRAY)%", 2, "T7", 7},
      {"x %TC(black)% %TC(RED)%", 2, "T0", 0},  // only the first tag counts
      {"Heaven7 %TC(BlueHeaven)%", 4, "T4", 4},
      {"x %TC(RED", 5, "T5", 5},             // no ")%" within reach
      {"x %TC(LIGHTGRAYISH)%", 2, "T2", 2},  // ")%" beyond the 16 characters
      {"x %TC()%", 3, "T3", 3},
      {"x %TC(BACK-WHITE)%", 2, "B15", 50},
      {"x %TC(BACK-GRAY)%", 2, "B7", 51},
      {"x %TC(BACK-BLACK)%", 2, "B0", 52},
      {"x %TC(BACK-YELLOW)%", 2, "B14", 53},
      {"x %TC(RED)%", 53, "T4", 4},
      {"x %TC(BLUEHEAVEN)%", 53, "B14", 53},  // the background is set again
      {"x %tc(RED)%", 2, "", 2},              // no tag
      {"Plain room", 4, "", 4},
  };
  for (const Case& c : cases) {
    Harness h;
    Game& g = h.game();
    g.Line(1) = c.line1;
    g.ColorNumber = c.color_number_before;
    h.console.ClearLog();
    AtColor(g);
    EXPECT_EQ(Log(h.console), c.log) << c.line1;
    EXPECT_EQ(g.ColorNumber, c.color_number) << c.line1;
    EXPECT_EQ(g.ChangeColor, !c.log.empty()) << c.line1;
  }
}

TEST(AtColor, TracesItsStepsAndWaitsForAKeyInDebugMode) {
  Harness h;
  Game& g = h.game();
  g.DebugOn = true;
  g.Line(1) = "earth %TC(Yellow)% ";
  // In debug mode AtColor ends by waiting for a key, so one must be ready.
  h.console.AddInput("k");
  AtColor(g);
  EXPECT_EQ(h.console.Transcript(),
            "AtColor\nPosition 7\nChangeColorTRUE\ncolor set attempt YELLOW\nColor Number14\n");
  // Yellow is a text colour here, so the background is still the one AtColor set on entry for
  // debug mode.
  EXPECT_EQ(h.console.screen().Background(), 6);  // 14 shown as brown
  EXPECT_EQ(g.LastKey, 'k');
}

// Whether each turn's display was word by word: the dark display starts its
// words at column 38, row 12.
std::vector<bool> DarkTurns(const Harness& h) {
  std::vector<bool> dark;
  bool seen = false;
  for (const auto& e : h.console.events()) {
    if (e.kind == ScriptedConsole::Event::kGoto && e.a == 38 && e.b == 12) seen = true;
    // A turn's display comes before its command is read, so each line read closes one turn.
    if (e.kind == ScriptedConsole::Event::kReadLine) {
      dark.push_back(seen);
      seen = false;
    }
  }
  return dark;
}

// The markers are applied afresh each turn in a fixed order: dark, light, toggle. {DARK} {TOGGLE}
// therefore ends light every time, while {TOGGLE} alone flips what the turn before left: dark,
// light, dark.
TEST(ReadDisplayMarkers, DisplayMarkersSetClearAndToggleDarkEveryTurn) {
  struct Case {
    const char* line1;
    std::vector<bool> dark;
  } cases[] = {
      {"Start", {false, false, false}},
      {"Start {DARK}", {true, true, true}},
      {"Start {DARK}{LIGHT}", {false, false, false}},
      {"Start {DARK} {TOGGLE}", {false, false, false}},
      {"Start {TOGGLE}", {true, false, true}},
      {"Start {dark}", {false, false, false}},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room(c.line1, {}, "", {"Two words"}));
    h.PlayTurns("Start", {"where", "where", "where"});
    EXPECT_EQ(DarkTurns(h), c.dark) << c.line1;
  }
}

TEST(ReadDisplayMarkers, DarkStaysOnAtTheNextLocation) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start {DARK}", {"Cellar"}, "", {"Two words"}));
  h.WritePosition("Cellar.wpd", Room("Cellar", {}, "", {"Damp"}));
  h.PlayTurns("Start", {"n", "where", "where"});
  EXPECT_EQ(DarkTurns(h), (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace vellumark
