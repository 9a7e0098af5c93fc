#include "posix/folder_watch.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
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

// Raised by every watch that signals its events, whichever it is: each of
// them then reads its queue once.
std::atomic<std::uint32_t> events_signalled{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

extern "C" void OnWatchEvent(int) { events_signalled.fetch_add(1, std::memory_order_relaxed); }

// Has the kernel raise SIGIO whenever the watch of `fd` queues an event, so
// that an empty queue is known without asking it. False where that cannot be
// relied on: SIGIO handled by someone else, or blocked in this thread.
bool SignalEvents(int fd) {
  static const bool handled = [] {
    struct sigaction old {};
    if (::sigaction(SIGIO, nullptr, &old) != 0) return false;
    if ((old.sa_flags & SA_SIGINFO) != 0 ||
        (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN)) {
      return false;
    }
    struct sigaction action {};
    action.sa_handler = OnWatchEvent;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGIO, &action, nullptr) == 0;
  }();
  if (!handled) return false;
  sigset_t blocked;
  if (::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGIO) != 0) {
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETOWN, ::getpid()) == 0 &&
         ::fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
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
  std::unique_ptr<FolderWatch> watch(new FolderWatch(fd, wd, dir_fd, std::move(ignored_prefix)));
  // Events queued before the signal was asked for raised none: the first
  // look reads the queue anyway.
  watch->seen_ = events_signalled.load() - 1;
  watch->signalled_ = SignalEvents(fd);
  return watch;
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
  if (signalled_) {
    // Loaded before the queue is read: an event queued meanwhile is read
    // now or, at the latest, at the next look.
    const std::uint32_t signalled = events_signalled.load();
    if (signalled == seen_) {
      changes.watched = true;
      return changes;
    }
    seen_ = signalled;
  }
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
