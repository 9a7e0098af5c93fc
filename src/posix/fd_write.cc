/*
 * Repeats write(2) on whatever part is still unsent until nothing is left; the throwing form wraps
 * the one that returns false.
 */
#include "posix/fd_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/run_end.h"

namespace vellumark {

bool TryWriteToFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out = {fd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      // Also reached when write returns 0, so the loop cannot spin without progress.
      return false;
    }
  }
  return true;
}

void WriteToFd(int fd, std::string_view bytes) {
  if (!TryWriteToFd(fd, bytes)) throw RuntimeError{101, "Write", true};
}

}  // namespace vellumark
