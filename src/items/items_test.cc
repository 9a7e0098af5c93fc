#include "items/items.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "host/run_end.h"
#include "location/room.h"
#include "support/harness.h"
#include "support/memory_disk_double.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

void Hold(Game& g, const char* item) {
  g.Holding = g.Item = item;
  g.HoldingItem = true;
}

TEST(FirstWord, IsWhatStandsBeforeTheFirstBlank) {
  struct Case {
    const char* text;
    const char* word;
  } cases[] = {
      {"LAMP KEYS", "LAMP"}, {"LAMP ", "LAMP"}, {" LAMP", ""}, {"", ""}, {"LAMP", "LAMP"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstWord(c.text), c.word) << c.text;
}

TEST(TakeAndDrop, ChangeLineTwelveOfTheLocationFile) {
  struct Case {
    const char* items;  // line 12 before
    const char* held;   // nullptr: nothing held
    const char* typed;
    const char* saved;    // line 12 of the file afterwards
    const char* holding;  // Holding afterwards
    bool holding_item;
    bool refused;  // "You can't take that." shown
  } cases[] = {
      {"lamp keys food water", nullptr, "take lamp", " KEYS FOOD WATER", "LAMP", true, false},
      {"LAMP KEYS FOOD WATER", nullptr, "TAKE KEY", "LAMP S FOOD WATER", "KEY", true, false},
      {"LAMP KEYS FOOD WATER", nullptr, "TAKE FOOD", "LAMP KEYS  WATER", "FOOD", true, false},
      // A take that finds nothing writes nothing.
      {"lamp keys", nullptr, "TAKE SWORD", "lamp keys", "", false, true},
      {"LAMP", nullptr, "TAKE THE LAMP", "LAMP", "", false, true},
      {"KEYS FOOD WATER", "LAMP", "TAKE FOOD", "KEYS  WATER LAMP", "FOOD", true, false},
      // "Already lies here" goes by whole words: KEY is not KEYS.
      {"LAMP KEYS", "KEY", "DROP", "LAMP KEYS KEY", "", false, false},
      {"LAMP KEY", "KEY", "DROP", "LAMP KEY", "KEY", true, false},
      // Before a take the held item is put down, whatever lies there.
      {"LAMP KEYS", "KEY", "TAKE LAMP", " KEYS KEY", "LAMP", true, false},
      {"LAMP KEY", "KEY", "TAKE LAMP", " KEY KEY", "LAMP", true, false},
      // TAKE alone names no item: nothing is taken or put down, no file written.
      {"lamp", nullptr, "TAKE", "lamp", "", false, true},
      {"lamp", nullptr, "TAKE  LAMP", "lamp", "", false, true},
      {"", nullptr, "TAKE", "", "", false, true},
      {"lamp", "KEY", "take", "lamp", "KEY", true, true},
      // DROP takes no word: it drops whatever is held.
      {"lamp", "SWORD", "drop lamp", "LAMP SWORD", "", false, false},
      {"", "SWORD", "DROP", " SWORD", "", false, false},
      {"lamp", nullptr, "DROP", "lamp", "", false, false},
  };
  for (const auto& c : cases) {
    Harness h;
    const auto room = Room("Start", {"Cellar"}, c.items, {"The start."});
    h.WritePosition("Start.wpd", room);
    Game& g = h.game();
    if (c.held != nullptr) Hold(g, c.held);
    h.PlayTurns("Start", {c.typed, "k"});
    const auto lines = h.Lines("Start.wpd");
    ASSERT_EQ(lines.size(), 12u) << c.typed;
    EXPECT_EQ(lines[11], c.saved) << c.items << " / " << c.typed;
    for (int n = 0; n < 11; ++n) EXPECT_EQ(lines[n], room[n]) << c.typed;
    EXPECT_EQ(g.Holding, c.holding) << c.items << " / " << c.typed;
    EXPECT_EQ(g.HoldingItem, c.holding_item) << c.items << " / " << c.typed;
    const bool refused =
        h.console.Transcript().find("\nYou can't take that.\n") != std::string::npos;
    EXPECT_EQ(refused, c.refused) << c.items << " / " << c.typed;
  }
}

// A typed name matches the characters line 12 shows, whichever text form the
// file is in and in either case beyond a to z; the item held is the word as
// the file has it, and a drop writes it in the form of the file it goes to.
TEST(TakeAndDrop, NamesMatchAsTheyAreShownInEitherTextForm) {
  const std::string cp437_cafe = "CAF\x90";  // CAFÉ in code page 437
  struct Case {
    const char* description;  // of the start; its form is the file's form
    std::string items;
    const char* typed;
    std::string holding;  // afterwards, as bytes
    std::string saved;    // line 12 of the start afterwards
  } cases[] = {
      {"Code page 437: caf\x82.", cp437_cafe + " LAMP", "take CAFÉ", cp437_cafe, " LAMP"},
      {"Code page 437: caf\x82.", cp437_cafe + " LAMP", "take café", cp437_cafe, " LAMP"},
      {"Code page 437: caf\x82.", "LAMP", "take lamp", "LAMP", ""},
      {"UTF-8: café.", "CAFÉ LAMP", "take café", "CAFÉ", " LAMP"},
      {"UTF-8: café.", "ΚΛΕΙΔΙ КЛЮЧ", "take ключ", "КЛЮЧ", "ΚΛΕΙΔΙ "},
      {"UTF-8: café.", "ΚΛΕΙΔΙ КЛЮЧ", "take κλειδι", "ΚΛΕΙΔΙ", " КЛЮЧ"},
      {"UTF-8: café.", "STRASSE", "take straße", "", "STRASSE"},  // ß stays ß
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {}, c.items, {c.description}));
    h.PlayTurns("Start", {c.typed, "k"});
    EXPECT_EQ(h.game().Holding, c.holding);
    EXPECT_EQ(h.Lines("Start.wpd")[11], c.saved);
  }
  // Carried from a code page 437 file into a UTF-8 one and back.
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {"Hall"}, cp437_cafe, {"Caf\x82."}));
  h.WritePosition("Hall.wpd", Room("Hall", {"", "Start"}, "LAMP", {"Noël."}));
  h.PlayTurns("Start", {"take café", "n", "drop", "take café", "s", "drop"});
  EXPECT_EQ(h.Lines("Hall.wpd")[11], "LAMP ");
  EXPECT_EQ(h.Lines("Start.wpd")[11], " " + cp437_cafe);
  EXPECT_EQ(h.game().Holding, "");
  Harness there;
  there.WritePosition("Start.wpd", Room("Start", {"Hall"}, cp437_cafe, {"Caf\x82."}));
  there.WritePosition("Hall.wpd", Room("Hall", {"", "Start"}, "LAMP", {"Noël."}));
  there.PlayTurns("Start", {"take café", "n", "drop"});
  EXPECT_EQ(there.Lines("Hall.wpd")[11], "LAMP CAFÉ");
}

