/*
 * Checks how a typed line becomes a command, which rows of the command table it fires, and what a
 * turn leaves behind. The table tests load a small world through RowWorld and run the table
 * directly on a normalised line. The turn tests script the console and go through ParseInput, the
 * turn loop or a whole run, then compare the transcript, the game's state and the lines of the
 * location files. Cases build a world of their own, because one line can move the player, change
 * what is held and rewrite files.
 */
#include "play/command.h"

#include <gtest/gtest.h>

#include "host/run_end.h"
#include "location/room.h"
#include "play/command_table.h"
#include "play/turn_loop.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

// As many blanks as NormaliseCommand appends; the two must change together.
const std::string kBlanks(21, ' ');

// The no-way messages of a transcript (they all start with 13 blanks).
std::vector<std::string> NoWayMessagesIn(const std::string& transcript) {
  std::vector<std::string> shown;
  std::size_t start = 0;
  while (start < transcript.size()) {
    std::size_t end = transcript.find('\n', start);
    // The last line may lack its newline; it then runs to the end of the transcript, and start
    // moves past the end and stops the loop.
    if (end == std::string::npos) end = transcript.size();
    const std::string line = transcript.substr(start, end - start);
    // Searching backwards from position 0 can only match there, so this tests how the line begins.
    if (line.rfind("             ", 0) == 0) shown.push_back(line);
    start = end + 1;
  }
  return shown;
}

// GO alone becomes 23 characters with its blanks and so begins with "GO "; dropping those three
// leaves 20 blanks. GOLD has no blank after GO and stays whole. Only one leading blank goes, so
// two before the n leave one, and bytes outside ASCII pass through unchanged.
TEST(NormaliseCommand, DropsOneBlankCapitalisesAppendsBlanksAndDropsGo) {
  struct Case {
    const char* typed;
    std::string command;
  } cases[] = {
      {"n", "N" + kBlanks},
      {" n", "N" + kBlanks},
      {"  n", " N" + kBlanks},
      {"", kBlanks},
      {"GO N", "N" + kBlanks},
      {"go up", "UP" + kBlanks},
      {"GO", std::string(20, ' ')},
      {"go home", "GO HOME" + kBlanks},
      {"GO HOMEWARD", "GO HOMEWARD" + kBlanks},
      {"GOLD", "GOLD" + kBlanks},
      {" go n", "N" + kBlanks},
      {"take \x82p\xe9", "TAKE \x82P\xe9" + kBlanks},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseCommand(c.typed), c.command) << c.typed;
}

// The blanks come on top of the longest line the console gives, so a Text must have room for both;
// cut short, the last word could lose the blank that its keyword needs.
TEST(NormaliseCommand, TheLongestLineStillGetsItsBlanks) {
  const std::string typed(Console::kMaxLine, 'x');
  EXPECT_EQ(NormaliseCommand(typed).size(), Console::kMaxLine + 21);
}

// The numbers are what RunCommandTable reports as fired, so the lists in the tests below rest on
// them. The order matters as well, since earlier rows change what later ones see.
TEST(CommandTable, HasItsFortyFourRowsInOrder) {
  const auto rows = CommandTable();
  ASSERT_EQ(rows.size(), 44u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].number, int(i) + 1);
}

// A location with every kind of link, for testing which rows a line fires.
struct RowWorld {
  // Must stay declared before g, which refers to the game inside it: members are initialised in
  // the order of their declaration.
  Harness h;
  Game& g = h.game();
  RowWorld(const std::string& line1 = "Start", const std::string& items = "") {
    h.WritePosition("Start.wpd", Room(line1, {"Cellar", "", "", "", "Attic", ""}, items));
    h.WritePosition("Cellar.wpd", Room("Cellar"));
    h.WritePosition("Hell.wpd", Room("Hell"));
    h.WritePosition("Attic.wpd", Room("Attic"));
    // Every key and line the actions wait for gets this answer.
    h.console.when_exhausted = [] { return std::optional<std::string>("k"); };
    // Does what a turn would have done before the table runs: the location is loaded and
    // Oldposition is set, as Fire does not go through ParseInput.
    g.Position = "Start";
    GetRoom(g, "Start");
    g.Oldposition = g.Position;
  }
  // Runs the table alone. An empty Position is not put back and a quit puts nothing down, since
  // both happen in ParseInput after the table.
  std::vector<int> Fire(const std::string& typed) {
    g.Parword = NormaliseCommand(typed);
    std::vector<int> fired;
    RunCommandTable(g, &fired);
    return fired;
  }
};

