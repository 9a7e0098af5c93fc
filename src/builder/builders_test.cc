/*
 * Runs the room builders and their preview directly on a Game, without the play loop, and checks
 * the screen text, the files and the Game fields left behind. A test puts the player in a room
 * with its record loaded, queues the answers, then makes one call that reads them in order, so the
 * whole script must be in place before that call. A dialogue that asks for more than was queued
 * ends in InputStopped, which is how a refused or unfinished pass is brought to a stop. The cases
 * about a file appearing in the middle of a dialogue use a hand-built platform whose disk changes
 * as the folder is locked.
 */
#include "builder/builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "builder/make_five.h"
#include "host/memory_disk.h"
#include "host/run_end.h"
#include "location/room.h"
#include "support/builder_world.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::AtticPass;
using testing::Harness;
using testing::kAtticFile;
using testing::kCellar;
using testing::kHall;
using testing::Room;
using testing::StandAt;

// Serves both as the room a book page is written from and as filler for files about to be
// replaced. It has items, links and a READ target of its own, so a page made from it shows which
// lines are carried over and which are dropped.
const std::vector<std::string> kLibrary =
    Room("Library READ*Shelf", {"Hall", "", "Study", "", "", ""}, "BOOK CANDLE",
         {"Books to the ceiling."});

// The start of `text`, as long as `like`, for comparing beginnings.
std::string Head(const std::string& text, const std::string& like) {
  // substr stops at the end of the text, so output that is too short comes back whole and fails
  // the comparison instead of throwing.
  return text.substr(0, like.size());
}

TEST(ShowRoom, ClearsTheScreenAndPreviewsTheRecordAndItsFile) {
  Harness h;
  Game& g = StandAt(h, "Hall", kHall);
  g.FileName = "Annex";
  // With tracing on, ShowRoom writes its own name after clearing the screen. That is why the
  // transcript starts with that word although the first event is the clear.
  g.DebugOn = true;
  ShowRoom(g);
  EXPECT_EQ(h.console.events().front().kind, ScriptedConsole::Event::kClear);
  EXPECT_EQ(h.console.Transcript(),
            "ShowRoom\nHall @Start\n\nA long hall.\n\n\n\n\nKitchen\nStart\n\n\n\nCellar\nLAMP\n\n"
            "To be saved as : Annex.wpd\n\n");
}

TEST(BuildRoom, AConfirmedPassWritesTheTwelveTypedLines) {
  Harness h;
  Game& g = StandAt(h, "Hall", kHall);
  // Set beforehand so that the check after the call proves the builder cleared it.
  g.NoWayPending = true;
  // A full pass is thirteen answers: the full name, the file name, four descriptions, six links
  // and the items. The answer to the final question is queued apart from them.
  h.console.AddInputs(AtticPass());
  h.console.AddInput("y");

  BuildRoom(g);

  // The first empty line is the empty Memo, which opens the pass. Answers to the links stay on the
  // prompt's line, the others start a new one. Attic.wpd does not exist yet, so no line about
  // replacing stands before the question.
  EXPECT_EQ(h.console.Transcript(),
            "\n"
            "Full Name of New Position\n"
            "Attic {DARK}\n"
            "FILE this position as... (1-8 Characters, no extension:)Attic\n"
            "This will be saved as Attic.wpd for ease of editing in any text editor\n"
            "Describe (1 of 4)\nLow beams.\n"
            "Describe (2 of 4)\nA round window.\n"
            "Describe (3 of 4)\n\n"
            "Describe (4 of 4)\nDust everywhere.\n"
            "North to..Roof\n"
            "South to..\n"
            "East to..\n"
            "West to..\n"
            "Up to..\n"
            "Down to..Hall\n"
            "Any items in Room? (Rarely)... seperate by spaces :\n"
            "TRUNK\n"
            "Attic {DARK}\n\n"
            "Low beams.\nA round window.\n\nDust everywhere.\n\n"
            "Roof\n\n\n\n\nHall\nTRUNK\n\n"
            "To be saved as : Attic.wpd\n\n"
            "Is Room OK ?\n"
            "y\n");
  EXPECT_EQ(h.Lines("Attic.wpd"), kAtticFile);
  EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
  EXPECT_EQ(g.Position, "Hall");
  EXPECT_FALSE(g.NoWayPending);
  EXPECT_EQ(g.LastKey, 'y');
}

