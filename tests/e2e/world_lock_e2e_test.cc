// The real game while another program holds the world folder's lock (anyone
// who can read the folder can: `flock -x DIR sleep 20`): it waits for as long
// as that takes, says so, writes nothing meanwhile, and a stop signal ends
// the run in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPrompt = "NSEWUDHQ ?:";
constexpr const char* kHeld =
    "Another game or program holds this world; waiting until it lets go...";

// The inode of every entry: a file rewritten with the bytes it had is still
// a new file.
std::map<std::string, ino_t> Inodes(const fs::path& folder) {
  std::map<std::string, ino_t> inodes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) == 0) inodes[entry.path().filename()] = st.st_ino;
  }
  return inodes;
}

// Another program holding the folder's lock.
class FolderHolder {
 public:
  explicit FolderHolder(const fs::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderHolder() { ::close(fd_); }
  FolderHolder(const FolderHolder&) = delete;
  FolderHolder& operator=(const FolderHolder&) = delete;
  void Take() { ASSERT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0); }
  void Release() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// Longer than the 5 s after which games used to write without the lock.
TEST(WorldLockEndToEnd, AGameWaitsAsLongAsAnotherProgramHoldsTheFolderAndWritesNothing) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  FolderHolder holder(dir.path());
  ChildOptions options;
  options.folder = dir.path();
  options.keep_input_open = true;
  Child game(options);
  ASSERT_TRUE(game.WaitForOccurrences(kPrompt, 1)) << game.out();
  holder.Take();
  const auto before = Snapshot(dir.path());
  const auto inodes = Inodes(dir.path());
  const auto typed = std::chrono::steady_clock::now();
  ASSERT_TRUE(game.Write("take lamp\n"));
  ASSERT_TRUE(game.WaitForOutput(kHeld)) << game.out();
  std::this_thread::sleep_until(typed + 6s);
  EXPECT_EQ(Differences(before, Snapshot(dir.path())), "");
  EXPECT_EQ(Inodes(dir.path()), inodes) << "a file was rewritten without the lock";
  EXPECT_EQ(Occurrences(game.out(), kPrompt), 1) << "the TAKE went on without the lock";
  holder.Release();
  ASSERT_TRUE(game.WaitForOccurrences(kPrompt, 2)) << game.out();
  ASSERT_TRUE(game.Write("n\ndrop\nq\n"));
  const ChildResult r = game.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(Occurrences(r.out, kHeld), 1);
  EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "North.wpd"))[11], " LAMP");
  EXPECT_EQ(ItemCount(dir.path(), "LAMP"), 1);
}

// A stop signal while a DROP waits: the DROP does not happen; the run ends in
// order and puts the lamp down once the lock comes. A further signal while
// the end waits gives the lamp up, and standard error says so.
TEST(WorldLockEndToEnd, AStopWhileWaitingEndsTheRunInOrder) {
  const struct {
    const char* what;
    bool second_signal;
    int exit_code;
    int lamps;
  } cases[] = {
      {"one stop", false, 128 + SIGINT, 1},
      {"a further stop", true, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeSmallWorld(dir.path());
    FolderHolder holder(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.keep_input_open = true;
    Child game(options);
    ASSERT_TRUE(game.Write("take lamp\nn\n"));
    ASSERT_TRUE(game.WaitForOccurrences(kPrompt, 3)) << game.out();
    holder.Take();
    const auto before = Snapshot(dir.path());
    ASSERT_TRUE(game.Write("drop\n"));
    ASSERT_TRUE(game.WaitForOccurrences(kHeld, 1)) << game.out();
    game.Signal(SIGINT);
    // The ending run waits for the lock too, and says so again.
    ASSERT_TRUE(game.WaitForOccurrences(kHeld, 2)) << game.out();
    EXPECT_EQ(Differences(before, Snapshot(dir.path())), "");
    if (c.second_signal) {
      game.Signal(SIGTERM);
    } else {
      holder.Release();
    }
    const ChildResult r = game.Wait();
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_EQ(ItemCount(dir.path(), "LAMP"), c.lamps);
    if (c.second_signal) {
      EXPECT_EQ(r.err, "LAMP could not be saved anywhere; you stood at North.\n");
      EXPECT_EQ(Differences(before, Snapshot(dir.path())), "");
    } else {
      EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "North.wpd"))[11], " LAMP");
      EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "VelCFG.wpd"))[1], "North");
    }
  }
}

}  // namespace
}  // namespace vellumark::testing