// A TAKE that names no item leaves every file as it was, also at the end of
// the run, which has nothing to put down for it.
TEST(TakeAndDrop, AnEmptyTakeChangesNoFile) {
  Harness h;
  h.WriteConfig("Start");
  h.WriteFile("VelLOG.wpd", "");
  const std::string start =
      "Start\r\nThe start.\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nlamp keys\r\n";
  h.WriteFile("Start.wpd", start);
  h.console.AddInputs({"take", "k", "take  lamp", "k", "q"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.ReadFile("Start.wpd"), start);
  EXPECT_EQ(testing::Occurrences(h.console.Transcript(), "You are holding"), 0);
}

// A rewrite changes line 12 and nothing else: the author's editor and a
// version-control diff see one changed line, whatever the file's line ends.
TEST(TakeAndDrop, RewriteKeepsTheFilesLineEnds) {
  const std::vector<std::string> lines = {"Start", "The start.", "", "", "", "Cellar",
                                          "",      "",           "", "", "", "LAMP KEYS"};
  auto file = [&](std::string_view end, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < 11; ++i) text += lines[i] + std::string(end);
    return text + std::string(last) + std::string(end);
  };
  struct Case {
    const char* what;
    std::string before;
    const char* typed;
    std::string after;
  } cases[] = {
      {"LF only", file("\n", "LAMP KEYS"), "take lamp", file("\n", " KEYS")},
      {"CR LF", file("\r\n", "LAMP KEYS"), "take lamp", file("\r\n", " KEYS")},
      {"CR only", file("\r", "LAMP KEYS"), "take lamp", file("\r", " KEYS")},
      {"LF only, a take that fails", file("\n", "LAMP KEYS"), "take sword",
       file("\n", "LAMP KEYS")},
      {"LF only, a drop", file("\n", "LAMP KEYS"), "drop", file("\n", "LAMP KEYS SWORD")},
      // A file that holds a CR is read by the CR rules: the LF inside line 2
      // is part of that line, and stays.
      {"mixed",
       "Start\r\nThe start.\nStill line 2\r\n\r\n\r\n\r\nCellar\r\n\r\n\r\n\r\n\r\n\r\nLAMP\r\n",
       "take lamp",
       "Start\r\nThe start.\nStill line 2\r\n\r\n\r\n\r\nCellar\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
      // Only line 12 changes: a missing last line end stays missing, lines
      // beyond the twelfth stay.
      {"LF, no last line end",
       file("\n", "LAMP KEYS").substr(0, file("\n", "LAMP KEYS").size() - 1), "take lamp",
       file("\n", " KEYS").substr(0, file("\n", " KEYS").size() - 1)},
      {"LF, a thirteenth line", file("\n", "LAMP KEYS") + "extra\n", "take lamp",
       file("\n", " KEYS") + "extra\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("Start.wpd", c.before);
    Game& g = h.game();
    if (std::string_view(c.typed) == "drop") Hold(g, "SWORD");
    h.PlayTurns("Start", {c.typed, "k"});
    EXPECT_EQ(h.ReadFile("Start.wpd"), c.after) << c.what;
  }
}

// A rewrite keeps every other line byte for byte, however long; the record
// holds its first 100 characters whole, whatever their bytes.
TEST(TakeAndDrop, RewriteKeepsLongLinesWhole) {
  auto utf8 = [](std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) AppendUtf8(out, ch);
    return out;
  };
  const struct {
    const char* what;
    std::string line2;
    std::string kept;
  } cases[] = {
      {"61 characters of UTF-8", utf8(U"a" + std::u32string(60, U'é')),
       utf8(U"a" + std::u32string(60, U'é'))},
      {"100 four-byte characters", utf8(std::u32string(100, U'😀')),
       utf8(std::u32string(100, U'😀'))},
      {"120 characters of UTF-8", utf8(std::u32string(120, U'é')), utf8(std::u32string(100, U'é'))},
      {"120 bytes of code page 437", std::string(120, '\x82'), std::string(100, '\x82')},
  };
  for (const auto& c : cases) {
    auto file = [&](std::string_view line2, std::string_view items) {
      return "Start\r\n" + std::string(line2) + "\r\n\r\n\r\n\r\nCellar\r\n\r\n\r\n\r\n\r\n\r\n" +
             std::string(items) + "\r\n";
    };
    Harness h;
    h.WriteFile("Start.wpd", file(c.line2, "LAMP"));
    h.PlayTurns("Start", {"take lamp", "k"});
    EXPECT_EQ(h.ReadFile("Start.wpd"), file(c.line2, "")) << c.what;
    EXPECT_EQ(h.game().Line(2).view(), c.kept) << c.what;
  }
}

TEST(TakeAndDrop, ANewFileGetsCrLfWhateverTheCurrentRoomUses) {
  Harness h;
  h.WriteFile("Start.wpd", "Start\nThe start.\n\n\n\nCellar\n\n\n\n\n\nLAMP\n");
  Game& g = h.game();
  g.Position = "Start";
  GetRoom(g, g.Position);
  g.FileName = "Other.wpd";
  MakeAddFile(g);
  EXPECT_EQ(h.ReadFile("Other.wpd"),
            "Start\r\nThe start.\r\n\r\n\r\n\r\nCellar\r\n\r\n\r\n\r\n\r\n\r\nLAMP\r\n");
}

// An item that would not fit whole into line 12 is never cut: the blanks
// that takes leave are closed up, and if it still does not fit it stays in
// the hand.
TEST(TakeAndDrop, ANearlyFullLineTwelveNeverCutsTheItem) {
  const std::string gappy = "SWORD" + std::string(85, ' ') + "SHIELD";     // 96 characters
  const std::string gappy100 = "SWORD" + std::string(89, ' ') + "SHIELD";  // 100
  std::string packed;
  for (int i = 0; i < 16; ++i) packed += "SWORD ";
  packed += "AXE";  // 99 characters, single blanks
  struct Case {
    std::string items;
    const char* typed;
    std::string saved;
    const char* holding;
  } cases[] = {
      {"SWORD SHIELD", "drop", "SWORD SHIELD LAMP", ""},
      {gappy, "drop", "SWORD SHIELD LAMP", ""},
      {gappy100, "drop", "SWORD SHIELD LAMP", ""},
      {packed, "drop", packed, "LAMP"},
      {packed, "take sword", packed, "LAMP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items + " / " + c.typed);
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {}, c.items));
    Game& g = h.game();
    Hold(g, "LAMP");
    h.PlayTurns("Start", {c.typed, "k"});
    EXPECT_EQ(h.Lines("Start.wpd")[11], c.saved);
    EXPECT_EQ(g.Holding, c.holding);
    const bool refused =
        h.console.Transcript().find("There is no room here for LAMP.\n") != std::string::npos;
    EXPECT_EQ(refused, *c.holding != 0);
    EXPECT_EQ(h.console.Transcript().find("You can't take that."), std::string::npos);
  }
}

