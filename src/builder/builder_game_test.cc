// The builder and help commands inside whole games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

const std::vector<std::string> kStart = Room("Start", {"", "Hall"}, "", {"The start."});
const std::vector<std::string> kHall = Room("Hall", {"Start"}, "", {"The hall."});
const std::vector<std::string> kCellar = Room("Cellar", {"", "", "", "", "Start"}, "", {"Damp."});

// A small world standing at Start.
void MakeWorld(Harness& h) {
  h.WritePosition("Start.wpd", kStart);
  h.WritePosition("Hall.wpd", kHall);
  h.WritePosition("Cellar.wpd", kCellar);
  h.WriteConfig("Start");
}

bool Shows(const Harness& h, const std::string& text) {
  return h.console.Transcript().find(text) != std::string::npos;
}

TEST(BuilderGame, ALinkWrittenWithZmodifyLeadsThereNextTurn) {
  Harness h;
  MakeWorld(h);
  h.console.AddInputs({"zmodify", "", "6 Cellar", "Cellar", "N", "Q"});
  EXPECT_EQ(h.Run(), 0);
  std::vector<std::string> start = kStart;
  start[5] = "Cellar";
  EXPECT_EQ(h.Lines("Start.wpd"), start);
  EXPECT_TRUE(Shows(h, "\nDamp.\n"));
  EXPECT_EQ(h.Lines("VelCFG.wpd").at(1), "Cellar");
}

// A lasting history gets the lines typed at the prompt, as typed, and never
// the answers to a builder's questions, a key or the prayer's question.
TEST(BuilderGame, OnlyPromptLinesGoIntoTheHistory) {
  Harness h;
  MakeWorld(h);
  h.console.AddInputs(
      {"look", "", "zmodify", "", "6 Cellar", "Cellar", "pray", "nobody", "", "n", "Q"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.console.kept_lines, (std::vector<std::string>{"look", "zmodify", "pray", "n", "Q"}));
}

// No answer in a builder's dialogue ends the run: a wrong line number is
// asked again, an empty one or no room to copy goes back to play, and the
// run ends only when the player quits, putting the carried item down.
TEST(BuilderGame, NoAnswerInADialogueEndsTheRun) {
  const struct {
    const char* what;
    std::vector<std::string> input;
  } cases[] = {
      {"a word, then Enter", {"ZMODIFY", "", "north", "", "Q"}},
      {"out of range, then Enter", {"ZMODIFY", "", "13", "0", "  ", "Q"}},
      {"no room to copy", {"ZJUSTLIKE", "memo", "", "k", "Q"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {"", "Hall"}, "LAMP", {"The start."}));
    h.WritePosition("Hall.wpd", kHall);
    h.WriteConfig("Start");
    h.console.AddInput("take lamp");
    h.console.AddInputs(c.input);
    EXPECT_EQ(h.Run(), 0);
    EXPECT_FALSE(Shows(h, "Runtime error"));
    EXPECT_EQ(h.Files(),
              (std::vector<std::string>{"Hall.wpd", "Start.wpd", "VelCFG.wpd", "VelLOG.wpd"}));
    // Put down again as the run ended.
    EXPECT_EQ(h.Lines("Start.wpd").at(11), " LAMP");
    EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
    EXPECT_EQ(h.Lines("VelCFG.wpd").at(0), "2");
    EXPECT_EQ(h.console.pending_input(), 0u);
  }
}

// Builders copy links, never items: every item lies in one file after any
// of them, and the player is told so where items were left behind.
TEST(BuilderGame, NoBuilderPutsAnItemInTwoFiles) {
  const struct {
    const char* what;
    std::vector<std::string> input;
    const char* new_file;
    bool told;
  } cases[] = {
      {"ZWRITEBOOK", {"ZWRITEBOOK", "Page1", "a", "b", "c", "d", "Page2", "y"}, "Page1.wpd", true},
      {"ZWRITEBOOK asked twice",
       {"ZWRITEBOOK", "Page1", "a", "b", "c", "d", "Page2", "n", "Page1", "a", "b", "c", "d",
        "Page2", "y"},
       "Page1.wpd",
       true},
      {"ZJUSTLIKE of here", {"ZJUSTLIKE", "memo", "Start", "", "Copy"}, "Copy.wpd", true},
      {"ZJUSTLIKE of a missing room",
       {"ZJUSTLIKE", "memo", "Nowhere", "", "Copy"},
       "Copy.wpd",
       true},
      {"ZJUSTLIKE of a room without items",
       {"ZJUSTLIKE", "memo", "Hall", "", "Copy"},
       "Copy.wpd",
       false},
      {"ZMAKEFIVE",
       {"ZMAKEFIVE", "Tower", "Tower", "a", "b", "c", "d", "y", "", ""},
       "Tower1.wpd",
       false},
  };
  const std::vector<std::string> start = Room("Start", {"", "Hall"}, "NEWSPAPER KEYS", {"Here."});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WritePosition("Start.wpd", start);
    h.WritePosition("Hall.wpd", kHall);
    h.WriteConfig("Start");
    h.console.AddInputs(c.input);
    h.console.AddInput("Q");
    EXPECT_EQ(h.Run(), 0);
    ASSERT_TRUE(h.Exists(c.new_file));
    EXPECT_EQ(h.Lines(c.new_file).at(11), "");
    EXPECT_EQ(h.Lines("Start.wpd"), start);
    EXPECT_EQ(Shows(h, "\nItems are not copied: line 12 stays empty.\n"), c.told);
  }
}

