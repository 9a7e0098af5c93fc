#include "posix/folder_watch.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "posix/real_disk.h"
#include "store/position_store.h"
#include "support/temp_dir.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The real folder, counting how often it is listed.
class CountingDisk : public Disk {
 public:
  explicit CountingDisk(std::unique_ptr<Disk> disk) : disk_(std::move(disk)) {}
  std::vector<std::string> List() override {
    ++listings;
    return disk_->List();
  }
  std::uint64_t Generation() override { return disk_->Generation(); }
  bool Settled() override { return disk_->Settled(); }
  FolderChanges Changes() override { return disk_->Changes(); }
  void StopWatching() override { disk_->StopWatching(); }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    return disk_->OpenRead(name);
  }
  bool Replace(const std::string& name, std::string_view content) override {
    return disk_->Replace(name, content);
  }
  bool Append(const std::string& name, std::string_view content) override {
    return disk_->Append(name, content);
  }
  int listings = 0;

 private:
  std::unique_ptr<Disk> disk_;
};

void Write(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

struct FolderWatchTest : ::testing::Test {
  TempDir dir;
  CountingDisk disk{MakeRealDisk(dir.path().string())};
  PositionStore store{disk};
  void SetUp() override {
    Write(dir.path() / "Road.wpd");
    ASSERT_TRUE(disk.Changes().watched) << "this file system gives no inotify events";
  }
};

// Right after the folder changed its timestamps cannot be trusted, yet the
// watch tells every change at once: no lookup lists the folder again.
TEST_F(FolderWatchTest, ChangesMadeByOthersShowAtOnceWithoutAListing) {
  EXPECT_EQ(store.Resolve("cellar.wpd"), std::nullopt);
  const int listings = disk.listings;
  Write(dir.path() / "Cellar.wpd");
  EXPECT_EQ(store.Resolve("CELLAR.wpd"), "Cellar.wpd");
  fs::rename(dir.path() / "Road.wpd", dir.path() / "Lane.wpd");
  EXPECT_EQ(store.Resolve("road.wpd"), std::nullopt);
  EXPECT_EQ(store.Resolve("lane.wpd"), "Lane.wpd");
  fs::remove(dir.path() / "Cellar.wpd");
  EXPECT_EQ(store.Resolve("cellar.wpd"), std::nullopt);
  fs::create_symlink("Lane.wpd", dir.path() / "Path.wpd");
  EXPECT_EQ(store.Resolve("path.wpd"), "Path.wpd");
  // Only what a listing would hold: no folder, no FIFO.
  fs::create_directory(dir.path() / "Attic.wpd");
  ASSERT_EQ(::mkfifo((dir.path() / "Pipe.wpd").c_str(), 0600), 0);
  EXPECT_EQ(store.Resolve("attic.wpd"), std::nullopt);
  EXPECT_EQ(store.Resolve("pipe.wpd"), std::nullopt);
  // The game's own writes, through the same disk.
  ASSERT_TRUE(store.Replace("Tower12345.wpd", "t"));
  EXPECT_EQ(store.Resolve("tower123.wpd"), "Tower123.wpd");
  ASSERT_TRUE(store.Replace("lane.wpd", "new"));
  EXPECT_EQ(store.Resolve("LANE.wpd"), "Lane.wpd");
  EXPECT_EQ(disk.listings, listings);
  EXPECT_FALSE(disk.Settled());
}

// Another program's changes reach this one's watch as they happen, while
// the store only looks at the watch: they show at the next lookup.
TEST_F(FolderWatchTest, AnotherProgramsChangesShowAtTheNextLookup) {
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
  const int listings = disk.listings;
  for (int round = 0; round < 3; ++round) {
    const std::string made = "Cellar" + std::to_string(round) + ".wpd";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Write(dir.path() / made);
      std::error_code ignored;
      fs::remove(dir.path() / ("Cellar" + std::to_string(round - 1) + ".wpd"), ignored);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(store.Resolve(made), made);
    if (round > 0) {
      EXPECT_EQ(store.Resolve("Cellar" + std::to_string(round - 1) + ".wpd"), std::nullopt);
    }
  }
  EXPECT_EQ(disk.listings, listings);
}

// Where the kernel's signal for the watch's events cannot arrive, the
// watch's queue is read at every lookup instead.
TEST(FolderWatch, WithItsSignalBlockedTheWatchIsStillRead) {
  sigset_t io, before;
  sigemptyset(&io);
  sigaddset(&io, SIGIO);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &io, &before), 0);
  {
    TempDir dir;
    Write(dir.path() / "Road.wpd");
    CountingDisk disk{MakeRealDisk(dir.path().string())};
    PositionStore store(disk);
    EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
    const int listings = disk.listings;
    Write(dir.path() / "Cellar.wpd");
    EXPECT_EQ(store.Resolve("CELLAR.wpd"), "Cellar.wpd");
    fs::remove(dir.path() / "Road.wpd");
    EXPECT_EQ(store.Resolve("road.wpd"), std::nullopt);
    EXPECT_EQ(disk.listings, listings);
  }
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
}