// A keyword that ends in a blank needs the whole word, so QUIT and HELPME fire nothing; one
// without it also matches inside longer words, as TAKE in TAKEN and SHI in FISHING. A row fires at
// most once a line, however often its keyword occurs.
TEST(CommandTable, RowsThatALineFires) {
  struct Case {
    const char* typed;
    // In the order of the table, not of the typed words.
    std::vector<int> rows;
  } cases[] = {
      {"n", {1}},
      {" n", {1}},
      {"  n", {}},
      {"GO N", {1}},
      {"GO UP", {15}},
      {"GO", {}},
      {"GO HOME", {36}},
      {"NORTH", {}},
      {"QUIT", {}},
      {"HELPME", {}},
      {"NWX", {}},
      {"", {}},
      {"q", {21}},
      {"i", {22}},
      {"h", {31}},
      {"where is the help", {32}},
      {"TAKEN", {37}},
      {"BACKPACK", {42}},
      {"FISHING", {20}},
      {"fuc ship", {17, 20}},
      {"cursed", {18}},
      {"I WANT TO PRAY", {22, 44}},
      {"spray", {44}},
      {"N PRAY", {1, 44}},
      {"DAMN GO HOME", {19}},
      {"XYZZY GO HOME", {34}},
      {"plugh", {35}},
      {"DEBUG DEBUG", {33}},
      {"z", {}},
      {"r", {40}},
      {"read", {43}},
      {"look read", {39}},
      {"drop", {38}},
      {"nw", {}},
      {"zout", {23}},
  };
  for (const auto& c : cases) {
    RowWorld w;
    EXPECT_EQ(w.Fire(c.typed), c.rows) << '"' << c.typed << '"';
  }
}

// The blank after the marker counts: {NW} straight before the star, or at the end of the line,
// opens no way. The short and the long word have rows of their own, 7 and 11 for northwest.
TEST(CommandTable, DiagonalRowsNeedTheirMarkerWithItsBlank) {
  struct Case {
    const char* line1;
    const char* typed;
    std::vector<int> rows;
  } cases[] = {
      {"Stream {NW} *Road", "nw", {7}},  {"Stream {NW} *Road", "northwest", {11}},
      {"Stream {NE} *Road", "ne", {8}},  {"Stream {SW} *Road", "southwest", {13}},
      {"Stream {SE} *Road", "se", {10}}, {"Stream {NW}*Road", "nw", {}},
      {"Stream *Road {NW}", "nw", {}},   {"Stream {NW} *Road", "ne", {}},
  };
  for (const auto& c : cases) {
    RowWorld w(c.line1);
    EXPECT_EQ(w.Fire(c.typed), c.rows) << c.line1 << " / " << c.typed;
  }
}

// The keyword matches inside words too, as OPEN in REOPEN. An empty keyword matches even a line
// with nothing typed, because that is still 21 blanks; it does not match a Parword that an action
// has emptied.
TEST(CommandTable, TheKeywordRowUsesTheKeywordAsItStandsNow) {
  struct Case {
    bool active;
    const char* keyword;
    const char* typed;
    std::vector<int> rows;
  } cases[] = {
      {true, "SESAME", "open sesame", {41}},
      {true, "OPEN", "reopen door", {41}},
      {false, "SESAME", "sesame", {}},
      {true, "", "n", {1, 41}},
      {true, "", "", {41}},
      {true, "", "look", {39}},  // LOOK empties the line first
  };
  for (const auto& c : cases) {
    RowWorld w("Start *Cellar");
    w.g.KeylinkActive = c.active;
    w.g.Keyword = c.keyword;
    EXPECT_EQ(w.Fire(c.typed), c.rows) << c.typed;
  }
}

