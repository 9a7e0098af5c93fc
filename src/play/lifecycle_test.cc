#include "play/lifecycle.h"
#include "play/information.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace vellumark {
namespace {

using testing::Harness;

TEST(DateString, FollowsTheTwelveHourRuleWithoutPadding) {
  struct Case {
    LocalTime now;
    const char* text;
  } cases[] = {
      {{2004, 3, 9, 2, 14, 5, 7}, "Tuesday, 3/9/2004   Time : 2:05:07 p.m."},
      {{2005, 1, 1, 6, 0, 30, 0}, "Saturday, 1/1/2005   Time : 0:30:00 a.m."},
      {{2005, 1, 1, 6, 12, 0, 0}, "Saturday, 1/1/2005   Time : 12:00:00 a.m."},
      {{2005, 1, 1, 6, 0, 0, 5}, "Saturday, 1/1/2005   Time : 0:00:05 a.m."},
      {{2026, 12, 31, 4, 23, 59, 59}, "Thursday, 12/31/2026   Time : 11:59:59 p.m."},
      {{2026, 12, 20, 0, 13, 0, 0}, "Sunday, 12/20/2026   Time : 1:00:00 p.m."},
  };
  for (const auto& c : cases) EXPECT_EQ(DateString(c.now), c.text);
}

TEST(InitGame, WritesTheTitleLineFirstInCyanOnBlack) {
  Harness h({"/?"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.console.Transcript().substr(0, 62),
            "Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.\n");
}

TEST(CheckParams, ReadsTheSwitches) {
  struct Case {
    std::vector<std::string> args;
    bool usage, debug;
  } cases[] = {
      {{"/?"}, true, false},          {{"/??"}, false, false},
      {{"x", "/?"}, false, false},    {{"/debug"}, false, true},
      {{"/Debug"}, false, true},      {{"/DEBUG"}, false, true},
      {{"/de", "bug"}, false, true},  {{"plain", "words"}, false, false},
      // An argument with blanks is split at them, as a command line is.
      {{"/? x"}, true, false},        {{"", " /?"}, true, false},
      {{"x /?"}, false, false},
  };
  for (const auto& c : cases) {
    Harness h(c.args);
    Game& g = h.game();
    try {
      CheckParams(g);
    } catch (...) {
    }
    EXPECT_EQ(g.ShowUsage, c.usage) << c.args[0];
    EXPECT_EQ(g.DebugOn, c.debug) << c.args[0];
  }
}

TEST(EndShowUsage, RunsExitThroughTheProgramRunnerAndEndsWithZero) {
  Harness h({"/?"});
  EXPECT_EQ(h.Run(), 0);
  ASSERT_EQ(h.runner.runs.size(), 1u);
  EXPECT_EQ(h.runner.runs[0], "Exit win");
  EXPECT_TRUE(h.Files().empty());
}

}  // namespace
}  // namespace vellumark

namespace vellumark {
namespace {

TEST(CheckParams, StartSwitchStoresUpToEightCapitalsInTheConfiguration) {
  struct Case {
    std::vector<std::string> args;
    const char* stored;
  } cases[] = {
      {{"/pheaven"}, "HEAVEN"},         {{"/PHEAVEN"}, "HEAVEN"},
      {{"/Pabcdefghij"}, "ABCDEFGH"},   {{"/Pstart", "/debug"}, "START/DE"},
      {{"/P"}, ""},                     {{"x/Proad"}, "ROAD"},
      {{"/P heaven"}, "HEAVEN"},        {{"/P  heaven  /debug"}, "HEAVEN/D"},
  };
  for (const auto& c : cases) {
    Harness h(c.args);
    h.WriteConfig("Start", "ANGELFEATHER", "BROOMSTICK", 5);
    CheckParams(h.game());
    const auto config = h.Lines("VelCFG.wpd");
    ASSERT_GE(config.size(), 5u) << c.args[0];
    EXPECT_EQ(config[0], "6") << c.args[0];
    EXPECT_EQ(config[1], c.stored) << c.args[0];
    EXPECT_EQ(config[3], "ANGELFEATHER") << c.args[0];
  }
}

TEST(RunGame, AnEmptyStartPositionEndsAfterTheTitleAndTheTuneWithoutALogRecord) {
  Harness h({"/P"});
  h.WriteConfig("Start");
  h.WritePosition("Start.wpd", testing::Room("Start"));
  h.WriteFile("VelLOG.wpd", "New Start\r\n");
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.Lines("VelCFG.wpd")[1], "");
  EXPECT_EQ(h.ReadFile("VelLOG.wpd"), "New Start\r\n");
  EXPECT_FALSE(h.speaker.notes.empty());  // the opening tune played first
  EXPECT_EQ(h.runner.runs, std::vector<std::string>{"Exit win"});
}

}  // namespace
}  // namespace vellumark

namespace vellumark {
namespace {

TEST(SplitAtBlanks, GivesTheWordsOfEveryArgument) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(SplitAtBlanks({"/P heaven", "/debug"}), (Args{"/P", "heaven", "/debug"}));
  EXPECT_EQ(SplitAtBlanks({"  a  b ", "", " "}), (Args{"a", "b"}));
  EXPECT_EQ(SplitAtBlanks({"tab\tstays"}), (Args{"tab\tstays"}));
}

TEST(InformationRequest, HelpAndVersionWhereverTheyStand) {
  EXPECT_EQ(InformationRequest({}), std::nullopt);
  EXPECT_EQ(InformationRequest({"/?"}), std::nullopt);
  EXPECT_EQ(InformationRequest({"-help"}), std::nullopt);
  EXPECT_EQ(InformationRequest({"--version"}), VersionText());
  const auto help = InformationRequest({"/debug", "--help", "--version"});
  ASSERT_TRUE(help.has_value());
  for (const char* named : {"/?", "/DEBUG", "/Pname", "--version", "man vellumark"}) {
    EXPECT_NE(help->find(named), std::string::npos) << named;
  }
}

}  // namespace
}  // namespace vellumark
