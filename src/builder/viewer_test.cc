/*
 * Checks the record display and the line editor through scripted input, the console transcript and
 * the files left behind. ModifyLine starts with ZeeOut, so its scripts begin with an input for the
 * key that ends the display, then the line number, then the new text. Load fills only the record
 * in memory, while WritePosition or WriteFile sets the file on disk; keeping the two apart lets a
 * test tell an edit of the file from a write of the loaded record.
 */
#include "builder/viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run_end.h"
#include "location/room.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

const std::vector<std::string> kHall =
    Room("Hall &OPEN *Vault @Start", {"Kitchen", "Start", "", "Garden", "Attic", "Cellar"},
         "LAMP KEYS", {"A long hall.", "Portraits.", "", "Dust."});

// Puts the record of `lines` in memory as the turn loop leaves it.
void Load(Game& g, const std::vector<std::string>& lines, const std::string& position) {
  for (LineNumber n : Lines(1, 12)) g.Line(n) = lines[n.index()];
  g.Position = position;
  g.Oldposition = position;
}

TEST(ZeeOut, ShowsTheRecordWithNumbersAndLabelsThenWaitsForAKey) {
  Harness h;
  Game& g = h.game();
  Load(g, kHall, "Hall");
  g.NoWayPending = true;
  h.console.AddInput("q");

  ZeeOut(g);

  EXPECT_EQ(h.console.Transcript(),
            "\n"
            "Linenumbers do not appear in the File\n"
            "1 Hall &OPEN *Vault @Start\n"
            "2 A long hall.\n"
            "3 Portraits.\n"
            "4 \n"
            "5 Dust.\n"
            "6  N=  Kitchen\n"
            "7  S=  Start\n"
            "8  E=  \n"
            "9  W=  Garden\n"
            "10 U=  Attic\n"
            "11 D=  Cellar\n"
            "12 (Items) LAMP KEYS\n"
            "You are Viewing Position = Hall\n"
            "Look: if Item in Line12, goto ?word on Line1\n"
            "Read: if READ in Line1, goto *word Line1\n"
            "If Dark, or Light appear in Line 1, change Lighting.\n"
            "You are holding a \n"
            "Key FALSE xx Hallx\n"
            "Press a key to continue...\n");
  // The key is the last event, so nothing is written after it.
  EXPECT_EQ(h.console.events().back().kind, ScriptedConsole::Event::kReadKey);
  EXPECT_EQ(g.LastKey, 'q');
  EXPECT_FALSE(g.NoWayPending);
  // The first event is a write: the display goes below what is on the screen instead of clearing
  // it.
  EXPECT_EQ(h.console.events().front().kind, ScriptedConsole::Event::kWrite) << "no clear";
}

TEST(ZeeOut, MarksTheEdgesOfKeywordAndPositionAndShowsTheHeldItem) {
  Harness h;
  Game& g = h.game();
  // The blanks around the name make the "x" marks useful: the last field comes out as " Hall x",
  // with its trailing blank visible.
  Load(g, kHall, " Hall ");
  g.Holding = "NEWSPAPER";
  g.KeylinkActive = true;
  g.Keyword = "OPEN";
  // With DebugOn set, Trace puts the routine's name ahead of the blank first line, which gives the
  // eight characters compared below.
  g.DebugOn = true;
  h.console.AddInput("");

  ZeeOut(g);

  const std::string out = h.console.Transcript();
  EXPECT_EQ(out.substr(0, 8), "ZeeOut\n\n");
  EXPECT_NE(out.find("\nYou are Viewing Position =  Hall \n"), std::string::npos);
  EXPECT_NE(out.find("\nYou are holding a NEWSPAPER\nKey TRUE xOPENx  Hall x\n"),
            std::string::npos);
}