TEST(CommandTable, LaterRowsSeeWhatEarlierOnesChanged) {
  {
    // TAKE hands the later rows line 12: BACKPACK there runs BACK.
    RowWorld w("Start", "LAMP BACKPACK");
    // The typed line holds no BACK, so row 42 can only come in because the candidates are gathered
    // again after row 37 has run.
    EXPECT_EQ(w.Fire("take lamp"), (std::vector<int>{37, 42}));
    EXPECT_EQ(w.g.Holding, "LAMP");
  }
  {
    RowWorld w;
    EXPECT_EQ(w.Fire("n pray"), (std::vector<int>{1, 44}));
    EXPECT_EQ(w.g.Position, "Cellar");  // the prayer's answer moved nobody
  }
  {
    RowWorld w;
    w.Fire("damn go home");
    // Row 19 has already set Position to Hell, so the condition of row 36 fails and nobody is sent
    // to Start.
    EXPECT_EQ(w.g.Position, "Hell");
  }
}

// Plays whole turns from Start until the script is used up.
void Play(Harness& h, const std::vector<std::string>& script) {
  // The loop returns on a quit; otherwise reading past the end of the script throws InputStopped,
  // which is the normal end here.
  Game& g = h.game();
  if (g.Position.empty()) g.Position = "Start";
  h.console.AddInputs(script);
  try {
    PlayLoop(g);
  } catch (const InputStopped&) {
  }
}

// Start is the result for two reasons: the south link is empty, so Position falls back to
// Oldposition, while two leading blanks or the word NORTH fire no row at all.
TEST(ParseInput, MovesWithTheLinkLines) {
  struct Case {
    const char* typed;
    const char* position;
  } cases[] = {
      {"n", "Cellar"}, {"N", "Cellar"},    {" n", "Cellar"}, {"go n", "Cellar"}, {"u", "Attic"},
      {"up", "Attic"}, {"GO UP", "Attic"}, {"s", "Start"},   {"  n", "Start"},   {"north", "Start"},
  };
  for (const auto& c : cases) {
    RowWorld w;
    w.h.console.AddInput(c.typed);
    ParseInput(w.g);
    // An empty link line moves nowhere: Position falls back.
    EXPECT_EQ(w.g.Position, c.position) << c.typed;
  }
}

// No location file is needed, because X fires no row and nothing is loaded. The line stays in
// Parword, so NoWayPending stays set.
TEST(ParseInput, PromptShowsTheHeldItemAndTheMoves) {
  Harness h;
  Game& g = h.game();
  g.Position = "Start";
  g.Moves = 12;
  g.Holding = "NEWSPAPER";
  h.console.AddInput("x");
  ParseInput(g);
  EXPECT_EQ(h.console.Transcript(), "\nYou are holding :NEWSPAPER\n\nMoves: 12 NSEWUDHQ ?: x\n");
  EXPECT_EQ(g.Parword, "X" + kBlanks);
  EXPECT_EQ(g.Oldposition, "Start");
  EXPECT_TRUE(g.NoWayPending);
}

