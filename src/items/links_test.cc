/*
 * Plays typed lines against small rooms written for each case, then checks where the player ends
 * up and how often each text was printed. Most tests go through PlayTurns, so they cover the
 * choice of command as well as the link itself. Position tells the outcomes apart: a room reached
 * by a link reads in upper case, padded with blanks to eight characters, while a player who stayed
 * keeps the starting text. "Rock" therefore means no move and "ROCK    " means the room was loaded
 * again.
 */
#include "items/links.h"

#include <gtest/gtest.h>

#include "host/run_end.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Occurrences;
using testing::Room;

const char* const kNothingToRead = "You find nothing to read! \n";
const char* const kNotWorking = "This isn't working! Try another approach! \n";

// The star alone is not enough: "DiningRm *Bible" holds no READ, so ReadItem leaves the link
// alone. The Heaven row does hold READ, but with the text after the name the target no longer
// finds Heaven.wpd, and GetRoom falls back to the dining room.
TEST(ReadItem, FollowsTheStarLinkWhenLineOneSaysRead) {
  struct Case {
    const char* line1;
    const char* typed;
    const char* position;  // afterwards
    int bible_shown;       // times the Bible's description was shown
  } cases[] = {
      {"DiningRm Read*Bible", "read", "BIBLE   ", 2},
      {"DiningRm Read*Bible", "r", "BIBLE   ", 2},
      {"DiningRm READ *Bible", "please read it", "BIBLE   ", 2},
      {"DiningRm *Bible", "read", "DiningRm", 0},
      {"DiningRm Read*Heaven %TC(RED)%", "read", "DiningRm", 0},
      {"DiningRm Read*Bible", "reading", "DiningRm", 0},  // no row: "READ " needs its blank
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("DiningRm.wpd", Room(c.line1, {}, "", {"Dinner."}));
    h.WritePosition("Bible.wpd", Room("Bible", {}, "", {"In the beginning."}));
    h.WritePosition("Heaven.wpd", Room("Heaven", {}, "", {"Clouds."}));
    // The k is the key that WaitKey takes after the nothing-to-read message. A link that works
    // does not reach that wait.
    h.PlayTurns("DiningRm", {c.typed, "k"});
    const std::string text = h.console.Transcript();
    EXPECT_EQ(h.game().Position, c.position) << c.line1 << " / " << c.typed;
    // ReadItem calls SeeRoom once for a link it follows. The second showing comes from the play
    // after it, so a count of 1 would mean that one of the two was lost.
    EXPECT_EQ(Occurrences(text, "In the beginning."), c.bible_shown) << c.line1 << " / " << c.typed;
    // "reading" also leaves the player in the dining room, but without reaching ReadItem, so
    // Position alone cannot tell it from a failed link. The message count does.
    const bool nothing = std::string(c.position) == "DiningRm" && std::string(c.typed) != "reading";
    EXPECT_EQ(Occurrences(text, kNothingToRead), nothing ? 1 : 0) << c.line1 << " / " << c.typed;
    EXPECT_EQ(Occurrences(text, "Clouds."), 0);
  }
}

TEST(ReadItem, WithoutAStarTheTargetIsTheStartOfLineOne) {
  struct Case {
    const char* position;
    bool nothing;
  } cases[] = {
      {"Fronhall", false},  // loads FRONHALL, a name unequal to "Fronhall"
      {"FRONHALL", true},   // the very text of Position: counts as no move
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Fronhall.wpd", Room("Fronhall Read", {}, "", {"The hall."}));
    h.PlayTurns(c.position, {"read", "k"});
    const std::string text = h.console.Transcript();
    EXPECT_EQ(Occurrences(text, kNothingToRead), c.nothing ? 1 : 0) << c.position;
    // The hall is shown equally often in both rows, so the link loads the room either way. Only
    // the comparison with the earlier Position differs: "FRONHALL" equals the loaded name and
    // "Fronhall" does not.
    EXPECT_EQ(Occurrences(text, "The hall."), 3) << c.position;
  }
}

