// Whole games in which a command line moves and then follows a link that
// cannot be loaded, or loads a location and then takes or drops.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screen/scripted_console.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Occurrences;
using testing::Room;

// A command line that first names a new position and then runs a link
// (READ, PRAY, the keyword, LOOK) that leads nowhere.
struct Shape {
  const char* name;
  const char* config;   // the start position
  const char* line1;    // of the start
  const char* items;    // its line 12
  const char* missing;  // the target the row names, left out for the second run
  std::vector<std::string> script;
};

const Shape kShapes[] = {
    {"n read, no READ marker", "Start", "Start", "", "Upland.wpd", {"n read", "k", "x", "k", "q"}},
    {"n read, the link is the location itself",
     "FRONHALL",
     "Fronhall READ*Fronhall",
     "",
     "Upland.wpd",
     {"n read", "x", "k", "q"}},
    {"n pray answered nobody",
     "Start",
     "Start",
     "",
     "Upland.wpd",
     {"n pray", "nobody", "k", "x", "k", "q"}},
    {"nw with an empty keyword",
     "Start",
     "Start {NW} & *Upland",
     "",
     "Upland.wpd",
     {"nw", "k", "x", "k", "q"}},
    {"look damn, nothing here",
     "Start",
     "Start",
     "",
     "Hell.wpd",
     {"look damn", "k", "x", "k", "q"}},
    {"look damn, items here",
     "Start",
     "Start ?Start",
     "LAMP",
     "Hell.wpd",
     {"look damn", "k", "x", "k", "q"}},
};

struct Played {
  int exit_code;
  std::string log;  // every write (CR left out), clear, colour and read, in order
  std::size_t pending;
  std::vector<std::string> files;
  std::string start_file;
  std::string config;
};

std::string EventLog(const ScriptedConsole& console) {
  std::string log;
  for (const auto& e : console.events()) {
    switch (e.kind) {
      case ScriptedConsole::Event::kWrite:
        for (char c : e.text) {
          if (c != '\r') log += c;  // line ends as LF, so the logs read as text
        }
        break;
      case ScriptedConsole::Event::kClear:
        log += "<clear>";
        break;
      case ScriptedConsole::Event::kGoto:
        log += "<goto " + std::to_string(e.a) + "," + std::to_string(e.b) + ">";
        break;
      case ScriptedConsole::Event::kColor:
        log += "<color " + std::to_string(e.a) + ">";
        break;
      case ScriptedConsole::Event::kBackground:
        log += "<background " + std::to_string(e.a) + ">";
        break;
      case ScriptedConsole::Event::kReadLine:
        log += "<line " + e.text + ">";
        break;
      case ScriptedConsole::Event::kReadKey:
        log += "<key>";
        break;
      case ScriptedConsole::Event::kPause:
        log += "<pause>";
        break;
    }
  }
  return log;
}

Played PlayShape(const Shape& shape, bool target_present) {
  Harness h;
  h.WriteConfig(shape.config);
  h.WriteFile("VelLOG.wpd", "");
  const char* start_file = std::string(shape.config) == "Start" ? "Start.wpd" : "Fronhall.wpd";
  h.WritePosition(start_file, Room(shape.line1, {"Upland"}, shape.items, {"The start."}));
  h.WritePosition("Upland.wpd", Room("Upland", {}, "", {"High ground."}));
  h.WritePosition("Hell.wpd", Room("Hell", {}, "", {"Hot."}));
  if (!target_present) h.RemoveFile(shape.missing);
  h.console.AddInputs(shape.script);
  const int exit_code = h.Run();
  return {exit_code, EventLog(h.console),    h.console.pending_input(),
          h.Files(), h.ReadFile(start_file), h.ReadFile("VelCFG.wpd")};
}

// The logs of these lines as the game played them before it knew any
// fallback: where every file loads, they are the rules' own.
const char* const kRulesLogs[] = {
    // n read, no READ marker: exit 0, pending 0
    R"log(<color 3><background 0>Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.
<color 2><clear>






The start.








Moves: 1 NSEWUDHQ ?: <line n read>
You find nothing to read! 
<key><clear>






<clear>






High ground.








Moves: 2 NSEWUDHQ ?: <line x><clear>






             There is no where to go in that direction.
<key><clear>






High ground.








Moves: 4 NSEWUDHQ ?: <line q>
)log",
    // n read, the link is the location itself: exit 0, pending 0
    R"log(<color 3><background 0>Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.
<color 2><clear>






The start.








Moves: 1 NSEWUDHQ ?: <line n read>
<clear>






The start.







<clear>






The start.








Moves: 3 NSEWUDHQ ?: <line x><clear>






             There is no way to go in that direction.
<key><clear>






The start.








Moves: 5 NSEWUDHQ ?: <line q>
)log",
    // n pray answered nobody: exit 0, pending 0
    R"log(<color 3><background 0>Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.
