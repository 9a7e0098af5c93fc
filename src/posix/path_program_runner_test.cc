#include "posix/path_program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "posix/signals.h"
#include "support/temp_dir.h"

namespace vellumark {
namespace {

// Runs with the current folder and PATH set for one test, and puts both
// back afterwards.
class ProgramRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    if (const char* path = std::getenv("PATH")) old_path_ = path;
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    setenv("PATH", old_path_.c_str(), 1);
  }

  // An "Exit" script in `folder` that notes where it ran from and its
  // arguments in the file `marker`.
  void MakeExit(const std::filesystem::path& folder, const std::string& marker,
                bool executable = true) {
    std::filesystem::create_directories(folder);
    const auto script = folder / "Exit";
    std::ofstream(script) << "#!/bin/sh\necho \"$0 $*\" > '" << (dir_.path() / marker).string()
                          << "'\nread line && echo read >> '" << (dir_.path() / marker).string()
                          << "'\nexit 3\n";
    chmod(script.c_str(), executable ? 0755 : 0644);
  }
  std::string Marker(const std::string& name) const {
    std::ifstream in(dir_.path() / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Ran(const std::string& name) const { return std::filesystem::exists(dir_.path() / name); }

  testing::TempDir dir_;
  std::filesystem::path old_cwd_;
  std::string old_path_;
};

TEST_F(ProgramRunnerTest, RunsExitFromAnAbsolutePathFolderOnly) {
  MakeExit(dir_.path(), "from_current");
  MakeExit(dir_.path() / "rel", "from_relative");
  MakeExit(dir_.path() / "noexec", "from_noexec", false);
  std::filesystem::create_directories(dir_.path() / "isdir" / "Exit");
  MakeExit(dir_.path() / "bin", "from_bin");
  const std::string path = ":.:rel:" + (dir_.path() / "noexec").string() + ":" +
                           (dir_.path() / "isdir").string() + ":" + (dir_.path() / "bin").string();
  setenv("PATH", path.c_str(), 1);

  PathProgramRunner runner;
  runner.Run("Exit", "win");

  EXPECT_FALSE(Ran("from_current")) << "a program in the current folder ran";
  EXPECT_FALSE(Ran("from_relative"));
  EXPECT_FALSE(Ran("from_noexec"));
  ASSERT_TRUE(Ran("from_bin"));
  // Its own name and the command line as arguments; its input is empty, so
  // a read ends at once instead of waiting on the player's keyboard.
  EXPECT_EQ(Marker("from_bin"), (dir_.path() / "bin" / "Exit").string() + " win\n");
}

TEST_F(ProgramRunnerTest, NothingToRunIsNoFailure) {
  MakeExit(dir_.path(), "from_current");
  setenv("PATH", "", 1);
  PathProgramRunner runner;
  runner.Run("Exit", "win");
  unsetenv("PATH");
  runner.Run("Exit", "win");
  EXPECT_FALSE(Ran("from_current"));
}

// The hook that gives the terminal back runs before the program starts.
TEST_F(ProgramRunnerTest, ReleasesTheTerminalBeforeTheProgramStarts) {
  const auto bin = dir_.path() / "bin";
  std::filesystem::create_directories(bin);
  const auto released = dir_.path() / "released";
  std::ofstream(bin / "Exit") << "#!/bin/sh\n[ -e '" << released.string() << "' ] && echo yes > '"
                              << (dir_.path() / "saw").string() << "'\n";
  chmod((bin / "Exit").c_str(), 0755);
  setenv("PATH", bin.c_str(), 1);
  PathProgramRunner runner([&] { std::ofstream(released) << "x"; });
  runner.Run("Exit", "win");
  EXPECT_EQ(Marker("saw"), "yes\n");
}

// A program that ignores the stop signal passed on to it is killed after
// the grace time, so the game still ends.
TEST_F(ProgramRunnerTest, AProgramIgnoringTheStopSignalIsKilledAfterTheGraceTime) {
  InstallSignalHandling();
  const auto bin = dir_.path() / "bin";
  std::filesystem::create_directories(bin);
  const auto started = dir_.path() / "started";
  std::ofstream(bin / "Exit") << "#!/bin/sh\nPATH=/usr/bin:/bin\ntrap '' TERM\necho $$ > '"
                              << started.string() << ".tmp'\nmv '" << started.string() << ".tmp' '"
                              << started.string() << "'\nexec sleep 60\n";
  chmod((bin / "Exit").c_str(), 0755);
  setenv("PATH", bin.c_str(), 1);
  std::thread stopper([&] {
    for (int i = 0; i < 2000 && !std::filesystem::exists(started); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(getpid(), SIGTERM);
  });
  PathProgramRunner runner({}, std::chrono::milliseconds(200));
  EXPECT_EQ(runner.Run("Exit", "win"), SIGTERM);  // so the run ends as a stopped one
  stopper.join();
  EXPECT_EQ(PendingStopSignal(), SIGTERM);
  ClearStopSignal();
  const pid_t pid = std::stoi(Marker("started"));
  EXPECT_NE(kill(pid, 0), 0) << "the program still runs";
}

// The state letter of a process in /proc, or 0 when there is none.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// The processes of group `group` that still run (not ended, not zombies).
std::vector<pid_t> LiveMembers(pid_t group) {
  std::vector<pid_t> members;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (getpgid(pid) == group && ProcessState(pid) != 'Z' && ProcessState(pid) != 0) {
      members.push_back(pid);
    }
  }
  return members;
}

// The Exit program runs in a group of its own. A stop signal reaches the
// program at once and everything it started; what is left after the grace
// time, or once the program has ended, is killed: no process of the group
// outlives the game.
TEST_F(ProgramRunnerTest, AStopSignalReachesTheProgramsGroupAndLeavesNothingOfIt) {
  InstallSignalHandling();
  const struct {
    const char* what;
    const char* body;  // the script after it noted its process id
    std::chrono::milliseconds grace;
  } cases[] = {
      {"a child that ends on the signal", "sleep 30 &\necho $! > child\nwait\n",
       std::chrono::milliseconds(200)},
      {"a child that ignores it", "(trap '' TERM; exec sleep 30) &\necho $! > child\nwait\n",
       std::chrono::milliseconds(200)},
      {"a program that ignores it too",
       "trap '' TERM\n(trap '' TERM; exec sleep 30) &\necho $! > child\nsleep 30\n",
       std::chrono::milliseconds(200)},
      // With the grace time of the game: the signal comes first, and the
      // program ends on it by itself, noting that it did.
      {"a program that ends on it",
       "trap 'echo stopped >> got; exit 0' TERM\nsleep 30 &\necho $! > child\nwait\n",
       std::chrono::seconds(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bin = dir_.path() / "bin";
    std::filesystem::create_directories(bin);
    const auto started = dir_.path() / "started";
    std::filesystem::remove(started);
    std::filesystem::remove(dir_.path() / "child");
    std::filesystem::remove(dir_.path() / "got");
    std::ofstream(bin / "Exit") << "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '" << started.string()
                                << ".tmp'\nmv '" << started.string() << ".tmp' '"
                                << started.string() << "'\n"
                                << c.body;
    chmod((bin / "Exit").c_str(), 0755);
    setenv("PATH", bin.c_str(), 1);
    std::thread stopper([&] {
      for (int i = 0; i < 2000 && Marker("child").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      kill(getpid(), SIGTERM);
    });
    PathProgramRunner runner({}, c.grace);
    EXPECT_EQ(runner.Run("Exit", "win"), SIGTERM);
    stopper.join();
    ClearStopSignal();
    const pid_t program = std::stoi(Marker("started"));
    const pid_t child = std::stoi(Marker("child"));
    // Killed processes are gone at once; one left for another parent to
    // reap counts as gone.
    bool child_runs = true;
    std::vector<pid_t> left;
    for (int i = 0; i < 200; ++i) {
      left = LiveMembers(program);
      child_runs = ProcessState(child) != 0 && ProcessState(child) != 'Z';
      if (left.empty() && !child_runs) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(child_runs) << "what the program started still runs";
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the group still run";
    if (child_runs) kill(child, SIGKILL);
    if (c.grace == std::chrono::seconds(2)) {
      EXPECT_EQ(Marker("got"), "stopped\n");
    }
  }
}

// A program of a group of its own is stopped when it reads the terminal;
// it is killed then, so the game does not wait for it for ever.
TEST_F(ProgramRunnerTest, AProgramStoppedForTheTerminalIsKilled) {
  const auto bin = dir_.path() / "bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "Exit") << "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '"
                              << (dir_.path() / "started").string() << "'\nkill -TTIN $$\n"
                              << "echo went on > '" << (dir_.path() / "after").string() << "'\n";
  chmod((bin / "Exit").c_str(), 0755);
  setenv("PATH", bin.c_str(), 1);
  std::atomic<bool> returned = false;
  std::atomic<bool> rescued = false;
  // Should the runner wait for ever, the program is killed from here, and
  // the test fails.
  std::thread guard([&] {
    for (int i = 0; i < 1000 && !returned; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!returned && !Marker("started").empty()) {
      rescued = true;
      kill(std::stoi(Marker("started")), SIGKILL);
    }
  });
  PathProgramRunner runner;
  runner.Run("Exit", "win");
  returned = true;
  guard.join();
  EXPECT_FALSE(rescued) << "the runner waited for a stopped program";
  EXPECT_FALSE(Ran("after"));
}

}  // namespace
}  // namespace vellumark
