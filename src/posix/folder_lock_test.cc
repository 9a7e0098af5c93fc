#include "posix/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "host/run_end.h"
#include "posix/signals.h"
#include "support/temp_dir.h"

namespace vellumark {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

int OpenFolder(const TempDir& dir, int flags = O_RDONLY | O_DIRECTORY) {
  return ::open(dir.path().c_str(), flags | O_CLOEXEC);
}

// Another game or program holding the folder's lock (a descriptor of its
// own, as another process has), letting go when told or at the end.
class Holder {
 public:
  explicit Holder(const TempDir& dir) : fd_(OpenFolder(dir)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~Holder() {
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // Lets go after `delay`; released() is true from just before.
  void ReleaseAfter(std::chrono::milliseconds delay) {
    thread_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      released_ = true;
      ::flock(fd_, LOCK_UN);
    });
  }
  bool released() const { return released_; }

 private:
  int fd_;
  std::atomic<bool> released_ = false;
  std::thread thread_;
};

void RaiseAndWait(int signal) {
  ::kill(::getpid(), signal);
  while (PendingStopSignal() != signal) std::this_thread::sleep_for(1ms);
}

TEST(LockFolder, WaitsAsLongAsAnotherHoldsItAndSaysSoOnceAfterASecond) {
  const struct {
    std::chrono::milliseconds held;
    int notices;
  } cases[] = {{20ms, 0}, {1500ms, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held.count());
    TempDir dir;
    const int fd = OpenFolder(dir);
    Holder holder(dir);
    holder.ReleaseAfter(c.held);
    int notices = 0;
    LockWait wait;
    wait.still_waiting = [&] {
      ++notices;
      EXPECT_FALSE(holder.released());
    };
    const auto lock = LockFolder(fd, wait);
    EXPECT_NE(lock, nullptr);
    EXPECT_TRUE(holder.released()) << "taken while the other still held it";
    EXPECT_EQ(notices, c.notices);
    // Held now: nobody else gets it until it is let go.
    const int other = OpenFolder(dir);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    ::close(fd);
  }
}

// During play any stop signal ends the wait; once the run is ending after
// one, only a further one does.
TEST(LockFolder, AStopSignalEndsTheWaitWithoutTakingTheLock) {
  InstallSignalHandling();
  const struct {
    const char* what;
    bool ending;
    int before;                  // a stop signal pending when the wait begins
    int during;                  // one that comes while it waits
    std::optional<int> stopped;  // nullopt: the lock is taken when let go
  } cases[] = {
      {"during play", false, 0, SIGINT, SIGINT},
      {"pending at a wait during play", false, SIGTERM, 0, SIGTERM},
      {"ending after the stop", true, SIGINT, 0, std::nullopt},
      {"a further stop at the end", true, SIGINT, SIGTERM, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const int fd = OpenFolder(dir);
    Holder holder(dir);
    if (c.before != 0) RaiseAndWait(c.before);
    std::thread signaller;
    if (c.during != 0) {
      signaller = std::thread([&c] {
        std::this_thread::sleep_for(100ms);
        ::kill(::getpid(), c.during);
      });
    } else {
      holder.ReleaseAfter(300ms);
    }
    LockWait wait;
    wait.ending = c.ending;
    std::optional<int> stopped;
    try {
      const auto lock = LockFolder(fd, wait);
      EXPECT_NE(lock, nullptr);
      EXPECT_TRUE(holder.released());
    } catch (const InputStopped& stop) {
      stopped = stop.signal;
      EXPECT_FALSE(holder.released());
    }
    if (signaller.joinable()) signaller.join();
    EXPECT_EQ(stopped, c.stopped);
    ClearStopSignal();
    ::close(fd);
  }
}

// A descriptor that cannot be locked stands for a file system that refuses
// to lock a folder: no lock, at once, and no wait.
TEST(LockFolder, AFolderThatCannotBeLockedGivesNoLock) {
  TempDir dir;
  const int path_only = OpenFolder(dir, O_PATH | O_DIRECTORY);
  ASSERT_GE(path_only, 0);
  int notices = 0;
  LockWait wait;
  wait.still_waiting = [&] { ++notices; };
  EXPECT_EQ(LockFolder(path_only, wait), nullptr);
  EXPECT_EQ(LockFolder(-1, wait), nullptr);
  EXPECT_EQ(notices, 0);
  ::close(path_only);
}

}  // namespace
}  // namespace vellumark
