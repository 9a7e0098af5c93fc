#include "play/lifecycle.h"

#include <gtest/gtest.h>

#include "play/information.h"
#include "support/harness.h"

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
      {{"/?"}, true, false},
      {{"/??"}, false, false},
      {{"x", "/?"}, false, false},
      {{"/debug"}, false, true},
      {{"/Debug"}, false, true},
      {{"/DEBUG"}, false, true},
      {{"/de", "bug"}, false, true},
      {{"plain", "words"}, false, false},
      // An argument with blanks is split at them, as a command line is.
      {{"/? x"}, true, false},
      {{"", " /?"}, true, false},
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

}  // namespace
}  // namespace vellumark

namespace vellumark {
namespace {

TEST(CheckParams, StartSwitchStoresUpToEightCapitalsInTheConfiguration) {
  struct Case {
    std::vector<std::string> args;
    const char* stored;
  } cases[] = {
      {{"/pheaven"}, "HEAVEN"},
      {{"/PHEAVEN"}, "HEAVEN"},
      {{"/Pabcdefghij"}, "ABCDEFGH"},
      {{"x/Proad"}, "ROAD"},
      {{"/P heaven"}, "HEAVEN"},
      // The sound switch is not part of the name, wherever it stands.
      {{"/pheaven", "--no-sound"}, "HEAVEN"},
      {{"--no-sound", "/pheaven"}, "HEAVEN"},
  };
  for (const auto& c : cases) {
    Harness h(c.args);
    h.WriteConfig("Start", "ANGELFEATHER", "BROOMSTICK", 5);
    for (const char* name : {"Start", "Heaven", "Abcdefgh", "Road"}) {
      h.WritePosition(std::string(name) + ".wpd", testing::Room(name));
    }
    CheckParams(h.game());
    const auto config = h.Lines("VelCFG.wpd");
    ASSERT_GE(config.size(), 5u) << c.args[0];
    EXPECT_EQ(config[0], "6") << c.args[0];
    EXPECT_EQ(config[1], c.stored) << c.args[0];
    EXPECT_EQ(config[3], "ANGELFEATHER") << c.args[0];
    EXPECT_EQ(h.console.Transcript(), "") << c.args[0];
  }
}

// Tunes hold the prompt back by their length, unless sound is off: then the
// Heaven prompt comes with no pause at all, neither for the opening tune nor
// for Heaven's own.
TEST(RunGame, WithoutSoundNoTuneHoldsThePromptBack) {
  using namespace std::chrono_literals;
  struct Case {
    std::vector<std::string> args;
    Sound sound;
    std::chrono::microseconds paused;  // before the first prompt
  } cases[] = {
      {{"/PHEAVEN"}, Sound::kOn, (43000 + 72000) * 50us},
      {{"/PHEAVEN", "--no-sound"}, Sound::kOn, 0us},
      {{"--no-sound", "/PHEAVEN"}, Sound::kOn, 0us},
      {{"/PHEAVEN"}, Sound::kOff, 0us},  // what a front end without sound asks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Harness h;
    ASSERT_EQ(h.Run(), 0);  // the first run writes the example world
    h.console.ClearLog();
    h.console.AddInput("q");
    SilentSpeaker speaker(h.clock);  // a note is a pause of its length
    Platform platform{h.console, speaker, h.clock, *h.disk, h.runner, c.args, c.sound};
    ASSERT_EQ(RunGame(platform), 0);

    std::chrono::microseconds paused{0};
    bool prompted = false;
    for (const auto& e : h.console.events()) {
      if (e.kind == ScriptedConsole::Event::kReadLine) {
        prompted = true;
        break;
      }
      if (e.kind == ScriptedConsole::Event::kPause) paused += std::chrono::microseconds(e.a);
    }
    EXPECT_TRUE(prompted);
    EXPECT_EQ(paused, c.paused);
    EXPECT_NE(h.console.Transcript().find("Moves: 1 NSEWUDHQ ?:"), std::string::npos);
    EXPECT_NE(h.console.Transcript().find("Heaven"), std::string::npos);
  }
}

// A run starts only where a file loads, and only such a position is stored:
// a start switch without a file keeps the stored start, a stored start
// without a file gives way to Start, each after a notice and a key.
TEST(RunGame, AStartWithoutAFileFallsBackWithANoticeAndIsNeverStored) {
  struct Case {
    std::vector<std::string> args;
    const char* stored;      // in the configuration before the run
    const char* notice;      // the notices, in order
    const char* afterwards;  // stored by the run's Q
  } cases[] = {
      {{"/PNOWHERE"},
       "Kitchen",
       "Start position \"NOWHERE\" not found; playing from Kitchen.\n",
       "Kitchen"},
      {{"/P"}, "Kitchen", "Start position \"\" not found; playing from Kitchen.\n", "Kitchen"},
      // The name runs on into the next argument.
      {{"/Pstart", "x"},
       "Start",
       "Start position \"STARTX\" not found; playing from Start.\n",
       "Start"},
      {{"/P  heaven  x"},
       "Kitchen",
       "Start position \"HEAVENX\" not found; playing from Kitchen.\n",
       "Kitchen"},
      {{}, "Cellar", "Start position \"Cellar\" not found; playing from Start.\n", "Start"},
      {{}, "", "Start position \"\" not found; playing from Start.\n", "Start"},
      {{"/PNOWHERE"},
       "Cellar",
       "Start position \"Cellar\" not found; playing from Start.\n"
       "Start position \"NOWHERE\" not found; playing from Start.\n",
       "Start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    Harness h(c.args);
    h.WriteConfig(c.stored);
    h.WritePosition("Start.wpd", testing::Room("Start", {}, "", {"The start."}));
    h.WritePosition("Kitchen.wpd", testing::Room("Kitchen", {}, "", {"The kitchen."}));
    h.WritePosition("Heaven.wpd", testing::Room("Heaven", {}, "", {"Clouds."}));
    h.WriteFile("VelLOG.wpd", "New Start\r\n");
    const int notices = testing::Occurrences(c.notice, "\n");
    for (int i = 0; i < notices; ++i) h.console.AddInput("k");
    h.console.AddInput("q");
    EXPECT_EQ(h.Run(), 0);
    const std::string text = h.console.Transcript();
    EXPECT_NE(text.find(c.notice), std::string::npos) << text;
    EXPECT_EQ(h.console.pending_input(), 0u);
    const bool at_start = c.afterwards == std::string("Start");
    EXPECT_NE(text.find(at_start ? "The start." : "The kitchen."), std::string::npos);
    EXPECT_EQ(h.Lines("VelCFG.wpd")[1], c.afterwards);
    EXPECT_EQ(h.runner.runs, std::vector<std::string>{"Exit win"});
    EXPECT_EQ(h.Files(), (std::vector<std::string>{"Heaven.wpd", "Kitchen.wpd", "Start.wpd",
                                                   "VelCFG.wpd", "VelLOG.wpd"}));
  }
}

// Control characters in the arguments are made safe as typed ones are: none
// reaches the screen or the configuration, whose lines they would break, and
// the next run reads the configuration as usual.
TEST(RunGame, ControlCharactersInTheArgumentsReachNoFileAndNoScreen) {
  struct Case {
    std::string arg;
    const char* stored;
  } cases[] = {
      {"/Pab\rcd", "Start"},
      {"/Pab\ncd", "Start"},
      {"/Pab\x1a"
       "cd",
       "Start"},
      {"/Pab\x1b[2Jcd", "Start"},
      {std::string("/Pab\0cd", 7), "Start"},
      {"/P\theaven", "HEAVEN"},  // a tab is a blank, at which arguments split
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    Harness h({c.arg});
    h.WriteConfig("Start");
    h.WritePosition("Start.wpd", testing::Room("Start", {}, "", {"The start."}));
    h.WritePosition("Heaven.wpd", testing::Room("Heaven", {}, "", {"Clouds."}));
    const bool notice = c.stored == std::string("Start");
    if (notice) h.console.AddInput("k");
    h.console.AddInput("q");
    EXPECT_EQ(h.Run(), 0);
    const std::string text = h.console.Transcript();
    if (notice) {
      EXPECT_NE(text.find("Start position \"AB?"), std::string::npos);
    }
    for (const char ch : text) EXPECT_FALSE(ch != '\n' && ch >= 0 && ch < 0x20) << int(ch);
    std::string config = h.ReadFile("VelCFG.wpd");
    for (std::size_t at; (at = config.find("\r\n")) != std::string::npos;) config.erase(at, 2);
    for (const char ch : config) EXPECT_FALSE(ch >= 0 && ch < 0x20) << int(ch);
    EXPECT_EQ(h.Lines("VelCFG.wpd")[1], c.stored);

    // The next run reads that configuration as any other.
    Harness next;
    for (const std::string& name : h.Files()) next.WriteFile(name, h.ReadFile(name));
    next.console.AddInput("q");
    EXPECT_EQ(next.Run(), 0) << next.console.Transcript();
    EXPECT_EQ(next.console.pending_input(), 0u);
  }
}

// With not even Start to play, the run says which file is missing and ends
// with the code of a file that could not be read, writing nothing.
TEST(RunGame, NoStartToFallBackToEndsWithCode100) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"/PNOWHERE"}}) {
    Harness h(args);
    h.WriteConfig("Cellar");
    h.WriteFile("VelLOG.wpd", "New Start\r\n");
    const std::string config = h.ReadFile("VelCFG.wpd");
    EXPECT_EQ(h.Run(), 100);
    EXPECT_NE(h.console.Transcript().find(
                  "Start position \"Cellar\" not found, and Start.wpd is missing.\n"),
              std::string::npos);
    EXPECT_EQ(h.ReadFile("VelCFG.wpd"), config);
    EXPECT_EQ(h.ReadFile("VelLOG.wpd"), "New Start\r\n");
    EXPECT_TRUE(h.runner.runs.empty());
  }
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
  for (const char* named : {"/?", "/DEBUG", "/Pname", "--no-sound", "--version", "man vellumark"}) {
    EXPECT_NE(help->find(named), std::string::npos) << named;
  }
}

}  // namespace
}  // namespace vellumark