// Each command answers its own line: no no-way message follows, and play
// goes on at the same place (ZJUSTLIKE goes to the copied room).
TEST(BuilderGame, EveryBuilderCommandRunsItsDialogueAndPlayGoesOn) {
  const std::vector<std::string> build = {"Attic", "Attic", "a", "b", "c", "d", "",
                                          "",      "",      "",  "",  "",  "",  "y"};
  struct Case {
    const char* name;
    std::vector<std::string> dialogue;
    const char* new_file;
    const char* ends_at;
  } cases[] = {
      {"ZOUT", {"k"}, nullptr, "Start"},
      {"ZEEOUT", {"k"}, nullptr, "Start"},
      {"ZMODIFY", {"k", ""}, nullptr, "Start"},
      {"ZSEECOMMAND", {"k"}, nullptr, "Start"},
      {"HELP", {"k"}, nullptr, "Start"},
      {"H", {"n"}, nullptr, "Start"},
      {"ZBUILD", build, "Attic.wpd", "Start"},
      {"ZJUSTLIKE", {"memo", "Hall", "", "Hall2"}, "Hall2.wpd", "Hall"},
      {"ZWRITEBOOK", {"Page1", "a", "b", "c", "d", "Page2", "y"}, "Page1.wpd", "Start"},
      {"ZMAKEFIVE", {"Tower", "Tower", "a", "b", "c", "d", "y", "", ""}, "Tower5.wpd", "Start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    MakeWorld(h);
    h.console.AddInput(c.name);
    h.console.AddInputs(c.dialogue);
    h.console.AddInput("Q");
    EXPECT_EQ(h.Run(), 0);
    EXPECT_FALSE(Shows(h, "There is no way to go in that direction."));
    EXPECT_EQ(h.Lines("VelCFG.wpd").at(1), c.ends_at);
    EXPECT_EQ(h.Lines("Start.wpd"), kStart);
    if (c.new_file != nullptr) {
      EXPECT_TRUE(h.Exists(c.new_file));
    }
    EXPECT_EQ(h.console.pending_input(), 0u);
  }
}

TEST(BuilderGame, EndOfInputInADialogueAbandonsItWithoutWriting) {
  struct Case {
    std::vector<std::string> input;
  } cases[] = {
      {{"ZBUILD", "Attic", "Attic", "Low beams."}},
      {{"ZBUILD", "Attic", "Attic", "a", "b", "c", "d", "", "", "", "", "", "", "", "n"}},
      {{"ZWRITEBOOK", "Page1", "a", "b", "c", "d", "Page2"}},
      {{"ZMAKEFIVE", "Tower", "Tower", "a", "b", "c", "d", "y"}},
      {{"ZJUSTLIKE", "memo", "Hall", ""}},
      {{"ZMODIFY", "", "6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input[0] + " after " + std::to_string(c.input.size()) + " lines");
    Harness h;
    MakeWorld(h);
    h.console.AddInputs(c.input);
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(h.Files(), (std::vector<std::string>{"Cellar.wpd", "Hall.wpd", "Start.wpd",
                                                   "VelCFG.wpd", "VelLOG.wpd"}));
    EXPECT_EQ(h.Lines("Start.wpd"), kStart);
    EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
  }
}

}  // namespace
}  // namespace vellumark