TEST(ParseInput, ShowHoldingWritesTheItemAndWaitsForAKey) {
  struct Case {
    const char* holding;
    const char* shown;
  } cases[] = {{"", "\nMoves: 0 NSEWUDHQ ?: i\n\n"},
               {"LAMP", "\nYou are holding :LAMP\n\nMoves: 0 NSEWUDHQ ?: i\nLAMP\n"}};
  for (const auto& c : cases) {
    Harness h;
    Game& g = h.game();
    g.Position = "Start";
    g.Holding = c.holding;
    h.console.AddInputs({"i", "k"});
    ParseInput(g);
    EXPECT_EQ(h.console.Transcript(), c.shown);
    EXPECT_EQ(h.console.pending_input(), 0u);  // the key was read
    EXPECT_EQ(g.LastKey, 'k');
    EXPECT_FALSE(g.NoWayPending);
  }
}

// Twice on one line switches once and leaves it on; on two separate lines it switches twice and
// ends off.
TEST(ParseInput, DebugSwitchesOncePerLine) {
  struct Case {
    std::vector<std::string> script;
    bool on;
  } cases[] = {
      {{"debug debug", "k"}, true},
      {{"debug", "k", "k", "debug", "k"}, false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start"));
    Play(h, c.script);
    EXPECT_EQ(h.game().DebugOn, c.on) << c.script[0];
  }
}

TEST(ParseInput, TraceLinesWhileDebugOn) {
  Harness h;
  Game& g = h.game();
  // Both are set alike so that the quit finds the location already loaded; this world has no
  // Start.wpd to load.
  g.Position = g.LoadedPosition = "Start";
  g.DebugOn = true;
  h.console.AddInput("q");
  ParseInput(g);
  // Parword appears twice: empty before the prompt, then as normalised with its 21 blanks. The
  // lines after Done come from putting the item down, which happens even with empty hands.
  EXPECT_EQ(h.console.Transcript(),
            "ParseInput\n\nPosition:Start\nParword:\nMoves: 0 NSEWUDHQ ?: q\n"
            "Parword:Q                     \nDone:TRUE\nDropTheItem\n"
            "Q                     \nHolding: \nHoldingItem: FALSE\n");
}

// No row of the table takes Z alone. ParseInput tests for it after the table and only while
// DebugOn is set; otherwise it is an unknown command and earns one no-way message.
TEST(ParseInput, ZAloneShowsTheRecordOnlyWhileDebugOn) {
  Harness debug;
  debug.WritePosition("Start.wpd", Room("Start"));
  debug.game().DebugOn = true;
  Play(debug, {"k", "z", "k"});
  EXPECT_NE(debug.console.Transcript().find("Linenumbers do not appear in the File"),
            std::string::npos);
  EXPECT_TRUE(NoWayMessagesIn(debug.console.Transcript()).empty());

  Harness plain;
  plain.WritePosition("Start.wpd", Room("Start"));
  Play(plain, {"z", "k"});
  EXPECT_EQ(plain.console.Transcript().find("Linenumbers"), std::string::npos);
  EXPECT_EQ(NoWayMessagesIn(plain.console.Transcript()).size(), 1u);
}

TEST(ParseInput, QuitPutsTheCarriedItemDownInTheLocationFile) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {}, "KEYS"));
  Game& g = h.game();
  // Holding, Item and HoldingItem describe one carried item and have to agree, so the test sets
  // all three.
  g.Holding = g.Item = "LAMP";
  g.HoldingItem = true;
  Play(h, {"q"});
  EXPECT_TRUE(g.QuitGame);
  EXPECT_EQ(h.Lines("Start.wpd")[11], "KEYS LAMP");
  EXPECT_TRUE(g.Holding.empty());
}

TEST(ParseInput, QuitEndsAWholeRunInOrder) {
  Harness h;
  h.WriteConfig("Start");
  h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "KEYS"));
  h.WritePosition("Cellar.wpd", Room("Cellar"));
  h.console.AddInputs({"take keys", "n", "q"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.Lines("Start.wpd")[11], "");
  // The leading blank is the separator put before a dropped item, here after an empty line.
  EXPECT_EQ(h.Lines("Cellar.wpd")[11], " KEYS");
  // The second line of the configuration is the location where the next run starts.
  EXPECT_EQ(h.Lines("VelCFG.wpd")[1], "Cellar");
  EXPECT_EQ(h.runner.runs, std::vector<std::string>{"Exit win"});
  EXPECT_EQ(h.console.pending_input(), 0u);
}

