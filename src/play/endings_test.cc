/*
 * Runs the winning and losing endings on a prepared game and checks the screen, the tunes, the
 * keys read and the files left behind. AtTheFinish sets up the state an ending needs, Ending turns
 * the thrown RunEnd into an exit code, and ExpectSavedAndEnded compares the saved files with that
 * same state. The last test reaches the ending through a whole run instead.
 */
#include "play/endings.h"

#include <gtest/gtest.h>

#include <csignal>

#include "host/run_end.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;

// The game as it stands at a FINISH location: the record of that location in
// memory, the objects and the run counter read at start-up.
void AtTheFinish(Game& g, const char* holding) {
  // These five lines, the attempt number and the title line come back word for word in
  // ExpectSavedAndEnded, so change both places together.
  g.Line(1) = " Heaven {MIGHTY}{FINISH} %TC(BLUE)%";
  g.Line(2) = "Choirs of angels.";
  g.Line(3) = "Light.";
  g.Line(4) = "Friends.";
  g.Line(5) = "Home at last.";
  g.Position = "HEAVEN";
  g.Holding = holding;
  g.WinOBJ = "ANGELFEATHER";
  g.LoseOBJ = "BROOMSTICK";
  g.AttemptNumber = 4;
  g.TitleLine = "Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.";
}

// An ending leaves by throwing RunEnd, so the code after the try block is reached only if one
// returns; -1 then fails the caller's comparison with 0 as well.
int Ending(Game& g, void (*ending)(Game&)) {
  try {
    ending(g);
  } catch (const RunEnd& end) {
    return end.exit_code;
  }
  ADD_FAILURE() << "the ending returned";
  return -1;
}

// What every ending leaves behind: the configuration names Start with the
// counter one up, the log gains the FINISH location's record, Exit was asked for.
void ExpectSavedAndEnded(const Harness& h) {
  const auto config = h.Lines("VelCFG.wpd");
  ASSERT_EQ(config.size(), 17u);
  // AtTheFinish sets the counter to 4: the configuration stores 5 for the next run, while the log
  // below still names attempt 4.
  EXPECT_EQ(config[0], "5");
  EXPECT_EQ(config[1], "Start");
  // "New Start" is what the test itself put in the log beforehand; the rest has to be appended
  // after it, not written over it.
  EXPECT_EQ(h.Lines("VelLOG.wpd"),
            (std::vector<std::string>{
                "New Start", "Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.",
                "Vellumark Attempt Number 4", " Heaven {MIGHTY}{FINISH} %TC(BLUE)%",
                "Choirs of angels.", "Light.", "Friends.", "Home at last.", ""}));
  EXPECT_EQ(h.runner.runs, std::vector<std::string>{"Exit win"});
}

TEST(YouWin, ShowsItsTextAtColumn38OfRow12PlaysAndSavesAfterOneKey) {
  Harness h;
  h.WritePosition("VelLOG.wpd", {"New Start"});
  Game& g = h.game();
  AtTheFinish(g, "ANGELFEATHER");
  h.console.AddInputs({"k", "extra"});
  EXPECT_EQ(Ending(g, YouWin), 0);

  // Columns count from 1, so text placed at column 38 has 37 blanks before it.
  EXPECT_EQ(h.console.screen().RowText(12), std::string(37, ' ') + "You Win!");
  EXPECT_EQ(h.speaker.notes.size(), 16u);
  EXPECT_EQ(g.LastKey, 'k');
  // "extra" must still be waiting, which shows that the ending read one key and no more.
  EXPECT_EQ(h.console.pending_input(), 1u);
  EXPECT_EQ(g.Position, "Start");
  ExpectSavedAndEnded(h);
}

TEST(YouLose, ShowsBothTextsPlaysAndSavesAfterTwoKeys) {
  Harness h;
  h.WritePosition("VelLOG.wpd", {"New Start"});
  Game& g = h.game();
  AtTheFinish(g, "BROOMSTICK");
  h.console.AddInputs({"a", "b", "extra"});
  EXPECT_EQ(Ending(g, YouLose), 0);

  EXPECT_EQ(h.console.screen().RowText(12), std::string(37, ' ') + "Sorry!!!!! You Lose!");
  EXPECT_EQ(h.console.screen().RowText(14), std::string(37, ' ') + "Better Luck Next Time !!!!!");
  EXPECT_EQ(h.speaker.notes.size(), 22u);
  // LastKey holds the second key, as each read replaces the one before.
  EXPECT_EQ(g.LastKey, 'b');
  EXPECT_EQ(h.console.pending_input(), 1u);
  ExpectSavedAndEnded(h);
}