<color 2><clear>






The start.








Moves: 1 NSEWUDHQ ?: <line n pray><color 1><background 15>
<clear>



Prayer is a personal conversation between YOU and the ONE TRUE GOD!

Jesus taught those who followed him to pray in this way:
Our Father which art in heaven,
Hallowed be thy name.
Thy kingdom come.
Thy will be done in earth,
  as it is in heaven.
Give us this day our daily bread.
And forgive us our debts,
  as we forgive our debtors.
And lead us not into temptation, but deliver us from evil:
  For thine is the kingdom, and the power, and the glory, for ever. Amen.
For if YOU FORGIVE other people when they wrong you,
YOUR Father in heaven WILL ALSO FORGIVE YOU.
  But if YOU do not FORGIVE others their wrongs,
  NEITHER WILL YOUR Father FORGIVE YOUR wrongs.

Who do you usually pray to? : <line nobody>
If you like to pray, check out https://example.org/prayer
<key><clear>






<clear>






High ground.








Moves: 2 NSEWUDHQ ?: <line x><clear>






             There is no where to go in that direction.
<key><clear>






High ground.








Moves: 4 NSEWUDHQ ?: <line q>
)log",
    // nw with an empty keyword: exit 0, pending 0
    R"log(<color 3><background 0>Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.
<color 2><clear>






The start.








Moves: 1 NSEWUDHQ ?: <line nw>
<clear>






High ground.







This isn't working! Try another approach! 
<key><clear>






<clear>






High ground.








Moves: 3 NSEWUDHQ ?: <line x><clear>






             There is no where to go in that direction.
<key><clear>






High ground.








Moves: 5 NSEWUDHQ ?: <line q>
)log",
    // look damn, nothing here: exit 0, pending 0
    R"log(<color 3><background 0>Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.
<color 2><clear>






The start.








Moves: 1 NSEWUDHQ ?: <line look damn>

You don't see anything interesting.
<key><clear>






<clear>






Hot.








Moves: 2 NSEWUDHQ ?: <line x><clear>






             There is no where to go in that direction.
<key><clear>






Hot.








Moves: 4 NSEWUDHQ ?: <line q>
)log",
    // look damn, items here: exit 0, pending 0
    R"log(<color 3><background 0>Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.
<color 2><clear>






The start.








Moves: 1 NSEWUDHQ ?: <line look damn>

LAMP
<key><clear>






The start.








Moves: 2 NSEWUDHQ ?: <line x><clear>






             There is no way to go in that direction.
<key><clear>






The start.








Moves: 4 NSEWUDHQ ?: <line q>
)log",
};

// Where every file the line names loads, the link after the move plays by
// the rules: it falls back to the place the move named, the silent no-way
// step is taken (so the next message is the next of the rotation), and no
// message or key wait is added.
TEST(FailedLoadGame, WhereEveryFileLoadsALinkAfterAMovePlaysByTheRules) {
  for (std::size_t i = 0; i < std::size(kShapes); ++i) {
    SCOPED_TRACE(kShapes[i].name);
    const Played played = PlayShape(kShapes[i], true);
    EXPECT_EQ(played.exit_code, 0);
    EXPECT_EQ(played.pending, 0u);
    EXPECT_EQ(played.log, kRulesLogs[i]);
  }
}

// Where the place the move named has no file, the same lines fall back to
// the location shown: the player stays there, nothing is written but the
// end of the run, and the next run starts where this one did.
TEST(FailedLoadGame, WhereTheNamedPlaceIsMissingTheLinkFallsBackToTheLocationShown) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const Played played = PlayShape(shape, false);
    EXPECT_EQ(played.exit_code, 0);
    EXPECT_EQ(played.pending, 0u);
    const std::string start_room =
        std::string(shape.config) == "Start" ? "Start.wpd" : "Fronhall.wpd";
    std::vector<std::string> files = {
        start_room, std::filesystem::path(shape.missing) == "Hell.wpd" ? "Upland.wpd" : "Hell.wpd",
        "VelCFG.wpd", "VelLOG.wpd"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(played.files, files);
    // The start stored is the start's own name, in whatever case and padding.
    const std::size_t from = played.config.find("\r\n") + 2;
    const std::string stored = played.config.substr(from, played.config.find("\r\n", from) - from);
    EXPECT_EQ(UpperCase(stored.substr(0, stored.find_last_not_of(' ') + 1)),
              UpperCase(shape.config));
    // The last location shown is the start, and nothing says otherwise.
    const std::size_t last = played.log.rfind("<clear>");
    EXPECT_NE(played.log.find("The start.", last), std::string::npos) << played.log;
  }
}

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
      const auto start =
          Room("Start READ*Notebook &SESAME ", {link, "", link}, "LAMP", {"The start."});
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