// ReadItem clears Parword before anything else can test it, so PRAY later on the same line finds
// no text to match.
TEST(ReadItem, EmptiesTheLineSoNoLaterCommandRuns) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start", {}, "", {"The start."}));
  h.PlayTurns("Start", {"r pray", "k"});
  EXPECT_EQ(Occurrences(h.console.Transcript(), "Who do you usually pray to?"), 0);
}

TEST(ReadItem, TraceBlockWaitsForEnter) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start"));
  Game& g = h.game();
  g.Position = g.LoadedPosition = "Start";
  g.Line(1) = "Start";
  g.DebugOn = true;
  // The first input answers WaitKey, the second the ReadLine that ends the debug block. Nothing
  // may stay pending, or one of the two waits was skipped.
  h.console.AddInputs({"k", "typed and discarded"});
  ReadItem(g);
  EXPECT_EQ(h.console.Transcript(),
            "ReadItem\n\nYou find nothing to read! \nItemlist = START\nDebug1\nDebug2\nDebug3\n"
            "DEBUG After ReadItem ...\nOldposition = Start\nPosition = Start\n"
            "Press a key to continue...\ntyped and discarded\n");
  EXPECT_EQ(h.console.pending_input(), 0u);
}

// The keyword may stand anywhere in the typed line, as "say sesame twice" shows. Without Cave.wpd,
// GetRoom puts Position back to Oldposition, which is "Rock" here, and LedNowhere brings the
// message. "open" does not reach Keylink, so that message must stay away.
TEST(Keylink, FollowsTheStarLinkForALineHoldingTheKeyword) {
  struct Case {
    bool cave;  // Cave.wpd exists
    const char* typed;
    const char* position;
    bool not_working;
  } cases[] = {
      {true, "sesame", "CAVE    ", false},
      {true, "say sesame twice", "CAVE    ", false},
      {false, "sesame", "Rock", true},
      {true, "open", "Rock", false},  // no keyword, no link: a no-way message
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Rock.wpd", Room("Rock &SESAME *Cave", {}, "", {"A rock."}));
    if (c.cave) h.WritePosition("Cave.wpd", Room("Cave", {}, "", {"Dark inside."}));
    h.PlayTurns("Rock", {c.typed, "k"});
    const std::string text = h.console.Transcript();
    EXPECT_EQ(h.game().Position, c.position) << c.typed;
    EXPECT_EQ(Occurrences(text, kNotWorking), c.not_working ? 1 : 0) << c.typed;
    if (std::string(c.position) == "CAVE    ") {
      EXPECT_EQ(Occurrences(text, "Dark inside."), 2) << c.typed;
    }
  }
}

// The keyword of a code page 437 file is typed as it is shown, in either case.
TEST(Keylink, AKeywordBeyondAsciiIsTypedAsShown) {
  // In code page 437 the byte \x90 is É and \x82 is é. The first two rows type the letter as text,
  // the third as the raw byte, and each has to match the keyword stored with \x90.
  const char* typed[] = {"clé", "CLÉ", "say cl\x82"};
  for (const char* line : typed) {
    Harness h;
    h.WritePosition("Rock.wpd", Room("Rock &CL\x90 *Cave", {}, "", {"A rock."}));
    h.WritePosition("Cave.wpd", Room("Cave", {}, "", {"Dark inside."}));
    h.PlayTurns("Rock", {line, "k"});
    EXPECT_EQ(h.game().Position, "CAVE    ") << line;
  }
}

