/*
 * Turns a handle that merely names a file into a readable descriptor, returned only once fstat
 * confirms it is the same regular file.
 */
#include "posix/regular_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vellumark {

int OpenThroughHandle(int path, const struct stat& named,
                      const std::function<int(int flags)>& reopen) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  char through[64];
  std::snprintf(through, sizeof through, "/proc/self/fd/%d", path);
  int fd = ::open(through, kFlags);
  if (fd < 0 && errno == ENOENT) fd = reopen(kFlags);
  struct stat opened;
  // Inode numbers are unique only within one filesystem, so the device must match too.
  if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
                  opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace vellumark