// Another game or an editor changes the file while this game waits at its
// prompt: TAKE and DROP change that file as it is then, not as it was loaded.
TEST(TakeAndDrop, ChangeTheFileAsItIsWhenTheCommandIsTyped) {
  struct Case {
    const char* meanwhile;  // line 12 written by someone else after the load
    const char* held;
    const char* typed;
    const char* saved;
    const char* holding;
    bool refused;
  } cases[] = {
      {"KEY SWORD", nullptr, "take key", " SWORD", "KEY", false},
      {"SWORD", nullptr, "take key", "SWORD", "", true},  // taken by the other game
      {"KEY SWORD", "LAMP", "drop", "KEY SWORD LAMP", "", false},
      {"KEY SWORD", "LAMP", "take key", " SWORD LAMP", "KEY", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.meanwhile) + " / " + c.typed);
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "KEY", {"As loaded."}));
    Game& g = h.game();
    if (c.held != nullptr) Hold(g, c.held);
    const auto edited = Room("Start", {"Attic"}, c.meanwhile, {"As an editor saved it."});
    bool typed = false;
    h.console.when_exhausted = [&]() -> std::optional<std::string> {
      if (typed) return std::nullopt;
      typed = true;
      h.WritePosition("Start.wpd", edited);
      return std::string(c.typed);
    };
    h.PlayTurns("Start", {});
    auto expected = edited;
    expected[11] = c.saved;
    EXPECT_EQ(h.Lines("Start.wpd"), expected);
    EXPECT_EQ(g.Holding, c.holding);
    const bool refused =
        h.console.Transcript().find("\nYou can't take that.\n") != std::string::npos;
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(TakeAndDrop, ACarriedItemCanBeTakenBackWhereItWasDropped) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "LAMP"));
  h.WritePosition("Cellar.wpd", Room("Cellar", {"", "Start"}, "KEYS"));
  h.PlayTurns("Start", {"take lamp", "n", "drop", "take keys", "s", "i", "k"});
  EXPECT_EQ(h.Lines("Start.wpd")[11], "");
  EXPECT_EQ(h.Lines("Cellar.wpd")[11], " LAMP");
  EXPECT_EQ(h.game().Holding, "KEYS");
  EXPECT_NE(h.console.Transcript().find("You are holding :KEYS"), std::string::npos);
}

