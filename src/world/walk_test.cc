/*
 * Checks the script parser on its own, then whole walkthroughs played against a small fixture
 * world held in memory. The WalkTest fixture reads that world anew for each test, and Walk parses
 * a script and plays it under the name fixture.walk, with which the reports begin. Scripts are
 * written inline, so the line numbers in the expected messages can be counted from them.
 */
#include "world/walk.h"

#include <gtest/gtest.h>

#include "host/memory_disk.h"
#include "support/world_fixture.h"
#include "world/folder.h"

namespace vellumark::world {
namespace {

using testing::RoomText;

struct Parsed {
  std::optional<Walkthrough> walk;
  std::string error;
};

Parsed Parse(std::string_view text) {
  Parsed p;
  p.walk = ParseWalkthrough(text, p.error);
  return p;
}

TEST(WalkthroughFile, ReadsInputsExpectationsTheEndAndTheCommandLine) {
  const Parsed p = Parse(
      "! /PHALL  /debug\r\n"
      "# a comment\n"
      "\n"
      "> take crown\n"
      ">\n"
      ">  two blanks\n"
      "? You are holding :CROWN\n"
      "  > indented\n"
      "> caf\xC3\xA9 # not a comment\n"
      "= win\n"
      "# comments may follow\n");
  ASSERT_TRUE(p.walk) << p.error;
  const Walkthrough& w = *p.walk;
  // Two blanks part the arguments and the line ends in CR LF, so an empty argument or a carriage
  // return left on "/debug" would show here.
  EXPECT_EQ(w.args, (std::vector<std::string>{"/PHALL", "/debug"}));
  ASSERT_EQ(w.steps.size(), 6u);
  const std::vector<std::tuple<bool, std::string, int>> steps = {
      {true, "take crown", 4},  {true, "", 5},
      {true, " two blanks", 6}, {false, "You are holding :CROWN", 7},
      {true, "indented", 8},    {true, "caf\xC3\xA9 # not a comment", 9}};  // typed as written
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(w.steps[i].input, std::get<0>(steps[i])) << i;
    EXPECT_EQ(w.steps[i].text, std::get<1>(steps[i])) << i;
    EXPECT_EQ(w.steps[i].line, std::get<2>(steps[i])) << i;
  }
  EXPECT_EQ(w.end, Walkthrough::End::kWin);
  EXPECT_EQ(w.end_line, 10);
}

TEST(WalkthroughFile, RejectsWhatItCannotRead) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"> n\nn\n", "2: a line begins with"},
      {"> n\n! /PHALL\n", "2: the command line (\"!\") must come first"},
      {"?\n", "1: \"?\" needs the text"},
      {"= won\n", "1: \"=\" takes win, lose or quit"},
      {"= quit\n> n\n", "2: nothing but comments may follow"},
  };
  for (const auto& [text, error] : cases) {
    const Parsed p = Parse(text);
    EXPECT_FALSE(p.walk) << text;
    EXPECT_TRUE(p.error.starts_with(error)) << text << " gave " << p.error;
  }
}

class WalkTest : public ::testing::Test {
 protected:
  // The disk is filled before the world is read from it; a test that changes disk_ later has to
  // read world_ again.
  WalkTest() {
    testing::PutAll(disk_, testing::CleanWorld());
    world_ = ReadWorld(disk_);
  }

  WalkResult Walk(std::string_view text) {
    std::string error;
    const auto walk = ParseWalkthrough(text, error);
    EXPECT_TRUE(walk) << error;
    return RunWalkthrough(world_, *walk, "fixture.walk");
  }

  MemoryDisk disk_;
  World world_;
};

TEST_F(WalkTest, AWinningWalkthroughHolds) {
  const WalkResult r = Walk(
      "? Moves: 1 NSEWUDHQ ?:\n"
      "> n\n"
      "> take crown\n"
      "? You are holding :CROWN\n"
      "> n\n"
      "? You Win!\n"
      ">\n"
      "= win\n");
  EXPECT_TRUE(r.holds) << r.report;
  // Four ">" lines, the bare one included, and three "?" lines give the counts.
  EXPECT_EQ(r.report, "fixture.walk: holds (4 inputs, 3 texts seen; the game was won)\n");
}

TEST_F(WalkTest, TheEndsAreToldApart) {
  struct Case {
    std::string walk;
    std::string how;
  };
  const std::vector<Case> cases = {
      {"> n\n> take skull\n> n\n>\n>\n= lose\n", "the game was lost"},
      {"> q\n= quit\n", "the player quit"},
      // A walkthrough may stop before the game does, if it names no end.
      {"> n\n", "the walkthrough's input ran out while the game went on"},
  };
  // The report is checked too because the last case names no end and would hold with another one
  // as well.
  for (const Case& c : cases) {
    const WalkResult r = Walk(c.walk);
    EXPECT_TRUE(r.holds) << c.walk << r.report;
    EXPECT_NE(r.report.find(c.how), std::string::npos) << r.report;
  }
}

