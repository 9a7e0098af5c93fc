#include "posix/path_program_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness.h"
#include "posix/signals.h"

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
  std::ofstream(bin / "Exit") << "#!/bin/sh\nPATH=/usr/bin:/bin\ntrap '' TERM\necho $$ > '" << started.string()
                              << ".tmp'\nmv '" << started.string() << ".tmp' '" << started.string()
                              << "'\nexec sleep 60\n";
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

}  // namespace
}  // namespace vellumark
