// Whole games in which a command line moves and then follows a link that
// cannot be loaded, or loads a location and then takes or drops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Occurrences;
using testing::Room;

// A direction names an empty link or a place without a file, and a link
// on the same line (READ, PRAY, the keyword) then leads nowhere: the player
// stays where he is shown, the item put down goes into that location's own
// file, and the run ends in order with a start the next run can load.
TEST(FailedLoadGame, ALinkThatLeadsNowhereAfterAMoveKeepsThePlayerWhereHeIsShown) {
  struct Command {
    const char* typed;
    std::vector<std::string> answers;  // the prayer's question, the keys
  } commands[] = {
      {"e read", {"k"}},
      {"e pray", {"nobody", "k"}},
      {"n sesame", {"k"}},
  };
  const char* links[] = {"", "Upland"};  // an empty link, a link to no file
  for (const Command& command : commands) {
    for (const char* link : links) {
      SCOPED_TRACE(std::string(command.typed) + " / \"" + link + "\"");
      Harness h;
      h.WriteConfig("Start");
      const auto start = Room("Start READ*Notebook &SESAME ", {link, "", link}, "LAMP",
                              {"The start."});
      h.WritePosition("Start.wpd", start);
      h.WriteFile("VelLOG.wpd", "New Start\r\n");
      h.console.AddInput("take lamp");
      h.console.AddInput(command.typed);
      h.console.AddInputs(command.answers);
      h.console.AddInputs({"drop", "q"});

      EXPECT_EQ(h.Run(), 0);
      EXPECT_EQ(h.console.pending_input(), 0u);
      EXPECT_EQ(h.runner.runs, std::vector<std::string>{"Exit win"});
      EXPECT_EQ(h.Files(), (std::vector<std::string>{"Start.wpd", "VelCFG.wpd", "VelLOG.wpd"}));
      auto expected = start;
      expected[11] = " LAMP";
      EXPECT_EQ(h.Lines("Start.wpd"), expected);
      EXPECT_EQ(h.Lines("VelCFG.wpd")[1], "Start");
      EXPECT_EQ(Occurrences(h.ReadFile("VelLOG.wpd"), "Vellumark Attempt Number 1"), 1);
      // The last screen before the end is the start's.
      const std::string text = h.console.Transcript();
      EXPECT_NE(text.rfind("The start."), std::string::npos);
    }
  }
}

// TAKE and DROP after XYZZY, PLUGH or GO HOME on the same line work on the
// location those words loaded, without loading it once more: the line costs
// the two moves of the word alone.
TEST(FailedLoadGame, TakeAndDropAfterALoadingWordCountNoExtraMove) {
  struct Case {
    std::vector<std::string> before;  // lines typed first
    const char* typed;
    const char* file;  // where the item lies or lay
    const char* items;
    const char* holding;
  } cases[] = {
      {{}, "take bible xyzzy", "Hell.wpd", "", "BIBLE"},
      {{}, "take lamp plugh", "Building.wpd", "", "LAMP"},
      {{"take keys"}, "drop xyzzy", "Hell.wpd", "BIBLE KEYS", ""},
      {{"take keys"}, "take keys go home", "Start.wpd", " ", "KEYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {}, "KEYS"));
    h.WritePosition("Hell.wpd", Room("Hell", {}, "BIBLE"));
    h.WritePosition("Building.wpd", Room("Building", {}, "LAMP"));
    std::vector<std::string> script = c.before;
    script.push_back(c.typed);
    h.PlayTurns("Start", script);
    const Game& g = h.game();
    const std::string text = h.console.Transcript();
    const std::string before = "Moves: " + std::to_string(g.Moves - 2) + " NSEWUDHQ ?: " + c.typed;
    EXPECT_NE(text.find(before), std::string::npos) << text;
    EXPECT_EQ(h.Lines(c.file)[11], c.items);
    EXPECT_EQ(g.Holding, c.holding);
  }
}

}  // namespace
}  // namespace vellumark