TEST_F(WalkTest, TheCommandLineIsTheRunsOwn) {
  // The same three inputs win only when /PHALL is given, which shows that the script's arguments
  // reach the game.
  EXPECT_TRUE(Walk("! /PHALL\n> take crown\n> n\n>\n= win\n").holds);
  EXPECT_FALSE(Walk("> take crown\n> n\n>\n= win\n").holds);
}

TEST_F(WalkTest, AMissingTextFailsWithItsLineAndTheScreen) {
  const WalkResult r = Walk("> n\n> take sword\n? You are holding :SWORD\n> q\n");
  EXPECT_FALSE(r.holds);
  EXPECT_TRUE(r.report.starts_with(
      "fixture.walk:3: \"You are holding :SWORD\" was not shown since the input on line 2\n"
      "The screen at that moment:\n"))
      << r.report;
  EXPECT_NE(r.report.find("  | You can't take that."), std::string::npos) << r.report;
}

TEST_F(WalkTest, TextsAreMatchedAsShownInUtf8AndCodePage437WorldsAlike) {
  const struct {
    const char* name;
    std::string description, items, take, held;
  } cases[] = {
      // The item typed in UTF-8 is the one the UTF-8 file holds; only a to z
      // are made capitals.
      {"UTF-8",
       "Caf\xc3\xa9 \xe2\x80\x9c"
       "au lait\xe2\x80\x9d",
       "cr\xc3\xa8me", "> take cr\xc3\xa8me\n", "CR\u00e8ME"},
      {"code page 437",
       "Caf\x82 \xae"
       "au lait\xaf",
       "CROWN", "> take crown\n", "CROWN"},
  };
  for (const auto& c : cases) {
    std::string hall = testing::RoomText("Hall", {"Goal", "Start"}, c.items);
    // The fixture's description is 28 bytes long, and all of it gives way to the new one. Were it
    // not found, replace would throw.
    hall.replace(hall.find("A room of the fixture world."), 28, c.description);
    disk_.Put("Hall.wpd", hall);
    world_ = ReadWorld(disk_);
    const std::string walk =
        "> n\n? Caf\u00e9 \n" + c.take + "? You are holding :" + c.held + "\n> q\n= quit\n";
    const WalkResult r = Walk(walk);
    EXPECT_TRUE(r.holds) << c.name << ": " << r.report;
  }
  // Played on the code page 437 world, the last one read in the loop. Its bytes 0xAE and 0xAF are
  // the angled quotes seen in the report, so the curly quote in the script does not match.
  const WalkResult missing = Walk("> n\n? caf\u00e9 \u201cau\n> q\n");
  EXPECT_FALSE(missing.holds);
  EXPECT_NE(missing.report.find("\"caf\u00e9 \u201cau\" was not shown"), std::string::npos)
      << missing.report;
  EXPECT_NE(missing.report.find("  | Caf\u00e9 \u00abau lait\u00bb"), std::string::npos)
      << missing.report;
}

TEST_F(WalkTest, TheEchoOfTheInputIsNotATextShown) {
  // With the echo counted, "look around" would be found there and the walkthrough would hold.
  const WalkResult r = Walk("> look around\n? look around\n");
  EXPECT_FALSE(r.holds) << r.report;
  EXPECT_TRUE(Walk("> look around\n? You don't see anything interesting.\n").holds);
}

TEST_F(WalkTest, TextsAreLookedForOnlySinceThePreviousInput) {
  // The prompt with Moves: 1 was shown before the first input, not after it.
  EXPECT_FALSE(Walk("> n\n? Moves: 1 NSEWUDHQ\n").holds);
  // The first text is checked when the game first asks for input, the second only after "n" has
  // been handed over.
  EXPECT_TRUE(Walk("? Moves: 1 NSEWUDHQ\n> n\n? Moves: 2 NSEWUDHQ\n").holds);
}

TEST_F(WalkTest, AWrongEndFails) {
  const WalkResult r = Walk("> q\n= win\n");
  EXPECT_FALSE(r.holds);
  EXPECT_TRUE(
      r.report.starts_with("fixture.walk:2: the run was to end in a win, but the player quit\n"))
      << r.report;
}

TEST_F(WalkTest, InputLeftWhenTheGameEndsFails) {
  const WalkResult r = Walk("> q\n> n\n");
  EXPECT_FALSE(r.holds);
  EXPECT_TRUE(r.report.starts_with(
      "fixture.walk:2: the game ended (the player quit) before this input was read\n"))
      << r.report;
}

TEST_F(WalkTest, TheWorldItselfIsNeverChanged) {
  const testing::Files before = testing::CleanWorld();
  // Taking rewrites Hall.wpd; quitting writes the configuration and the log.
  EXPECT_TRUE(Walk("> n\n> take lamp\n> q\n= quit\n").holds);
  // The game played on a scratch copy of the texts the world was read into.
  MemoryDisk after = world_.ScratchCopy();
  // The count would tell of an added file, the loop of a missing or altered one.
  EXPECT_EQ(after.List().size(), before.size());
  for (const auto& [name, content] : before) {
    ASSERT_NE(after.Get(name), nullptr) << name;
    EXPECT_EQ(*after.Get(name), content) << name;
  }
}

}  // namespace
}  // namespace vellumark::world