// The run's last writes come after the watch is taken down: the files that
// match are found without a listing, and what others change from then on
// still shows, through the folder's timestamps.
TEST_F(FolderWatchTest, AfterTheWatchComesDownTheLastWritesNeedNoListing) {
  Write(dir.path() / "VelCFG.wpd");
  Write(dir.path() / "VelLOG.wpd");
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
  Write(dir.path() / "Cellar.wpd");  // seen by the watch only
  const int listings = disk.listings;
  store.StopWatching();
  EXPECT_FALSE(disk.Changes().watched);
  EXPECT_EQ(store.Resolve("CELLAR.wpd"), "Cellar.wpd");
  ASSERT_TRUE(store.Replace("VelCFG.wpd", "2"));
  EXPECT_NE(store.OpenRead("VelLOG.wpd"), nullptr);
  ASSERT_TRUE(store.Append("VelLOG.wpd", "record"));
  EXPECT_EQ(disk.listings, listings);
  Write(dir.path() / "Attic.wpd");
  EXPECT_EQ(store.Resolve("attic.wpd"), "Attic.wpd");
  fs::remove(dir.path() / "Road.wpd");
  EXPECT_EQ(store.Resolve("road.wpd"), std::nullopt);
  std::ifstream log(dir.path() / "VelLOG.wpd", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "xrecord");
}

// More changes between two lookups than the kernel queues for the watch:
// the events are lost, the overflow says so, and a room made after them is
// still found.
TEST_F(FolderWatchTest, ARoomMadeAfterTheWatchsQueueOverflowedIsFound) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  long limit = 16384;
  limit_file >> limit;
  if (limit > 200000) GTEST_SKIP() << "the watch queues " << limit << " events";
  EXPECT_EQ(store.Resolve("cellar.wpd"), std::nullopt);
  for (long i = 0; i <= limit / 2 + 16; ++i) {
    const fs::path passing = dir.path() / ("Passing" + std::to_string(i) + ".txt");
    Write(passing);
    fs::remove(passing);
  }
  Write(dir.path() / "Cellar.wpd");
  EXPECT_EQ(store.Resolve("CELLAR.wpd"), "Cellar.wpd");
}

TEST_F(FolderWatchTest, AFolderThatIsRemovedHoldsNothing) {
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
  fs::remove_all(dir.path());
  EXPECT_EQ(store.Resolve("road.wpd"), std::nullopt);
  fs::create_directory(dir.path());  // for the TempDir to remove
}

// Without a watch the folder's timestamps judge, as on a file system that
// gives no events.
TEST(FolderWatch, WithoutAWatchChangesShowThroughTheFolderTimestamps) {
  TempDir dir;
  CountingDisk disk{MakeRealDisk(dir.path().string(), DiskAccess::kReadWrite, false)};
  PositionStore store(disk);
  EXPECT_FALSE(disk.Changes().watched);
  EXPECT_EQ(store.Resolve("road.wpd"), std::nullopt);
  Write(dir.path() / "Road.wpd");
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
  fs::remove(dir.path() / "Road.wpd");
  EXPECT_EQ(store.Resolve("road.wpd"), std::nullopt);
}

}  // namespace
}  // namespace vellumark