TEST(TakeAndDrop, ANoMoveAfterTakeOrDropShowsNoMessage) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {}, "LAMP"));
  h.PlayTurns("Start", {"take lamp", "drop"});
  EXPECT_EQ(h.console.Transcript().find("             "), std::string::npos);
}

std::string JoinedCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The 12th of the CR LF lines of `text`.
std::string LineTwelve(const std::string& text) {
  std::size_t at = 0;
  for (int n = 1; n < 12 && at != std::string::npos; ++n) {
    at = text.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  if (at == std::string::npos) return "<fewer than 12 lines>";
  return text.substr(at, text.find("\r\n", at) - at);
}

// A put-down whose file cannot be written (a full disk, no right to write)
// keeps the item in the hand, says so, and the run goes on; at the end of the
// run an item that fits in no file is told on standard error (exit code 4).
TEST(TakeAndDrop, AFileThatCannotBeWrittenKeepsTheItemInTheHand) {
  const std::string kFail = "<writes fail>";
  const std::string kMend = "<writes work>";
  const struct {
    const char* what;
    std::vector<std::string> steps;  // after "take lamp" and "n"
    int exit_code;
    const char* start;  // line 12 afterwards
    const char* cellar;
    const char* said;    // shown in play
    const char* report;  // on standard error
  } cases[] = {
      {"DROP, then DROP once writes work",
       {kFail, "drop", "k", "i", "k", kMend, "drop"},
       0,
       " KEYS",
       " LAMP",
       "You still hold LAMP: Cellar.wpd could not be written.",
       ""},
      {"TAKE while holding, then the end",
       {kFail, "s", "take keys", "k"},
       4,
       " KEYS",
       "",
       "You still hold LAMP: Start.wpd could not be written.",
       "LAMP could not be saved anywhere; you stood at Start."},
      {"Q",
       {kFail, "q"},
       4,
       " KEYS",
       "",
       "",
       "LAMP could not be saved anywhere; you stood at Cellar."},
      {"the end of input",
       {kFail},
       4,
       " KEYS",
       "",
       "",
       "LAMP could not be saved anywhere; you stood at Cellar."},
      {"the end of input once writes work again",
       {kFail, "drop", "k", kMend},
       0,
       " KEYS",
       " LAMP",
       "You still hold LAMP: Cellar.wpd could not be written.",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedConsole console;
    FixedClock clock;
    RecordingSpeaker speaker;
    RecordingProgramRunner runner;
    MemoryDiskDouble disk;
    Platform platform{console, speaker, clock, disk, runner, {}};
    disk.Put("VelCFG.wpd", "1\r\nStart\r\n0\r\nW\r\nL\r\n");
    disk.Put("Start.wpd", JoinedCrLf(Room("Start", {"Cellar"}, "LAMP KEYS")));
    disk.Put("Cellar.wpd", JoinedCrLf(Room("Cellar", {"", "Start"}, "")));
    console.AddInputs({"take lamp", "n"});
    std::deque<std::string> steps(c.steps.begin(), c.steps.end());
    console.when_exhausted = [&]() -> std::optional<std::string> {
      for (; !steps.empty() && (steps.front() == kFail || steps.front() == kMend);
           steps.pop_front()) {
        disk.fail_writes = steps.front() == kFail;
      }
      if (steps.empty()) return std::nullopt;
      std::string line = steps.front();
      steps.pop_front();
      return line;
    };
    EXPECT_EQ(testing::RunWholeGame(platform), c.exit_code) << console.Transcript();
    EXPECT_EQ(LineTwelve(*disk.Get("Start.wpd")), c.start);
    EXPECT_EQ(LineTwelve(*disk.Get("Cellar.wpd")), c.cellar);
    EXPECT_NE(console.Transcript().find(c.said), std::string::npos) << console.Transcript();
    EXPECT_EQ(console.failure_report, c.report);
  }
}

TEST(TakeItem, TraceLinesWhileDebugOn) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {}, "LAMP"));
  Game& g = h.game();
  g.Position = "Start";
  GetRoom(g, "Start");
  g.DebugOn = true;
  g.Parword = "TAKE LAMP ";
  TakeItem(g);
  EXPECT_EQ(h.console.Transcript(),
            "TakeItem\nTAKE LAMP \nHolding: \nHoldingItem: FALSE\nTakeItem\n\n"
            "TakeTheItem\nLAMP\nHolding: \nHoldingItem: FALSE\nItem: TAKE LAMP \nLine12: LAMP\n"
            "MakeAddFile\nItem: LAMP\n###LAMP###\nLine12: LAMP\nItem Position on Line12 :1\n"
            "###LAMP###\nTakeit:TRUE\nSliceEm\nMakeAddFile\n\n");
}

