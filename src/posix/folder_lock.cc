#include "posix/folder_lock.h"

#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "host/run_end.h"
#include "posix/signals.h"

namespace vellumark {
namespace {

// A holder lets go without telling anyone: the lock is tried this often.
constexpr int kRetryMilliseconds = 10;
// Most holds last milliseconds; a wait this long is worth a word.
constexpr std::chrono::seconds kTellAfter{1};

class FlockLock : public FolderLock {
 public:
  explicit FlockLock(int fd) : fd_(fd) {}
  ~FlockLock() override { ::flock(fd_, LOCK_UN); }
  FlockLock(const FlockLock&) = delete;
  FlockLock& operator=(const FlockLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FolderLock> LockFolder(int dir_fd, const LockWait& wait) {
  if (dir_fd < 0) return nullptr;
  const int stops_before = StopSignalsReceived();
  const auto started = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    // Drain first, then test: a signal after the test still wakes the poll.
    DrainSignalWakeups();
    if (::flock(dir_fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<FlockLock>(dir_fd);
    if (errno == EINTR) continue;
    // EINVAL, ENOLCK, EOPNOTSUPP and the like: this folder cannot be locked.
    if (errno != EWOULDBLOCK) return nullptr;
    const bool stopped =
        wait.ending ? StopSignalsReceived() != stops_before : PendingStopSignal() != 0;
    if (stopped) throw InputStopped{PendingStopSignal()};
    if (!told && std::chrono::steady_clock::now() - started >= kTellAfter) {
      told = true;
      if (wait.still_waiting) wait.still_waiting();
    }
    pollfd wake = {SignalWakeFd(), POLLIN, 0};
    // Without signal handling the descriptor is -1 and poll only sleeps.
    ::poll(&wake, 1, kRetryMilliseconds);
  }
}

}  // namespace vellumark
