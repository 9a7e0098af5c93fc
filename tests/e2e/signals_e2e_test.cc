// Stop signals during play, from a pipe and in a real terminal: the run ends
// in order whatever it was waiting for. The carried item lies where the
// player stood, the configuration and the log record the run, and the
// terminal gets back the mode it had before.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrompt = "NSEWUDHQ ?:";

// The world after an orderly end at North with the lamp in hand.
void ExpectLampPutDownAtNorth(const fs::path& world) {
  const auto north = CrLfLines(ReadBytes(world / "North.wpd"));
  ASSERT_EQ(north.size(), 12u);
  EXPECT_EQ(north[11], " LAMP");
  EXPECT_EQ(ItemCount(world, "LAMP"), 1);
  const auto config = CrLfLines(ReadBytes(world / "VelCFG.wpd"));
  ASSERT_GE(config.size(), 5u);
  EXPECT_EQ(config[0], "2");
  EXPECT_EQ(config[1], "North");
  EXPECT_NE(ReadBytes(world / "VelLOG.wpd").find("Vellumark Attempt Number 1\r\nNorth\r\n"),
            std::string::npos);
  EXPECT_TRUE(TemporaryFiles(world).empty());
}

// Input from a pipe: the signal comes while the game waits for a line.
TEST(SignalsEndToEnd, AStopSignalAtAnyReadEndsTheRunInOrder) {
  const struct {
    int signal;
    const char* read;
    std::string input;  // after taking the lamp and going north
    std::string shown;  // on the screen once the game waits
  } cases[] = {
      {SIGINT, "command", "", "Moves: 3 NSEWUDHQ ?:"},
      {SIGTERM, "command", "", "Moves: 3 NSEWUDHQ ?:"},
      {SIGHUP, "command", "", "Moves: 3 NSEWUDHQ ?:"},
      {SIGTERM, "key", "look\n", "You don't see anything interesting."},
      {SIGINT, "prayer answer", "pray\n", "Who do you usually pray to? :"},
      {SIGHUP, "builder dialogue", "zbuild\nA room\n", "FILE this position as"},
      {SIGTERM, "number", "zmodify\n\n", "Line to Modify:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.read) + ", signal " + std::to_string(c.signal));
    TempDir dir;
    MakeSmallWorld(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.keep_input_open = true;
    Child child(options);
    child.Write("take lamp\nn\n");
    ASSERT_TRUE(child.WaitForOutput("A cold wind.")) << child.out();
    child.Write(c.input);
    if (!c.input.empty()) {
      ASSERT_TRUE(child.WaitForOutput("Moves: 3 NSEWUDHQ ?: " + c.input.substr(0, 4)))
          << child.out();
    }
    ASSERT_TRUE(child.WaitForOutput(c.shown)) << child.out();
    child.Signal(c.signal);
    const ChildResult r = child.Wait(std::chrono::seconds(20));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, 128 + c.signal);
    ExpectLampPutDownAtNorth(dir.path());
  }
}

#define SKIP_WITHOUT_TMUX() \
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// Takes the lamp and goes north in a real terminal.
void TakeLampNorth(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
  tmux.TypeLine("take lamp");
  ASSERT_TRUE(tmux.WaitForText("You are holding :LAMP")) << tmux.Screen();
  tmux.TypeLine("n");
  ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
}

TEST(SignalsEndToEnd, StopSignalsInATerminalPutTheItemDownAndRestoreTheMode) {
  SKIP_WITHOUT_TMUX();
  const struct {
    int signal;
    bool by_key;   // Ctrl-C typed rather than the signal sent
    bool suspend;  // Ctrl-Z and fg first
  } cases[] = {
      {SIGINT, true, false}, {SIGTERM, false, false}, {SIGHUP, false, false},
      {SIGINT, true, true},  {SIGTERM, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.signal) + (c.suspend ? " after Ctrl-Z" : ""));
    TempDir dir;
    MakeSmallWorld(dir.path());
    TmuxSession tmux(dir.path(), {});
    TakeLampNorth(tmux);
    if (c.suspend) {
      tmux.SendKeys({"C-z"});
      ASSERT_TRUE(tmux.WaitForStop()) << tmux.Screen();
      EXPECT_EQ(tmux.ModeWhenStopped(), tmux.ModeBefore());
      tmux.Resume();
      ASSERT_TRUE(tmux.WaitForText("A cold wind.")) << tmux.Screen();
      ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Screen();
    }
    tmux.Type("dr");  // half a command typed when the signal comes
    ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + " dr")) << tmux.Screen();
    if (c.by_key) {
      tmux.SendKeys({"C-c"});
    } else {
      tmux.Signal(c.signal);
    }
    EXPECT_EQ(tmux.WaitForExit(), 128 + c.signal) << tmux.Screen();
    EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
    ExpectLampPutDownAtNorth(dir.path());
  }
}

// The state letter of a process, or 0 when there is none.
char ProcessState(pid_t pid) {
  const std::string text = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// A stop signal while the Exit program runs after the end of play reaches
// what that program started too: nothing of it outlives the game.
TEST(SignalsEndToEnd, NothingTheExitProgramStartedOutlivesAStop) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  TempDir bin;
  const fs::path child_file = bin.path() / "child";
  std::ofstream(bin.path() / "Exit")
      << "#!/bin/sh\nPATH=/usr/bin:/bin\nsleep 30 &\necho $! > '" << child_file.string()
      << ".tmp'\nmv '" << child_file.string() << ".tmp' '" << child_file.string() << "'\nwait\n";
  fs::permissions(bin.path() / "Exit", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", bin.path().c_str(), 1);
  ChildOptions options;
  options.folder = dir.path();
  options.input = "q\n";
  Child game(options);
  setenv("PATH", path.c_str(), 1);
  for (int i = 0; i < 2000 && !fs::exists(child_file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fs::exists(child_file)) << game.out();
  const pid_t child = std::stoi(ReadBytes(child_file));
  game.Signal(SIGTERM);
  const ChildResult r = game.Wait(std::chrono::seconds(20));
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_TRUE(r.exited) << "killed by signal " << r.signal;
  // A process left for another parent to reap counts as gone.
  bool runs = true;
  for (int i = 0; i < 200 && runs; ++i) {
    runs = ProcessState(child) != 0 && ProcessState(child) != 'Z';
    if (runs) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(runs) << "the Exit program's sleep still runs";
  if (runs) kill(child, SIGKILL);
}

}  // namespace
}  // namespace vellumark::testing
