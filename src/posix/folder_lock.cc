#include "posix/folder_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vellumark {
namespace {

// Another game holds the lock only for one read-change-write: milliseconds.
constexpr int kWaitSteps = 500;
constexpr useconds_t kStepMicroseconds = 10'000;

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

std::unique_ptr<FolderLock> LockFolder(int dir_fd) {
  if (dir_fd < 0) return nullptr;
  for (int step = 0; step < kWaitSteps; ++step) {
    if (::flock(dir_fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<FlockLock>(dir_fd);
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return nullptr;
    ::usleep(kStepMicroseconds);
  }
  return nullptr;
}

}  // namespace vellumark