TEST(Endings, EndOfInputOrAStopSignalCountsAsTheAwaitedKeys) {
  struct Case {
    const char* name;
    void (*ending)(Game&);
    std::vector<std::string> keys;
    // With 0 no stop is scripted and the input just runs out after the keys.
    int stop;  // a stop signal after the keys, 0 for end of input
    std::size_t keys_read;
  } cases[] = {
      {"win, no input", YouWin, {}, 0, 0},
      {"win, Ctrl-C", YouWin, {}, SIGINT, 0},
      {"lose, no input", YouLose, {}, 0, 0},
      {"lose, one key then end", YouLose, {"a"}, 0, 1},
      {"lose, one key then hang-up", YouLose, {"a"}, SIGHUP, 1},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WritePosition("VelLOG.wpd", {"New Start"});
    Game& g = h.game();
    // "X" is neither the winning nor the losing object: the endings do not judge what is held, so
    // both must still save.
    AtTheFinish(g, "X");
    h.console.AddInputs(c.keys);
    if (c.stop != 0) h.console.AddStop(c.stop);
    EXPECT_EQ(Ending(g, c.ending), 0) << c.name;
    std::size_t reads = 0;
    // The comparison adds 1 for a key read and 0 for other events; the read that meets the end of
    // input or a stop is not expected among them.
    for (const auto& e : h.console.events()) reads += e.kind == ScriptedConsole::Event::kReadKey;
    EXPECT_EQ(reads, c.keys_read) << c.name;
    // The helper's checks carry no message of their own, so this names the failing case.
    SCOPED_TRACE(c.name);
    ExpectSavedAndEnded(h);
  }
}

TEST(Endings, WithTheTraceOnBeginWithTheObjectsAndKeepTheColours) {
  Harness h;
  Game& g = h.game();
  AtTheFinish(g, "BROOMSTICK");
  g.DebugOn = true;
  // Drops the events of the set-up, so that the colour check below sees only what the ending
  // itself does.
  h.console.ClearLog();
  // No key is scripted here; the end of input stands for both.
  EXPECT_EQ(Ending(g, YouLose), 0);
  EXPECT_EQ(h.console.screen().RowText(1), "HoldingBROOMSTICK");
  EXPECT_EQ(h.console.screen().RowText(2), "WinOBJANGELFEATHER");
  EXPECT_EQ(h.console.screen().RowText(3), "LoseOBJBROOMSTICK");
  for (const auto& e : h.console.events()) {
    EXPECT_NE(e.kind, ScriptedConsole::Event::kColor);
    EXPECT_NE(e.kind, ScriptedConsole::Event::kBackground);
  }
}

TEST(Endings, ArrivingAtAFluteFinishWithTheWinningObjectPlaysBothTunesAndWins) {
  Harness h;
  // An empty winning object: holding nothing at a FINISH location wins.
  h.WriteConfig("Goal", "", "BROOMSTICK");
  h.WritePosition("Goal.wpd", testing::Room("Goal {FLUTE}{FINISH}", {}, "", {"The goal."}));
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.console.screen().RowText(12), std::string(37, ' ') + "You Win!");
  // The opening tune, the arrival tune, then the winning tune.
  EXPECT_EQ(h.speaker.notes.size(), 6u + 6u + 16u);
  EXPECT_EQ(h.Lines("VelCFG.wpd").at(1), "Start");
  const auto log = h.Lines("VelLOG.wpd");
  // Title line, attempt line, five lines of the location and a blank one make 8, one fewer than in
  // ExpectSavedAndEnded, where "New Start" comes first.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[1], "Vellumark Attempt Number 1");
  EXPECT_EQ(log[2], "Goal {FLUTE}{FINISH}");
}

}  // namespace
}  // namespace vellumark