// A line that names a new location without loading it (DAMN, PRAY) must not
// write this location's lines into that location's file.
TEST(ParseInput, TakeDropAndQuitWorkOnTheFileOfTheLocationTheyChange) {
  // Rows run in table order: in "q damn" row 19 names Hell before row 21 quits, so the lamp is put
  // down in Hell. In "q pray" the quit comes first, but the item is put down only after the whole
  // table has run, so the prayer's answer still decides the place.
  struct Case {
    const char* typed;
    std::vector<std::string> answers;
    const char* holding;      // before the line
    const char* start_items;  // line 12 of Start.wpd afterwards
    const char* hell_items;   // line 12 of Hell.wpd afterwards
    const char* position;
  } cases[] = {
      {"q damn", {}, "LAMP", "KEYS", "PITCHFORK LAMP", "Hell"},
      {"drop curse", {}, "LAMP", "KEYS", "PITCHFORK LAMP", "Hell"},
      {"take pitchfork damn", {}, "", "KEYS", "", "Hell"},
      {"q pray", {"satan"}, "LAMP", "KEYS", "PITCHFORK LAMP", "HELL"},
      // Heaven has no file: the item goes where the failed move falls back.
      {"q pray", {"jesus"}, "LAMP", "KEYS LAMP", "PITCHFORK", "Start"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {}, "KEYS", {"The start."}));
    h.WritePosition("Hell.wpd", Room("Hell", {}, "PITCHFORK", {"Hot here."}));
    Game& g = h.game();
    g.Position = "Start";
    GetRoom(g, "Start");
    g.Holding = g.Item = c.holding;
    g.HoldingItem = !g.Holding.empty();
    h.console.AddInput(c.typed);
    h.console.AddInputs(c.answers);
    h.console.AddInput("k");
    try {
      ParseInput(g);
    } catch (const InputStopped&) {
    }
    EXPECT_EQ(h.Lines("Start.wpd")[11], c.start_items) << c.typed;
    // The description must survive as well; it would change if the lines of one location were
    // written into the other's file.
    EXPECT_EQ(h.Lines("Start.wpd")[1], "The start.") << c.typed;
    EXPECT_EQ(h.Lines("Hell.wpd")[11], c.hell_items) << c.typed;
    EXPECT_EQ(h.Lines("Hell.wpd")[1], "Hot here.") << c.typed;
    EXPECT_EQ(g.Position, c.position) << c.typed;
    EXPECT_FALSE(h.Exists("HEAVEN.wpd"));
  }
}

// The configuration names where the next run starts: never a place that the
// quitting line's move could not reach.
TEST(ParseInput, QuitStoresOnlyAPositionThatLoads) {
  struct Case {
    const char* typed;
    const char* answer;  // to the prayer
    bool hell_exists;
    const char* stored;
  } cases[] = {
      {"q", "", true, "Start"},
      {"q damn", "", true, "Hell"},        // a move on the quitting line still counts
      {"q damn", "", false, "Start"},      // but not one to a place with no file
      {"q pray", "jesus", true, "Start"},  // no Heaven here
  };
  for (const auto& c : cases) {
    Harness h;
    h.WriteConfig("Start");
    h.WritePosition("Start.wpd", Room("Start"));
    // Without this file the load at the quit fails and Position goes back to Start before the
    // configuration is written.
    if (c.hell_exists) h.WritePosition("Hell.wpd", Room("Hell"));
    h.console.AddInputs({c.typed, c.answer});
    EXPECT_EQ(h.Run(), 0) << c.typed;
    EXPECT_EQ(h.Lines("VelCFG.wpd")[1], c.stored) << c.typed << " " << c.hell_exists;
  }
}

}  // namespace
}  // namespace vellumark