// ZMODIFY in the Hall: the answers typed and what Hall.wpd holds afterwards.
TEST(ModifyLine, RewritesTheCurrentFileWithTheChosenLine) {
  // Longer than a record line, so the typed text is cut to its first 100 characters.
  const std::string long_text(150, 'z');
  // `line` counts from 1 and picks the line expected to change; `number` is what LineToModify must
  // hold. In "6 Cellar" the second word is dropped, so the new text still comes from the next
  // input, "Pantry". "$C" is read as hexadecimal 12.
  struct Case {
    const char* name;
    std::vector<std::string> input;  // after the key that ends the display
    int line;                        // 0: no line changes
    std::string text;
    std::int16_t number;
  } cases[] = {
      {"north link", {"6", "Cellar"}, 6, "Cellar", 6},
      {"word after the number", {"6 Cellar", "Pantry"}, 6, "Pantry", 6},
      {"blanks around the number", {"\t 6\t", "Pantry"}, 6, "Pantry", 6},
      {"name line", {"1", "Hall {DARK}"}, 1, "Hall {DARK}", 1},
      {"items emptied", {"12", ""}, 12, "", 12},
      {"text cut to 100", {"3", long_text}, 3, std::string(100, 'z'), 3},
      {"hexadecimal", {"$C", "LAMP"}, 12, "LAMP", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.WritePosition("Hall.wpd", kHall);
    Game& g = h.game();
    Load(g, kHall, "Hall");
    h.console.AddInput("");
    h.console.AddInputs(c.input);
    // One input too many on purpose: it must still be pending afterwards, which proves that
    // ModifyLine reads just the key, the number and the text.
    h.console.AddInput("left for the next command");

    ModifyLine(g);

    std::vector<std::string> expected = kHall;
    if (c.line != 0) expected[static_cast<std::size_t>(c.line - 1)] = c.text;
    EXPECT_EQ(h.Lines("Hall.wpd"), expected);
    // The edit must leave no second file beside the room's own.
    EXPECT_EQ(h.Files(), std::vector<std::string>{"Hall.wpd"});
    EXPECT_EQ(g.LineToModify, c.number);
    EXPECT_EQ(g.Position, "Hall");
    EXPECT_EQ(h.console.pending_input(), 1u);
  }
}

TEST(ModifyLine, ShowsMemoPositionAndTheOldTextBeforeAskingForTheNew) {
  Harness h;
  h.WritePosition("Hall.wpd", kHall);
  Game& g = h.game();
  Load(g, kHall, "Hall");
  g.Memo = "This is Just like + Position kitchen copy";
  h.console.AddInputs({"", "6", "Cellar"});

  ModifyLine(g);

  const std::string out = h.console.Transcript();
  const std::string tail =
      "Press a key to continue...\n"
      "Line to Modify: 6\n"
      "This is Just like + Position kitchen copy\n"
      "Hall\n"
      "6 'Kitchen'\n"
      "6 Cellar\n";
  // Stops the test if the output is too short; the subtraction below is unsigned and would wrap to
  // a huge start position.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// A word, or a number that is no line of the record, gets one line saying
// what is wanted and the question again; nothing is written meanwhile.
TEST(ModifyLine, AWrongAnswerAsksAgain) {
  // Several of these would become 6 if only the low 16 bits were kept: 65542 is 65536 + 6, -65530
  // is 6 - 65536, and $10006 is 65542 again. "6x" fails because the whole word must be a number,
  // and "  Cellar 6" because only the first word is read.
  for (const char* answer : {"x", "north", "6x", "  Cellar 6", "0", "13", "-1", "65542", "-65530",
                             "$10006", "$FFFF", "99999999999999999999006"}) {
    SCOPED_TRACE(answer);
    Harness h;
    h.WritePosition("Hall.wpd", kHall);
    Game& g = h.game();
    Load(g, kHall, "Hall");
    // The empty input ends the display; after the wrong answer, "6" and "Cellar" complete a normal
    // edit in the same call.
    h.console.AddInputs({"", answer, "6", "Cellar"});
    ModifyLine(g);
    std::vector<std::string> expected = kHall;
    expected[5] = "Cellar";
    EXPECT_EQ(h.Lines("Hall.wpd"), expected);
    EXPECT_EQ(g.LineToModify, 6);
    const std::string out = h.console.Transcript();
    // The comparison starts at the first question, so it covers the refusal and the second
    // question as well. Memo is empty here, hence the blank line before "Hall".
    EXPECT_EQ(out.substr(out.find("Line to Modify: ")),
              "Line to Modify: " + std::string(answer) +
                  "\nType a line number from 1 to 12, or only Enter to change nothing.\n"
                  "Line to Modify: 6\n\nHall\n6 'Kitchen'\n6 Cellar\n");
  }
}

// An empty answer leaves the editor: no file is written, the number stays.
TEST(ModifyLine, AnEmptyAnswerChangesNothing) {
  for (const char* answer : {"", "   ", "\t"}) {
    SCOPED_TRACE(std::string("'") + answer + "'");
    Harness h;
    // Not the lines loaded: a write of the record would show.
    h.WriteFile("Hall.wpd", "Hall\nas the file is now\n");
    Game& g = h.game();
    Load(g, kHall, "Hall");
    // A value that no answer here could produce: leaving the editor returns before LineToModify is
    // set, so 3 must survive.
    g.LineToModify = 3;
    h.console.AddInputs({"", answer, "left for the next command"});
    ModifyLine(g);
    EXPECT_EQ(h.ReadFile("Hall.wpd"), "Hall\nas the file is now\n");
    EXPECT_EQ(g.LineToModify, 3);
    // The flag is cleared even when nothing is edited, because that happens before the question.
    EXPECT_FALSE(g.NoWayPending);
    EXPECT_EQ(h.console.pending_input(), 1u);
    const std::string out = h.console.Transcript();
    EXPECT_EQ(out.substr(out.find("Line to Modify: ")),
              "Line to Modify: " + std::string(answer) + "\n");
  }
}

TEST(ModifyLine, EndOfInputAbandonsTheEditWithoutWriting) {
  // Input ends at the number, after a wrong one, and at the new text.
  for (const std::vector<std::string>& input :
       {std::vector<std::string>{""}, {"", "x"}, {"", "6"}}) {
    Harness h;
    h.WritePosition("Hall.wpd", kHall);
    Game& g = h.game();
    Load(g, kHall, "Hall");
    h.console.AddInputs(input);
    // The exception leaves ModifyLine before the rewrite, since the new text is the last thing
    // read ahead of it.
    EXPECT_THROW(ModifyLine(g), InputStopped);
    EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
  }
}

TEST(ModifyLine, ALongPositionNameIsSavedWhereGetRoomFindsIt) {
  Harness h;
  Game& g = h.game();
  const std::string name = "Observatoryroomxyz";  // 18 characters: FileName keeps ".w"
  // No file is written first, so the edit finds none to rewrite and saves the whole record from
  // memory. Its name is 18 characters plus ".w", which fills the 20 that FileName holds.
  Load(g, kHall, name);
  h.console.AddInputs({"", "2", "Stars everywhere."});
  ModifyLine(g);

  // Cleared so that the text can only come back from the file GetRoom reads, which shows that
  // saving and loading cut the long name alike.
  g.Line(2) = "";
  GetRoom(g, name);
  EXPECT_EQ(g.Line(2), "Stars everywhere.");
  EXPECT_EQ(g.Position, name);
}

}  // namespace
}  // namespace vellumark
