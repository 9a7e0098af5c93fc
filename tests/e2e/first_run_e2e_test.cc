// The first run of the real program in a real folder, with other writers
// and stops around it: it never replaces a file, and a first run that did
// not finish is finished by the next.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAuthorsStart = "Start READ*MyBook\r\nMy own start, saved just now.\r\n";

bool HaveStrace() { return fs::exists("/usr/bin/strace"); }

// strace running the game with its renameat2 calls held up by `inject`.
std::vector<std::string> StraceArgs(const std::string& inject) {
  return GameUnderStrace({"-e", "trace=renameat2", "-e", inject});
}

// The example world as a first run in an empty folder writes it.
std::vector<std::string> ExampleEntries() {
  TempDir dir;
  ChildOptions options;
  options.folder = dir.path();
  Child game(options);
  const ChildResult r = game.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return Entries(dir.path());
}

// The author saves Start.wpd while the first run writes it: after the game
// looked and found no such file, before its own file is put in place. The
// game's move into place refuses to replace what is there now, so the
// author's file is kept, and the rest of the world is written around it.
TEST(FirstRunEndToEnd, AStartSavedByTheAuthorWhileTheFirstRunWritesIsKept) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::vector<std::string> example = ExampleEntries();
  TempDir dir;
  ChildOptions options;
  options.folder = dir.path();
  options.program = "/usr/bin/strace";
  // The second move into place (the log is the first, Start.wpd the next)
  // waits 700 ms before it happens.
  options.args = StraceArgs("inject=renameat2:delay_enter=700000:when=2");
  Child game(options);
  bool saved = false;
  for (int i = 0; i < 4000 && !saved; ++i) {
    // Start.wpd's own file is written and waits to be moved into place.
    if (fs::exists(dir.path() / "Vellog.wpd") && !TemporaryFiles(dir.path()).empty()) {
      std::ofstream(dir.path() / "Start.wpd", std::ios::binary) << kAuthorsStart;
      saved = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_TRUE(saved);
  const ChildResult r = game.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadBytes(dir.path() / "Start.wpd"), kAuthorsStart);
  EXPECT_EQ(Entries(dir.path()), example);
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// A first run stopped with SIGKILL while it writes the example world leaves
// no configuration: the next run is a first run again and writes what is
// missing, keeping every file that is there; the run after it plays.
TEST(FirstRunEndToEnd, AFirstRunKilledPartWayIsFinishedByTheNext) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::vector<std::string> example = ExampleEntries();
  TempDir dir;
  ChildOptions options;
  options.folder = dir.path();
  options.program = "/usr/bin/strace";
  // Every move into place from the fifth on waits 300 ms: time to stop it.
  options.args = StraceArgs("inject=renameat2:delay_enter=300000:when=5+");
  {
    Child game(options);
    // A loaded machine (or a sanitizer build) may take long to reach the
    // fourth file; the wait ends as soon as it is there. The files in place
    // are counted from one listing: a temporary file made between two
    // listings would make the count wrap around.
    const auto in_place = [&dir] {
      std::vector<std::string> names = Entries(dir.path());
      std::erase_if(names, [](const std::string& name) { return name.starts_with(".vm-tmp-"); });
      return names.size();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (in_place() < 4 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The game itself, not strace, which would only let go of it.
    const std::string children = ReadBytes("/proc/" + std::to_string(game.pid()) + "/task/" +
                                           std::to_string(game.pid()) + "/children");
    ASSERT_FALSE(children.empty());
    kill(std::stoi(children), SIGKILL);
    game.Wait();
  }
  std::vector<std::string> left = Entries(dir.path());
  std::erase_if(left, [](const std::string& name) { return name.starts_with(".vm-tmp-"); });
  ASSERT_GE(left.size(), 4u);
  ASSERT_LT(left.size(), example.size());
  EXPECT_FALSE(fs::exists(dir.path() / "VelCFG.wpd"));
  const std::string start = ReadBytes(dir.path() / "Start.wpd");

  ChildOptions again;
  again.folder = dir.path();
  Child second(again);
  const ChildResult r = second.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("A small example set of TEXT ADVENTURE files has been created !"),
            std::string::npos)
      << r.out;
  // A half-written file of the killed run may be left under its temporary
  // name until it is old enough to be cleared; no position file is.
  std::vector<std::string> after = Entries(dir.path());
  std::erase_if(after, [](const std::string& name) { return name.starts_with(".vm-tmp-"); });
  EXPECT_EQ(after, example);
  EXPECT_EQ(ReadBytes(dir.path() / "Start.wpd"), start);

  again.input = "q\n";
  Child third(again);
  const ChildResult played = third.Wait();
  EXPECT_EQ(played.exit_code, 0) << played.out;
  EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "VelCFG.wpd")).at(0), "2");
}

}  // namespace
}  // namespace vellumark::testing
