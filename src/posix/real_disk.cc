// The world folder on the file system, reached through one directory handle
// so that every name is looked up inside it.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

#include "console/disk.h"
#include "console/run_end.h"
#include "posix/folder_lock.h"

namespace vellumark {
namespace {

// A change within this time of the folder's last timestamp may share that
// timestamp (coarse clocks; some file systems keep 2-second times).
constexpr std::int64_t kSettleNanoseconds = 3'000'000'000;
// Temporary files start with a dot and hold no other dot, so their name part
// is empty and they can never match a position name.
constexpr char kTempPrefix[] = ".vm-tmp-";
constexpr int kMaxLinkHops = 8;
// A temporary file older than this was left by a run that was killed while
// writing; a live write lasts milliseconds.
constexpr std::int64_t kStaleTempNanoseconds = 60'000'000'000;

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class FdSource : public ByteSource {
 public:
  FdSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw RuntimeError{100, name_};
    }
  }

 private:
  int fd_;
  std::string name_;
};

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class RealDisk : public Disk {
 public:
  explicit RealDisk(const std::string& folder)
      : dir_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    RemoveStaleTemporaries();
  }
  ~RealDisk() override {
    if (dir_ >= 0) ::close(dir_);
  }
  RealDisk(const RealDisk&) = delete;
  RealDisk& operator=(const RealDisk&) = delete;

  std::vector<std::string> List() override {
    std::vector<std::string> names;
    if (dir_ < 0) return names;
    const int fd = ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
      bool wanted = entry->d_type == DT_REG || entry->d_type == DT_LNK;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat st;
        wanted = ::fstatat(dir_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
      }
      if (wanted) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
  }

  // Clears away the temporary files of runs that were killed mid-write, so
  // they do not pile up in the world folder.
  void RemoveStaleTemporaries() {
    if (dir_ < 0) return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (const std::string& name : List()) {
      if (name.rfind(kTempPrefix, 0) != 0) continue;
      struct stat st;
      if (::fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        continue;
      }
      if (Nanoseconds(now) - Nanoseconds(st.st_mtim) > kStaleTempNanoseconds) {
        ::unlinkat(dir_, name.c_str(), 0);
      }
    }
  }

  std::uint64_t Generation() override {
    struct stat st;
    if (dir_ < 0 || ::fstat(dir_, &st) != 0) return 0;
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint64_t part :
         {static_cast<std::uint64_t>(Nanoseconds(st.st_mtim)),
          static_cast<std::uint64_t>(Nanoseconds(st.st_ctim)), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_size),
          static_cast<std::uint64_t>(st.st_nlink)}) {
      h = (h ^ part) * 1099511628211ull;
    }
    return h == 0 ? 1 : h;
  }

  bool Settled() override {
    struct stat st;
    if (dir_ < 0 || ::fstat(dir_, &st) != 0) return true;
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t latest = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
    const std::int64_t age = Nanoseconds(now) - latest;
    // A timestamp in the future cannot hide a change: the next one differs.
    return age < 0 || age > kSettleNanoseconds;
  }

  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    if (dir_ < 0 || !IsPlainEntryName(name)) return nullptr;
    const int fd = OpenInside(name);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<FdSource>(fd, name);
  }

  bool Replace(const std::string& name, std::string_view content) override {
    if (dir_ < 0 || !IsPlainEntryName(name)) return false;
    struct stat old;
    const bool keep_mode =
        ::fstatat(dir_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    // Renaming over a file needs only the folder's permission: a file its
    // owner made read-only (or immutable) must still refuse the new bytes.
    if (keep_mode && ::faccessat(dir_, name.c_str(), W_OK, AT_EACCESS) != 0) return false;
    std::string temp;
    const int fd = CreateTemp(temp);
    if (fd < 0) return false;
    bool ok = (!keep_mode || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, content) &&
              ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::renameat(dir_, temp.c_str(), dir_, name.c_str()) == 0;
    if (!ok) {
      ::unlinkat(dir_, temp.c_str(), 0);
      return false;
    }
    // The new file is in place; syncing the folder only makes the rename
    // durable, so its outcome cannot undo the replacement.
    ::fsync(dir_);
    return true;
  }

  bool Append(const std::string& name, std::string_view content) override {
    if (dir_ < 0 || !IsPlainEntryName(name)) return false;
    struct stat st;
    if (::fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return AppendByReplacing(name, content);
      if (!S_ISREG(st.st_mode)) return false;
    } else if (errno != ENOENT) {
      return false;
    }
    const int fd = ::openat(dir_, name.c_str(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                O_NOCTTY,
                            0666);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && !WriteAll(fd, content)) {
      // Take back a partly written record; the append has failed either way.
      [[maybe_unused]] const int undone = ::ftruncate(fd, st.st_size);
      ok = false;
    }
    return (::close(fd) == 0) && ok;
  }

  std::unique_ptr<FolderLock> Lock() override { return LockFolder(dir_); }

 private:
  // Opens `name` for reading without leaving the folder: a symbolic link is
  // followed only while it stays beneath the folder.
  int OpenInside(const std::string& name) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    open_how how{};
    how.flags = kFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
      const long fd = ::syscall(SYS_openat2, dir_, name.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno != ENOSYS && errno != EPERM) return -1;
      break;
    }
    // Without openat2: follow only links that name another file of this folder.
    std::string current = name;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
      const int fd = ::openat(dir_, current.c_str(), kFlags | O_NOFOLLOW);
      if (fd >= 0 || errno != ELOOP) return fd;
      char target[256];
      const ssize_t n = ::readlinkat(dir_, current.c_str(), target, sizeof target);
      if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return -1;
      current.assign(target, static_cast<std::size_t>(n));
      if (!IsPlainEntryName(current)) return -1;
    }
    return -1;
  }

  int CreateTemp(std::string& temp) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      temp = kTempPrefix;
      for (int i = 0; i < 12; ++i) temp += kLetters[random() % (sizeof kLetters - 1)];
      const int fd = ::openat(dir_, temp.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
  }

  // A link is never written through: the entry becomes a file of its own
  // holding what the link showed (when it showed a file inside) and the text.
  bool AppendByReplacing(const std::string& name, std::string_view content) {
    std::string text;
    if (auto source = OpenRead(name)) {
      char buffer[4096];
      try {
        while (const std::size_t n = source->Read(buffer, sizeof buffer)) text.append(buffer, n);
      } catch (const RuntimeError&) {
        return false;
      }
    }
    text += content;
    return Replace(name, text);
  }

  int dir_;
};

}  // namespace

std::unique_ptr<Disk> MakeRealDisk(std::string folder) { return std::make_unique<RealDisk>(folder); }

}  // namespace vellumark