TEST(LookatItem, ShowsTheItemsAndMovesToTheLookTargetNextTurn) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start ?Cellar", {}, "Lamp keys", {"The start."}));
  h.WritePosition("Cellar.wpd", Room("Cellar", {}, "", {"Damp."}));
  h.PlayTurns("Start", {"look", "k"});
  const std::string text = h.console.Transcript();
  EXPECT_NE(text.find("look\n\n\nLamp keys\n"), std::string::npos);  // as stored
  EXPECT_NE(text.find("Damp."), std::string::npos);
  EXPECT_EQ(h.game().Position, "CELLAR  ");
  EXPECT_EQ(h.Lines("Start.wpd")[11], "Lamp keys");  // LOOK writes nothing
}

TEST(LookatItem, WithoutAQuestionMarkTheTargetIsTheStartOfLineOne) {
  Harness h;
  h.WritePosition("Fronhall.wpd", Room("Fronhall READ*Bible", {}, "LAMP", {"The hall."}));
  Game& g = h.game();
  h.PlayTurns("Fronhall", {"look", "k"});
  EXPECT_EQ(g.Position, "FRONHALL");
  std::string text = h.console.Transcript();
  int shown = 0;
  for (std::size_t at = text.find("The hall."); at != std::string::npos;
       at = text.find("The hall.", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 2);
}

TEST(LookatItem, ATargetWithoutAFileLeavesThePlayerSilently) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start ?Nowhere", {}, "LAMP"));
  h.PlayTurns("Start", {"look", "k"});
  EXPECT_EQ(h.game().Position, "Start");
  EXPECT_EQ(h.console.Transcript().find("             "), std::string::npos);
}

TEST(LookatItem, NothingToSeeWithAnEmptyLineTwelve) {
  struct Case {
    const char* items;
    bool nothing;
  } cases[] = {{"", true}, {"   ", false}};
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {}, c.items));
    h.PlayTurns("Start", {"look", "k"});
    const std::string text = h.console.Transcript();
    EXPECT_EQ(text.find("You don't see anything interesting.") != std::string::npos, c.nothing)
        << '"' << c.items << '"';
    EXPECT_EQ(h.console.pending_input(), 0u);
  }
}

}  // namespace
}  // namespace vellumark
