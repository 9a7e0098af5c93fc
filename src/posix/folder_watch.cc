#include "posix/folder_watch.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vellumark {
namespace {

constexpr std::uint32_t kEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

// File systems that report only the changes made on this machine, or none.
bool GivesAllEvents(int dir_fd) {
  struct statfs fs;
  if (::fstatfs(dir_fd, &fs) != 0) return false;
  static constexpr unsigned long kRemote[] = {
      NFS_SUPER_MAGIC,       SMB_SUPER_MAGIC,  0xFF534D42 /* CIFS */,
      0xFE534D42 /* SMB2 */, FUSE_SUPER_MAGIC, V9FS_MAGIC,
      CEPH_SUPER_MAGIC,      AFS_SUPER_MAGIC,  CODA_SUPER_MAGIC,
      0x01161970 /* GFS2 */, 0x7461636f /* OCFS2 */};
  const auto type = static_cast<unsigned long>(fs.f_type);
  return std::find(std::begin(kRemote), std::end(kRemote), type) == std::end(kRemote);
}

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::Start(int dir_fd, const std::string& folder,
                                                std::string ignored_prefix) {
  if (dir_fd < 0 || !GivesAllEvents(dir_fd)) return nullptr;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat opened, watched;
  // The watch must be on the folder this disk opened, not on one that was
  // put in its place since.
  const int wd = ::inotify_add_watch(fd, folder.c_str(), kEvents);
  if (wd < 0 || ::fstat(dir_fd, &opened) != 0 || ::stat(folder.c_str(), &watched) != 0 ||
      opened.st_dev != watched.st_dev || opened.st_ino != watched.st_ino) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FolderWatch>(new FolderWatch(fd, wd, dir_fd, std::move(ignored_prefix)));
}

FolderWatch::~FolderWatch() { Stop(); }

void FolderWatch::Stop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void FolderWatch::Remove() {
  if (fd_ < 0 || removed_) return;
  // Its last event (IN_IGNORED) is never read: the instance is only closed.
  ::inotify_rm_watch(fd_, wd_);
  removed_ = true;
}

FolderChanges FolderWatch::Changes() {
  FolderChanges changes;
  if (fd_ < 0 || removed_) return changes;
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      Stop();
      return {};
    }
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) changes.overflowed = true;
      if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
        Stop();
        return {};
      }
      if ((event.mask & IN_ISDIR) || event.len == 0) continue;
      std::string entry(name, ::strnlen(name, event.len));
      if (!ignored_prefix_.empty() && entry.rfind(ignored_prefix_, 0) == 0) continue;
      names.push_back(std::move(entry));
    }
  }
  changes.watched = true;
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // What each entry is now: a later change shows in a later event.
  for (std::string& name : names) {
    struct stat st;
    const bool present = ::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    changes.entries.push_back({std::move(name), present});
  }
  return changes;
}

}  // namespace vellumark
