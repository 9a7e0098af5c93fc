/*
 * Runs the chain builder against scripted input and checks the files, the game state and the
 * screen text. StandAtStart puts the player in a room that exists both on disk and in memory, and
 * TowerPass supplies one pass of the dialogue up to the confirming question. Each test adds its
 * own answer and the key presses after it, so the order of inputs must follow the order of reads
 * in MakeFive.
 */
#include "builder/make_five.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run_end.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

const std::vector<std::string> kStart =
    Room("Start READ*Notebook", {"DiningRm", "", "", "", "", ""}, "NEWSPAPER", {"Home."});

// Oldposition matters most here: it becomes the South link of the first room in the chain.
Game& StandAtStart(Harness& h) {
  h.WritePosition("Start.wpd", kStart);
  Game& g = h.game();
  for (LineNumber n : Lines(1, 12)) g.Line(n) = kStart[n.index()];
  g.Position = "Start";
  g.Oldposition = "Start";
  return g;
}

// Six answers in the order they are read: the full name, the base name, then the four description
// lines.
std::vector<std::string> TowerPass(const std::string& base) {
  return {"The Tall Tower", base, "Alpha", "Beta", "Gamma", "Delta"};
}

TEST(MakeFive, WritesFiveRoomsLinkedNorthAndSouthFromWhereItWasTyped) {
  Harness h;
  Game& g = StandAtStart(h);
  // Set beforehand so that the check for false below can fail.
  g.NoWayPending = true;
  h.console.AddInputs(TowerPass("Tower"));
  h.console.AddInput("y");
  h.console.AddInput("");  // the key after the reminder
  h.console.AddInput("");  // the key at the end

  MakeFive(g);

  struct File {
    const char* name;
    const char* line1;
    const char* line2;
    const char* north;
    const char* south;
  } files[] = {
      {"Tower1.wpd", "Tower1", "Alpha Link #1", "Tower2", "Start"},
      {"Tower2.wpd", "Tower2", "Alpha Link #2", "Tower3", "Tower1"},
      {"Tower3.wpd", "Tower3", "Alpha Link #3", "Tower4", "Tower2"},
      {"Tower4.wpd", "Tower4", "Alpha Link #4", "Tower5", "Tower3"},
      {"Tower5.wpd", "Tower5", "Alpha Link #5", "Tower5", "Tower4"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(h.Lines(f.name), (std::vector<std::string>{f.line1, f.line2, "Beta", "Gamma", "Delta",
                                                         f.north, f.south, "", "", "", "", ""}));
  }
  EXPECT_EQ(h.Files(), (std::vector<std::string>{"Start.wpd", "Tower1.wpd", "Tower2.wpd",
                                                 "Tower3.wpd", "Tower4.wpd", "Tower5.wpd"}));
  // The room the chain starts from gets no link to it; its file stays as it was.
  EXPECT_EQ(h.Lines("Start.wpd"), kStart);
  EXPECT_EQ(g.Position, "Start");
  // The rooms are written from the record in memory, which is left holding the last one.
  EXPECT_EQ(g.Line(1), "Tower5");
  EXPECT_FALSE(g.NoWayPending);
  // Six answers, the "y" and two keys are all used up, so no read was skipped.
  EXPECT_EQ(h.console.pending_input(), 0u);

  const std::string out = h.console.Transcript();
  const std::string dialogue =
      "Full Name of Room\nThe Tall Tower\n"
      "Give a base name: FILE AS... (1-7 Characters, no extension):Tower\n"
      "This will be saved as Tower.wpd for ease of editing in any text editor\n"
      "Temporarily Describe (1 of 4)\nAlpha\n"
      "Describe (2 of 4)\nBeta\n"
      "Describe (3 of 4)\nGamma\n"
      "Describe (4 of 4)\nDelta\n"
      // the preview, on a cleared screen
      "The Tall Tower\n\nAlpha\nBeta\nGamma\nDelta\n\n\n\n\n\n\n\n\n\n"
      "To be saved as : Tower.wpd\n\n"
      "Is Basic Room OK ?\ny\n"
      "\n"
      "Uplinks are North to start - you may MODIFY ...\n"
      "Write down the name of the base file for reference.\n"
      "Press a key to continue...\n"
      "Five files linked N and S ...\n"
      "Press a key to continue...\n";
  EXPECT_EQ(out, dialogue);
}

TEST(MakeFive, ARefusedPassKeepsNothingAndWritesNothing) {
  Harness h;
  Game& g = StandAtStart(h);
  // The "n" answers the confirming question, and the dialogue starts over from the full name.
  h.console.AddInputs({"Draft", "Draft", "one", "two", "three", "four", "n"});
  h.console.AddInputs(TowerPass("Tower"));
  h.console.AddInputs({"Y", "", ""});

  MakeFive(g);

  EXPECT_EQ(h.Lines("Tower2.wpd"),
            (std::vector<std::string>{"Tower2", "Alpha Link #2", "Beta", "Gamma", "Delta", "Tower3",
                                      "Tower1", "", "", "", "", ""}));
  // Start and the five Tower files make six, so the refused "Draft" pass left none.
  EXPECT_EQ(h.Files().size(), 6u);
  EXPECT_NE(h.console.Transcript().find("Is Basic Room OK ?\nn\nFull Name of Room\n"),
            std::string::npos);
}

TEST(MakeFive, EndOfInputBeforeOrAfterTheAnswerWritesNothing) {
  // Input ends at the question, and at the key that follows the answer.
  for (bool answered : {false, true}) {
    Harness h;
    Game& g = StandAtStart(h);
    h.console.AddInputs(TowerPass("Tower"));
    if (answered) h.console.AddInput("y");
    // Without an answer, Confirmed runs out of input; with "y", the key wait after the reminder
    // does. Both come before SaveAsTold, so only the starting file is there.
    EXPECT_THROW(MakeFive(g), InputStopped);
    EXPECT_EQ(h.Files(), std::vector<std::string>{"Start.wpd"});
  }
}

}  // namespace
}  // namespace vellumark
