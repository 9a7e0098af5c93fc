#include "location/room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/disk.h"
#include "host/program_runner.h"
#include "host/run_end.h"
#include "host/speaker.h"
#include "screen/scripted_console.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

std::vector<std::string> Record(Game& g) {
  std::vector<std::string> lines;
  for (LineNumber n : Lines(1, 12)) lines.push_back(g.Line(n).str());
  return lines;
}

// `lines` needs twelve entries, as the index is not checked; Room and Twelve are the usual
// sources.
void SetRecord(Game& g, const std::vector<std::string>& lines) {
  for (LineNumber n : Lines(1, 12)) g.Line(n) = lines[n.index()];
}

// Fills up with empty strings, which is what GetRoom leaves in the lines past the end of a short
// file: Twelve({"A", "B"}) ends in ten of them.
std::vector<std::string> Twelve(std::vector<std::string> first) {
  first.resize(12);
  return first;
}

// Characters past the 100th are dropped, not carried into the next line. Where CR ends the lines,
// a lone LF is ordinary text, so "A\nB\r\nC\n" gives two lines, "A\nB" and "C\n". Ctrl-Z ends the
// text: "B" before it is kept, "C" and "D" after it are lost.
TEST(GetRoom, ReadsTheLineFormat) {
  const std::string long_line(150, 'x');
  std::string fifteen;
  for (int i = 1; i <= 15; ++i) fifteen += "L" + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> record;
  } cases[] = {
      {"three lines", "A\r\nB\r\nC\r\n", Twelve({"A", "B", "C"})},
      {"fifteen lines",
       fifteen,
       {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12"}},
      {"a 150-character line", "A\r\n" + long_line + "\r\nnext\r\n",
       Twelve({"A", std::string(100, 'x'), "next"})},
      {"CR alone", "A\rB\rC", Twelve({"A", "B", "C"})},
      {"LF alone, as Linux editors write", "A\nB\nC\n", Twelve({"A", "B", "C"})},
      {"an LF line of 150 characters", "A\n" + long_line + "\nnext\n",
       Twelve({"A", std::string(100, 'x'), "next"})},
      {"LF and CR LF mixed: CR ends lines", "A\nB\r\nC\n", Twelve({"A\nB", "C\n"})},
      {"Ctrl-Z",
       "A\r\nB\x1a"
       "C\r\nD\r\n",
       Twelve({"A", "B"})},
      {"empty file", "", Twelve({})},
  };
  for (const Case& c : cases) {
    Harness h;
    Game& g = h.game();
    // Every line starts as "old", so the short and empty files also prove that unread lines are
    // cleared.
    SetRecord(g, std::vector<std::string>(12, "old"));
    h.WriteFile("Fixture.wpd", c.file);
    g.Position = "Fixture";
    g.Oldposition = "Start";
    GetRoom(g, g.Position);
    EXPECT_EQ(Record(g), c.record) << c.what;
    EXPECT_EQ(g.Position, "Fixture") << c.what;
  }
}

// Case and trailing blanks must not matter, because link targets arrive in upper case and padded
// to eight characters. Leading and inner blanks do count. "HEAVEN %" is the target ReadLinkTarget
// takes from "Bible Read*Heaven %TC(RED)%", and it finds no file.
TEST(GetRoom, FindsFilesByTheMatchingRules) {
  struct Case {
    std::string name;
    bool found;
  } cases[] = {
      {"fronhall", true},  {"FRONHALL", true}, {"BIBLE   ", true}, {"driveway ", true},
      {"HEAVEN %", false}, {"heaven", true},   {" heaven", false}, {"heav en", false},
  };
  for (const Case& c : cases) {
    Harness h;
    Game& g = h.game();
    for (const char* file : {"Fronhall.wpd", "Bible.wpd", "Driveway.wpd", "Heaven.wpd"}) {
      h.WritePosition(file, Room(file));
    }
    g.Oldposition = "Start";
    g.Position = c.name;
    GetRoom(g, g.Position);
    EXPECT_EQ(g.Position, c.found ? c.name : std::string("Start")) << c.name;
    // The move is counted before the file is looked for, so a miss counts too.
    EXPECT_EQ(g.Moves, 1) << c.name;
  }
}

TEST(GetRoom, AnEmptyNameEndsTheRunInOrder) {
  Harness h;
  Game& g = h.game();
  // A file that really has this name shows that GetRoom stops on the bare extension before it
  // opens anything.
  h.WritePosition(".wpd", Room("hidden"));
  try {
    GetRoom(g, "");
    ADD_FAILURE() << "the empty name did not end the run";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_EQ(g.Moves, 1);
  EXPECT_EQ(g.FileName, ".wpd");
  EXPECT_EQ(g.Line(1), "");
}

// Sixteen letters and ".wpd" fill the 20 characters exactly; a 17th costs the "d", and from 20
// letters on no extension is left. The file is then matched by the first eight letters and
// whatever extension remains.
TEST(GetRoom, CutsTheFileNameToTwentyCharacters) {
  struct Case {
    std::string name;
    std::string file_name;
    std::string file;  // the file the name finds
  } cases[] = {
      {"abcdefghijklmnop", "abcdefghijklmnop.wpd", "ABCDEFGH.wpd"},
      {"abcdefghijklmnopq", "abcdefghijklmnopq.wp", "abcdefgh.wp"},
      {"abcdefghijklmnopqr", "abcdefghijklmnopqr.w", "Abcdefgh.w"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst", "abcdefgh"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", "abcdefgh"},
  };
  for (const Case& c : cases) {
    Harness h;
    Game& g = h.game();
    // Decoys that a wrong cut would find instead.
    for (const char* decoy : {"abcdefgh.wpd", "abcdefgh.wp", "abcdefgh.w", "abcdefgh"}) {
      h.WritePosition(decoy, Room("decoy"));
    }
    // One decoy has this same name, apart from case at most, so the wanted room has to be written
    // last.
    h.WritePosition(c.file, Room("wanted"));
    GetRoom(g, c.name);
    EXPECT_EQ(g.FileName, c.file_name) << c.name;
    EXPECT_EQ(g.Line(1), "wanted") << c.name;
  }
}

TEST(GetRoom, AMissChangesNothingButPositionAndMoves) {
  Harness h;
  Game& g = h.game();
  const auto before = Room("Here %TC(RED)%", {"north"}, "LAMP", {"A room."});
  SetRecord(g, before);
  g.Oldposition = "Here";
  g.Position = "Nowhere";
  // The counter is 16 bits wide, so one more move wraps to -32768.
  g.Moves = 32767;
  h.console.ClearLog();
  GetRoom(g, g.Position);
  EXPECT_EQ(g.Position, "Here");
  EXPECT_EQ(g.Moves, -32768);
  EXPECT_EQ(Record(g), before);
  // A miss returns before AtColor, so even the colour tag in the old Line1 is not applied again.
  EXPECT_TRUE(h.console.events().empty());
}

TEST(GetRoom, ReadsTheFileAfreshEveryTime) {
  Harness h;
  Game& g = h.game();
  h.WritePosition("Cellar.wpd", Room("Cellar", {}, "", {"Damp."}));
  GetRoom(g, "cellar");
  EXPECT_EQ(g.Line(2), "Damp.");
  h.WritePosition("Cellar.wpd", Room("Cellar", {}, "", {"Dry now."}));
  GetRoom(g, "cellar");
  EXPECT_EQ(g.Line(2), "Dry now.");
  EXPECT_EQ(g.Moves, 2);
}

TEST(GetRoom, AppliesTheColourTagOfTheNewLocation) {
  Harness h;
  Game& g = h.game();
  h.WritePosition("Earth.wpd", Room("earth %TC(Yellow)% "));
  // Starts from another colour, so the 14 below can only come from the tag.
  h.console.TextColor(2);
  GetRoom(g, "earth");
  EXPECT_EQ(h.console.screen().TextColor(), 14);
  EXPECT_EQ(g.ColorNumber, 14);
}

TEST(MakeAddFile, WritesTheRecordThatGetRoomReadsBack) {
  Harness h;
  Game& g = h.game();
  // Inner, leading and trailing blanks, empty lines and a line of the full 100 characters must all
  // survive the round trip.
  const auto lines = Room("Cellar  READ*Notebook", {"road", "", "", "", "up ", ""}, "LAMP KEYS",
                          {"A cellar.", "", "  Cold  ", std::string(100, 'z')});
  SetRecord(g, lines);
  g.FileName = "Cellar.wpd";
  MakeAddFile(g);
  std::string expected;
  for (const auto& line : lines) expected += line + "\r\n";
  EXPECT_EQ(h.ReadFile("Cellar.wpd"), expected);
  SetRecord(g, std::vector<std::string>(12, "other"));
  GetRoom(g, "CELLAR");
  EXPECT_EQ(Record(g), lines);
  EXPECT_EQ(h.Files(), std::vector<std::string>{"Cellar.wpd"});
}

TEST(MakeAddFile, RewritesTheFileTheNameMatches) {
  Harness h;
  Game& g = h.game();
  h.WritePosition("Road.wpd", Room("Road"));
  SetRecord(g, Room("Road", {}, "LAMP"));
  // The blanks before the extension are ignored in matching, and the existing file keeps its own
  // spelling. The second name matches nothing, so a file is created with its base cut to eight
  // characters.
  g.FileName = "ROAD    .wpd";
  MakeAddFile(g);
  EXPECT_EQ(h.Files(), std::vector<std::string>{"Road.wpd"});
  EXPECT_EQ(h.Lines("Road.wpd")[11], "LAMP");
  g.FileName = "Tower12345.wpd";
  MakeAddFile(g);
  EXPECT_EQ(h.Files(), (std::vector<std::string>{"Road.wpd", "Tower123.wpd"}));
}

// Without the marker the window is the first eight characters of the line. With the marker at the
// very end, as in "Hall ?closet @Porch*", it is all padding. A window does not stop at another
// marker, hence "CLOSET @". Upper-casing leaves the accented letters as they are.
TEST(LinkTargets, ReadTheEightCharactersAfterTheMarker) {
  struct Case {
    std::string line1;
    std::string read, look, back;
  } cases[] = {
      {"Start READ*Notebook", "NOTEBOOK", "START RE", "START RE"},
      {"Trapdoor {Bad}READ*BIBLE", "BIBLE   ", "TRAPDOOR", "TRAPDOOR"},
      {"Stream  {NW}*Road", "ROAD    ", "STREAM  ", "STREAM  "},
      {"Bible Read*Heaven %TC(RED)%", "HEAVEN %", "BIBLE RE", "BIBLE RE"},
      {"Hall ?closet @Porch*", "        ", "CLOSET @", "PORCH*  "},
      {"Attic@", "ATTIC@  ", "ATTIC@  ", "        "},
      {"", "        ", "        ", "        "},
      {"*abcdefghijk", "ABCDEFGH", "*ABCDEFG", "*ABCDEFG"},
      // Characters of a UTF-8 line, never a part of one.
      {"Caf\xc3\xa9 "
       "READ*"
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b\xe3\x81\xae\xe5"
       "\xa5\xa5\xe3\x81\xae",
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b\xe3\x81\xae\xe5"
       "\xa5\xa5",
       "CAF\xc3\xa9 REA", "CAF\xc3\xa9 REA"},
      {"Cr\xc3\xa8merie  @Caf\xc3\xa9 ", "CR\xc3\xa8MERIE", "CR\xc3\xa8MERIE", "CAF\xc3\xa9    "},
  };
  Harness h;
  Game& g = h.game();
  for (const Case& c : cases) {
    g.Line(1) = c.line1;
    ReadLinkTarget(g);
    EXPECT_EQ(g.Position, c.read) << c.line1;
    LookLinkTarget(g);
    EXPECT_EQ(g.Position, c.look) << c.line1;
    BackLinkTarget(g);
    EXPECT_EQ(g.Position, c.back) << c.line1;
  }
}

// The blank that ends the word must lie within the eight-character window: seven letters and a
// blank fit, eight letters leave no room and give an empty keyword. A blank right after "&" gives
// an empty one too.
TEST(ExtractKeyword, TakesTheWordAfterTheAmpersand) {
  struct Case {
    std::string line1;
    std::string keyword;
  } cases[] = {
      {"Cave &SESAME open it*Cave", "SESAME"},
      {"Door &go through*Hall", "GO"},
      {"Door &ABCDEFG *Hall", "ABCDEFG"},
      {"Door &ABCDEFGH *Hall", ""},  // no blank in the window
      {"Door & x", ""},
      {"Door &end", "END"},     // the padding supplies the blank
      {"Start READ", "START"},  // no "&": the first 8 characters
  };
  Harness h;
  Game& g = h.game();
  for (const Case& c : cases) {
    g.Line(1) = c.line1;
    // Makes sure an empty result is really assigned and not just left over.
    g.Keyword = "stale";
    ExtractKeyword(g);
    EXPECT_EQ(g.Keyword, c.keyword) << c.line1;
  }
  g.Line(1) = "Cave &SESAME open it*Cave";
  ReadLinkTarget(g);
  // The link on the same line is still found, and unlike the keyword it keeps its padding.
  EXPECT_EQ(g.Position, "CAVE    ");
}

}  // namespace
}  // namespace vellumark