// Unlike ReadItem, Keylink leaves Parword as it was, so BACK is still found once the cave is
// loaded and takes its "@Rock" link. The padded "ROCK    " proves the round trip, since a player
// who had not moved would still be at "Rock".
TEST(Keylink, LeavesTheLineForTheRowsAfterIt) {
  Harness h;
  h.WritePosition("Rock.wpd", Room("Rock &SESAME *Cave", {}, "", {"A rock."}));
  h.WritePosition("Cave.wpd", Room("Cave @Rock", {}, "", {"Dark inside."}));
  // The keyword moves to the cave, then BACK on the same line returns.
  h.PlayTurns("Rock", {"sesame back"});
  EXPECT_EQ(h.game().Position, "ROCK    ");
}

TEST(Keylink, TraceLineBeforeTheLinkWhileDebugOn) {
  Harness h;
  h.WritePosition("Rock.wpd", Room("Rock &SESAME *Cave"));
  h.game().DebugOn = true;
  h.PlayTurns("Rock", {"k", "sesame", "k"});
  // The order matters: Keylink writes its trace and a blank line before FollowStarLink reaches
  // GetRoom.
  EXPECT_NE(h.console.Transcript().find("Attempting Keylink\nKeylink\n\nGetRoom\n"),
            std::string::npos);
}

TEST(Back, LoadsTheAtTargetAtOnce) {
  struct Case {
    const char* line1;
    const char* position;
    int library_shown;
    int messages;
  } cases[] = {
      {"Page1 @Library", "LIBRARY ", 3, 0},
      {"Page1 @Nowhere", "Page1", 0, 1},
      {"Library", "LIBRARY ", 4, 0},  // no "@": the start of line 1
  };
  for (const auto& c : cases) {
    Harness h;
    // Takes the name before the first blank. With no blank, find gives npos and substr keeps the
    // whole line, so "Library" writes Library.wpd twice and its counts rely on the second text,
    // "Books.", being the one kept.
    const std::string start = std::string(c.line1).substr(0, std::string(c.line1).find(' '));
    h.WritePosition(start + ".wpd", Room(c.line1, {}, "", {"Here."}));
    h.WritePosition("Library.wpd", Room("Library", {}, "", {"Books."}));
    // WHERE holds an H: it never gets a no-way message of its own.
    h.PlayTurns(start, {"back", "where"});
    const std::string text = h.console.Transcript();
    EXPECT_EQ(h.game().Position, c.position) << c.line1;
    EXPECT_EQ(Occurrences(text, "Books."), c.library_shown) << c.line1;
    EXPECT_EQ(Occurrences(text, "             There is no way"), c.messages) << c.line1;
  }
}

// The marker has to match the direction typed: {NE} does not answer "nw". Its spacing counts too,
// as "Stream  {NW}*Road", with the blank moved from behind the brace to before it, gives no move.
TEST(DiagonalMoves, LeadToTheStarTargetOnTheNextTurn) {
  struct Case {
    const char* line1;
    const char* typed;
    const char* position;
  } cases[] = {
      {"Stream {NW} *Road", "nw", "ROAD    "}, {"Stream {NW} *Road", "go northwest", "ROAD    "},
      {"Stream {SE} *Road", "se", "ROAD    "}, {"Stream  {NW}*Road", "nw", "Stream"},
      {"Stream {NE} *Road", "nw", "Stream"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Stream.wpd", Room(c.line1, {}, "", {"Water."}));
    h.WritePosition("Road.wpd", Room("Road", {}, "", {"Dust."}));
    h.PlayTurns("Stream", {c.typed, "where"});
    const std::string text = h.console.Transcript();
    const bool moved = std::string(c.position) == "ROAD    ";
    EXPECT_EQ(h.game().Position, c.position) << c.line1 << " / " << c.typed;
    EXPECT_EQ(Occurrences(text, "Dust."), moved ? 2 : 0) << c.line1 << " / " << c.typed;
    EXPECT_EQ(Occurrences(text, "             There is no way"), moved ? 0 : 1)
        << c.line1 << " / " << c.typed;
  }
}

}  // namespace
}  // namespace vellumark