TEST(BuildRoom, OnlyYOrTConfirmsAndNothingIsWrittenBeforeIt) {
  // The first character alone decides, and it is what LastKey keeps: "yes" counts as y, while " y"
  // counts as a blank and refuses. An empty answer leaves a carriage return.
  struct Case {
    const char* answer;
    bool saves;
    char key;
  } cases[] = {
      {"y", true, 'y'},   {"Y", true, 'Y'},    {"t", true, 't'},   {"T", true, 'T'},
      {"yes", true, 'y'}, {"true", true, 't'}, {"n", false, 'n'},  {"N", false, 'N'},
      {"", false, '\r'},  {" y", false, ' '},  {"ok", false, 'o'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Harness h;
    Game& g = StandAt(h, "Hall", kHall);
    h.console.AddInputs(AtticPass());
    h.console.AddInput(c.answer);
    if (c.saves) {
      BuildRoom(g);
      EXPECT_EQ(h.Lines("Attic.wpd"), kAtticFile);
    } else {
      // The dialogue starts again; input ends at its first question.
      EXPECT_THROW(BuildRoom(g), InputStopped);
      const std::string out = h.console.Transcript();
      // After the echoed answer comes one empty line, the empty Memo of the new pass, and then its
      // first question, where the queued input has run out.
      const std::string restart =
          "Is Room OK ?\n" + std::string(c.answer) + "\n\nFull Name of New Position\n";
      // Guards the subtraction below: with a shorter transcript the unsigned difference would wrap
      // and substr would throw.
      ASSERT_GE(out.size(), restart.size());
      EXPECT_EQ(out.substr(out.size() - restart.size()), restart);
      EXPECT_EQ(h.Files(), std::vector<std::string>{"Hall.wpd"});
    }
    // Checked on both paths, so the key of a refusal must also survive the exception that ends the
    // second pass.
    EXPECT_EQ(g.LastKey, c.key);
  }
}

TEST(BuildRoom, ARefusedPassAsksEverythingAgainAndOnlyTheConfirmedOneIsSaved) {
  Harness h;
  Game& g = StandAt(h, "Hall", kHall);
  // A visible memo marks where each pass begins, since BuildRoom writes it before the first
  // question.
  g.Memo = "This is Just like + Position draft";
  h.console.AddInputs({"Loft", "Loft", "Bare.", "", "", "", "", "", "", "", "", "", ""});
  h.console.AddInput("n");
  h.console.AddInputs(AtticPass());
  h.console.AddInput("y");

  BuildRoom(g);

  // Each of the twelve lines is assigned anew in the second pass, so "Bare." from the refused one
  // must not show up here.
  EXPECT_EQ(h.Lines("Attic.wpd"), kAtticFile);
  EXPECT_FALSE(h.Exists("Loft.wpd"));
  EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
  const std::string out = h.console.Transcript();
  const std::string memo = "This is Just like + Position draft\nFull Name of New Position\n";
  EXPECT_EQ(Head(out, memo), memo);
  EXPECT_NE(out.find("Is Room OK ?\nn\nThis is Just like + Position draft\nFull Name of New "
                     "Position\n"),
            std::string::npos);
}

// Before the question, a builder names every existing file that the answer
// would replace; ZJUSTLIKE, which asks nothing else, asks about that alone.
TEST(Builders, NameTheFilesTheAnswerWouldReplace) {
  // The text in `shown` begins with a line end and runs up to the question, so it also fixes what
  // stands directly before it; for a new name that is the preview's closing blank line. Names are
  // matched by their first 8 characters and in any case, yet reported as the disk spells them:
  // Fronhallway finds Fronhall.wpd, and cellar finds Cellar.wpd.
  struct Case {
    const char* what;
    void (*run)(Game&);
    std::vector<std::string> script;
    std::string shown;  // right before the question
    std::vector<std::string> replaced;
  } cases[] = {
      {"ZBUILD over 8 significant characters",
       BuildRoom,
       AtticPass("Fronhallway"),
       "\nThis replaces the file Fronhall.wpd\nIs Room OK ?\n",
       {"Fronhall.wpd"}},
      {"ZBUILD of a new name", BuildRoom, AtticPass("Attic"), "\n\nIs Room OK ?\n", {}},
      {"ZMAKEFIVE over a chain",
       MakeFive,
       {"The Tall Tower", "Tower", "Alpha", "Beta", "Gamma", "Delta"},
       "\nThis replaces the file Tower2.wpd\nThis replaces the file TOWER5.wpd\n"
       "Is Basic Room OK ?\n",
       {"Tower2.wpd", "TOWER5.wpd"}},
      {"ZWRITEBOOK over a room",
       WriteBook,
       {"cellar", "Chapter one.", "", "", "", "Page2"},
       "\nThis replaces the file Cellar.wpd\nIs Page OK ?\n",
       {"Cellar.wpd"}},
      {"ZJUSTLIKE onto a room",
       JustLike,
       {"memo", "Hall", "", "Cellar"},
       "Cellar\nThis will be saved as Cellar.wpd for ease of editing in any text editor\n"
       "Items are not copied: line 12 stays empty.\n"
       "This replaces the file Cellar.wpd\nReplace it ?\n",
       {"Cellar.wpd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WritePosition("Cellar.wpd", kCellar);
    h.WritePosition("Tower2.wpd", kLibrary);
    h.WritePosition("TOWER5.wpd", kLibrary);
    h.WritePosition("Fronhall.wpd", kLibrary);
    Game& g = StandAt(h, "Hall", kHall);
    h.console.AddInputs(c.script);
    // Refused first: nothing is written, and the dialogue asks again.
    h.console.AddInput("n");
    // Refusing in JustLike goes back to the file name alone, with the memo and the room kept. The
    // other builders start over and need their whole script again.
    h.console.AddInputs(c.run == JustLike ? std::vector<std::string>{"Cellar"} : c.script);
    // The two empty answers are the keys MakeFive waits for after the confirmation. The other
    // builders return before reading them.
    h.console.AddInputs({"y", "", ""});
    const auto before = h.ReadFile("Cellar.wpd");
    c.run(g);
    const std::string out = h.console.Transcript();
    const std::size_t question = out.find(c.shown);
    EXPECT_NE(question, std::string::npos) << out;
    for (const std::string& file : c.replaced) {
      // Twice, because the warning must come before the refused question and again before the
      // confirmed one.
      EXPECT_EQ(testing::Occurrences(out, "This replaces the file " + file + "\n"), 2) << file;
    }
    if (c.replaced.empty()) {
      EXPECT_EQ(out.find("This replaces"), std::string::npos);
    }
    // Confirmed the second time: the named file is replaced.
    if (c.replaced == std::vector<std::string>{"Cellar.wpd"}) {
      EXPECT_NE(h.ReadFile("Cellar.wpd"), before);
    }
  }
}

TEST(JustLike, CopiesARoomUnderANewNameAndGoesThere) {
  Harness h;
  h.WritePosition("Cellar.wpd", kCellar);
  Game& g = StandAt(h, "Hall", kHall);
  // In order: the memo, the room to copy, the key that leaves the viewer, and the new file name.
  h.console.AddInputs({"for the wine", "Cellar", "", "Cellar2"});

  JustLike(g);

  // Everything but the items, which stay in the room copied.
  std::vector<std::string> expected = kCellar;
  // The new name and a "$" go in front of the old first line, giving "Cellar2$Cellar {DARK}
  // READ*Note".
  expected[0] = "Cellar2$" + kCellar[0];
  expected[11] = "";
  EXPECT_EQ(h.Lines("Cellar2.wpd"), expected);
  EXPECT_EQ(h.Lines("Cellar.wpd"), kCellar);
  EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
  // The player ends up in the room that was copied, not in the copy.
  EXPECT_EQ(g.Position, "Cellar");
  EXPECT_EQ(g.Memo, "This is Just like + Position for the wine");

  const std::string out = h.console.Transcript();
  const std::string start = "Memo:for the wine\nRoom to Copy\n";
  EXPECT_EQ(Head(out, start), start);
  // The viewer shows the record about to be copied.
  EXPECT_NE(out.find("\n1 Cellar {DARK} READ*Note\n"), std::string::npos);
  EXPECT_NE(out.find("Press a key to continue...\n"
                     "Save As File Name(1-8 Characters, no extension):\n"
                     "Cellar2\n"
                     "This will be saved as Cellar2.wpd for ease of editing in any text editor\n"
                     "Items are not copied: line 12 stays empty.\n"),
            std::string::npos);
}

TEST(JustLike, AMissingRoomCopiesTheCurrentOneAndStaysThere) {
  Harness h;
  Game& g = StandAt(h, "Hall", kHall);
  // Position takes the typed name before the room is loaded, and JustLike itself restores it only
  // when input stops. Ending at Hall therefore depends on the failed load putting it back.
  h.console.AddInputs({"", "Nowhere", "", "Hall2"});

  JustLike(g);

  std::vector<std::string> expected = kHall;
  expected[0] = "Hall2$" + kHall[0];
  expected[11] = "";
  EXPECT_EQ(h.Lines("Hall2.wpd"), expected);
  EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
  EXPECT_EQ(g.Position, "Hall");
}

// No name to copy is no copy: one line, a key, and play goes on as before
// the command, the memo too.
TEST(JustLike, AnEmptyRoomNameGoesBackToPlayChangingNothing) {
  Harness h;
  Game& g = StandAt(h, "Hall", kHall);
  g.Memo = "the memo before";
  // The last answer is bait: it must still be pending afterwards, which shows that no file name
  // was asked for. The "k" is taken by the key wait and leaves no echo.
  h.console.AddInputs({"memo", "", "k", "Hall2"});
  JustLike(g);
  EXPECT_EQ(h.Files(), std::vector<std::string>{"Hall.wpd"});
  EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
  EXPECT_EQ(g.Position, "Hall");
  EXPECT_EQ(g.Memo, "the memo before");
  EXPECT_FALSE(g.NoWayPending);
  EXPECT_EQ(h.console.pending_input(), 1u);
  const std::string out = h.console.Transcript();
  EXPECT_EQ(out.substr(out.find("Room to Copy\n")),
            "Room to Copy\n\nNothing was copied. Press a key to continue...\n");
}

TEST(JustLike, EndOfInputBeforeTheNewNameWritesNothing) {
  Harness h;
  h.WritePosition("Cellar.wpd", kCellar);
  Game& g = StandAt(h, "Hall", kHall);
  // The empty answer leaves the viewer, so input runs out at the file name, after the room to copy
  // has already replaced the record in memory.
  h.console.AddInputs({"memo", "Cellar", ""});
  EXPECT_THROW(JustLike(g), InputStopped);
  EXPECT_EQ(h.Files(), (std::vector<std::string>{"Cellar.wpd", "Hall.wpd"}));
}

// The six answers of one page: its file name, four lines of text and the READ target. The
// confirmation is left to the caller.
std::vector<std::string> PagePass(const std::string& page, const std::string& next) {
  return {page, "Chapter one.", "It was dark.", "", "The end.", next};
}

// A folder in which another game saves `twin` just before this game gets the
// folder's lock, as a game that finished the same builder a moment earlier.
class TwinMakingDisk : public MemoryDisk {
 public:
  explicit TwinMakingDisk(std::string twin) : twin_(std::move(twin)) {}
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override {
    // The exchange empties the name as it hands it over, so the file is planted at the first lock
    // only. Planting it at a later lock would put the other game's text back over a confirmed
    // save.
    if (!twin_.empty()) Put(std::exchange(twin_, ""), "the other game's room\r\n");
    return MemoryDisk::Lock(wait);
  }

 private:
  std::string twin_;
};

// Saving a new file looks, under the lock, for a file of the same name in
// any case: the player is told of the one another game made meanwhile, and
// never makes its twin. Confirming replaces that one file; refusing asks
// the whole dialogue again and writes nothing.
TEST(Builders, AFileOfTheSameNameMadeMeanwhileIsNeverTwinned) {
  // The twin is absent when the script runs, so the first preview carries no warning. It turns up
  // as the save takes the lock, and the question is then put again with the warning. KITCH3.wpd
  // matches the third of the five names MakeFive derives from Kitch.
  struct Case {
    const char* what;
    void (*run)(Game&);
    std::vector<std::string> script;  // up to the first question
    const char* question;
    const char* twin;
    std::vector<std::string> second_answer;
    bool replaced;
  } cases[] = {
      {"ZBUILD, confirmed",
       BuildRoom,
       AtticPass("Kitchen"),
       "Is Room OK ?",
       "KITCHEN.wpd",
       {"y"},
       true},
      {"ZBUILD, refused",
       BuildRoom,
       AtticPass("Kitchen"),
       "Is Room OK ?",
       "KITCHEN.wpd",
       {"n"},
       false},
      {"ZWRITEBOOK",
       WriteBook,
       PagePass("Kitchen", "Page2"),
       "Is Page OK ?",
       "kitchen.WPD",
       {"t"},
       true},
      {"ZJUSTLIKE",
       JustLike,
       {"memo", "Hall", "", "Kitchen"},
       "Replace it ?",
       "KITCHEN.wpd",
       {"y"},
       true},
      {"ZMAKEFIVE",
       MakeFive,
       {"Tower", "Kitch", "a", "b", "c", "d"},
       "Is Basic Room OK ?",
       "KITCH3.wpd",
       {"y"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwinMakingDisk disk(c.twin);
    std::string hall;
    for (const std::string& line : kHall) hall += line + "\r\n";
    disk.Put("Hall.wpd", hall);
    ScriptedConsole console;
    FixedClock clock;
    RecordingSpeaker speaker;
    RecordingProgramRunner runner;
    Platform platform{console, speaker, clock, disk, runner, {}};
    Game g(platform);
    for (LineNumber n : Lines(1, 12)) g.Line(n) = kHall[n.index()];
    g.Position = g.Oldposition = "Hall";
    console.AddInputs(c.script);
    // This accepts the preview while no twin exists yet. JustLike asks nothing for a name that is
    // free, so its first question is already the one about the twin.
    if (c.run != JustLike) console.AddInput("y");
    if (c.run == MakeFive) console.AddInput("");  // the key after the uplinks note
    console.AddInputs(c.second_answer);
    if (c.run == MakeFive) console.AddInput("");  // the key after the five are written

    if (c.replaced) {
      c.run(g);
    } else {
      // The refusal sends the builder back to its first question, where the script has run out.
      EXPECT_THROW(c.run(g), InputStopped);
    }

    const std::string out = console.Transcript();
    // Warning, question and second answer must follow each other directly, so the player was told
    // before answering.
    EXPECT_NE(out.find(std::string("\nThis replaces the file ") + c.twin + "\n" + c.question +
                       "\n" + c.second_answer[0] + "\n"),
              std::string::npos)
        << out;
    // One file of that name, whatever the case: the other game's, or this
    // game's in its place.
    std::size_t twins = 0;
    for (const std::string& name : disk.List()) {
      // The comparison adds 0 or 1. Two would mean a twin was made beside the other file, none
      // that the file was lost.
      twins += PositionStore::MatchKey(name) == PositionStore::MatchKey(c.twin);
    }
    EXPECT_EQ(twins, 1u);
    EXPECT_EQ(*disk.Get(c.twin) == "the other game's room\r\n", !c.replaced);
    // The lock must be released on both ways out, the normal return and the exception.
    EXPECT_FALSE(disk.locked());
  }
}

TEST(WriteBook, WritesAPageThatReadsOnAndLinksBack) {
  Harness h;
  Game& g = StandAt(h, "Library", kLibrary);
  h.console.AddInputs(PagePass("Page1", "Page2"));
  h.console.AddInput("y");

  WriteBook(g);

  std::vector<std::string> expected = kLibrary;
  expected[0] = "Page1 READ *Page2        @Library";
  expected[1] = "Chapter one.";
  expected[2] = "It was dark.";
  expected[3] = "";
  expected[4] = "The end.";
  expected[11] = "";  // the library's items stay in the library
  EXPECT_EQ(h.Lines("Page1.wpd"), expected);
  EXPECT_EQ(h.Lines("Library.wpd"), kLibrary);
  EXPECT_EQ(g.Position, "Library");

  const std::string dialogue =
      "Insert READ in = Library READ*Shelf\n"
      "This page will be Filed As (1-8 Characters, no extension):\n"
      "Page1\n"
      "This will be saved as Page1.wpd for ease of editing in any text editor\n"
      "Describe Page Line 1 (1 of 4)\nChapter one.\n"
      "Describe Page Line 2 (2 of 4)\nIt was dark.\n"
      "Describe Page Line 3 (3 of 4)\n\n"
      "Describe Page Line 4 (4 of 4)\nThe end.\n"
      "READ TO..Page2\n";
  EXPECT_EQ(Head(h.console.Transcript(), dialogue), dialogue);
  EXPECT_NE(h.console.Transcript().find("\nTo be saved as : Page1.wpd\n\n"
                                        "Items are not copied: line 12 stays empty.\n"
                                        "Is Page OK ?\ny\n"),
            std::string::npos);

  // The blanks keep the READ target clear of the back link.
  GetRoom(g, "Page1");
  // The target is the 8 characters after the "*", in capitals: "Page2" and three of the eight
  // blanks. Without the blanks the window would read "Page2@Li" and run into the back link.
  ReadLinkTarget(g);
  EXPECT_EQ(g.Position, "PAGE2   ");
  BackLinkTarget(g);
  EXPECT_EQ(g.Position, "LIBRARY ");
}

TEST(WriteBook, ARepeatedPassShowsTheLineComposedBefore) {
  Harness h;
  Game& g = StandAt(h, "Library", kLibrary);
  h.console.AddInputs(PagePass("PageA", "PageB"));
  // An empty answer refuses the page, so everything is asked again.
  h.console.AddInput("");
  h.console.AddInputs(PagePass("Page1", "Page2"));
  h.console.AddInput("T");

  WriteBook(g);

  EXPECT_NE(h.console.Transcript().find(
                "Is Page OK ?\n\nInsert READ in = PageA READ *PageB        @Library\n"),
            std::string::npos);
  EXPECT_EQ(h.Lines("Page1.wpd").at(0), "Page1 READ *Page2        @Library");
  EXPECT_FALSE(h.Exists("PageA.wpd"));
}

TEST(WriteBook, EndOfInputBeforeTheAnswerWritesNothing) {
  Harness h;
  Game& g = StandAt(h, "Library", kLibrary);
  // All six answers are given but not the confirmation, so input ends at the last step before
  // saving.
  h.console.AddInputs(PagePass("Page1", "Page2"));
  EXPECT_THROW(WriteBook(g), InputStopped);
  EXPECT_EQ(h.Files(), std::vector<std::string>{"Library.wpd"});
}

}  // namespace
}  // namespace vellumark
