// The world folder on the file system, reached through one directory handle
// so that every name is looked up inside it.
#include "posix/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <unordered_set>
#include <utility>

#include "host/disk.h"
#include "host/run_end.h"
#include "posix/folder_lock.h"
#include "posix/folder_settle.h"
#include "posix/folder_watch.h"
#include "posix/regular_open.h"
#include "posix/signals.h"
#include "posix/unique_fd.h"
#include "text/fnv_hash.h"

namespace vellumark {
namespace {

// Temporary files start with a dot and hold no other dot, so their name part
// is empty and they can never match a position name.
constexpr char kTempPrefix[] = ".vm-tmp-";
constexpr int kMaxLinkHops = 8;
// A temporary file older than this was left by a run that was killed while
// writing; a live write lasts milliseconds.
constexpr std::int64_t kStaleTempNanoseconds = 60'000'000'000;
// A log that must become a file of its own keeps at most this much of its
// end: a link may lead to a file of any size.
constexpr off_t kMaxCopiedLog = 1 << 20;
// A file read further than this is no world file: from there on a stop
// signal ends the read at once instead of after the bounded rest.
constexpr std::size_t kStopCheckedAfter = 64 * 1024;
// Only the permission bits carry over to a rewritten file: never setuid,
// setgid or sticky, which would grant the rewriting user's rights.
constexpr mode_t kPermissionBits = 0777;
// The bytes of directory records one read of a listing takes.
constexpr std::size_t kListingBytes = 64 * 1024;

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class FdSource : public ByteSource {
 public:
  // A file opened after a stop signal is read by the orderly end of the run:
  // only a read that was going on when the signal came is cut short.
  FdSource(int fd, std::string name)
      : fd_(fd), name_(std::move(name)), stop_checked_(PendingStopSignal() == 0) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  std::optional<FileStamp> Stamp() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                     Nanoseconds(st.st_ctim), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_dev)};
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    if (stop_checked_ && read_ > kStopCheckedAfter) {
      if (const int signal = PendingStopSignal(); signal != 0) throw InputStopped{signal};
    }
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) {
        read_ += static_cast<std::size_t>(n);
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) throw RuntimeError{100, name_};
    }
  }

 private:
  int fd_;
  std::string name_;
  bool stop_checked_;
  std::size_t read_ = 0;
};

// The mode a new file gets: what the umask lets through of 0666.
mode_t NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// Whether `st` may be rewritten. The mode bits decide for root too, for whom
// access checks always pass: a file without any write bit is read-only.
bool Writable(int dir, const char* name, const struct stat& st) {
  return (st.st_mode & 0222) != 0 && ::faccessat(dir, name, W_OK, AT_EACCESS) == 0;
}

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
  RealDisk(const std::string& folder, DiskAccess access, bool watch)
      : dir_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        writable_(access == DiskAccess::kReadWrite),
        new_file_mode_(NewFileMode()) {
    // Watching starts before anything is listed, so no change falls between.
    if (watch) watch_ = FolderWatch::Start(dir_, folder, kTempPrefix);
  }
  ~RealDisk() override {
    watch_.reset();
    if (dir_ >= 0) ::close(dir_);
  }
  RealDisk(const RealDisk&) = delete;
  RealDisk& operator=(const RealDisk&) = delete;

  std::vector<std::string> List() override {
    struct IntoVector : EntrySink {
      void Take(std::string_view name) override { names.emplace_back(name); }
      std::vector<std::string> names;
    } into;
    // Sized once for what the folder held last time.
    into.names.reserve(last_listed_ + last_listed_ / 16);
    ListInto(into);
    return std::move(into.names);
  }

  void ListInto(EntrySink& sink) override {
    if (dir_ < 0) return;
    const UniqueFd folder(::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return;
    // The kernel's records are taken as they come, many at a read, without
    // the stream of a DIR on top (which costs system calls of its own).
    const std::unique_ptr<char[]> records(new char[kListingBytes]);
    // The game's first listing also clears away the temporary files of runs
    // that were killed mid-write, so they do not pile up in the world folder.
    const bool clear_temporaries = std::exchange(temporaries_uncleared_, false);
    if (TypesWatched()) unsure_.clear();
    std::size_t listed = 0;
    for (;;) {
      const ssize_t got = ::getdents64(folder.get(), records.get(), kListingBytes);
      if (got < 0 && errno == EINTR) continue;
      // An error ends the listing where it stands, as the end does.
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(records.get() + at);
        at += entry->d_reclen;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (clear_temporaries && name.starts_with(kTempPrefix) && RemoveIfStale(name)) continue;
        sink.Take(name);
        ++listed;
        if (TypesWatched() && entry->d_type != DT_REG) unsure_.emplace(name);
      }
    }
    listed_ = TypesWatched();
    last_listed_ = listed;
  }

  bool RemoveIfStale(std::string_view name) {
    const std::string entry(name);
    struct stat st;
    if (::fstatat(dir_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      return false;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (Nanoseconds(now) - Nanoseconds(st.st_mtim) <= kStaleTempNanoseconds) return false;
    return ::unlinkat(dir_, entry.c_str(), 0) == 0;
  }

  std::uint64_t Generation() override {
    struct stat st;
    if (dir_ < 0 || ::fstat(dir_, &st) != 0) return 0;
    return Saw(st);
  }

  bool Settled() override {
    struct stat st;
    if (dir_ < 0 || ::fstat(dir_, &st) != 0) return true;
    Saw(st);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return FolderSettled({Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)}, Nanoseconds(now),
                         SteadyNanoseconds() - seen_since_);
  }

  FolderChanges Changes() override {
    if (!watch_) return {};
    FolderChanges changes = watch_->Changes();
    if (!changes.watched || changes.overflowed) {
      unsure_.clear();
      listed_ = false;
      types_watched_ = changes.watched;
    } else {
      for (const EntryChange& change : changes.entries) unsure_.insert(change.name);
    }
    types_fresh_ = types_watched_;
    return changes;
  }

  void StopWatching() override {
    if (!watch_) return;
    watch_->Remove();
    // Nothing tells of changes to what the last listing showed any more.
    unsure_.clear();
    listed_ = false;
    types_watched_ = false;
  }

  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    const bool fresh = std::exchange(types_fresh_, false);
    const bool known = fresh && listed_ && !unsure_.contains(name);
    const int fd = known ? OpenKnownRegular(name) : OpenRegular(name);
    if (fd < 0) return nullptr;
    return std::make_unique<FdSource>(fd, name);
  }

  bool Replace(const std::string& name, std::string_view content) override {
    if (!writable_ || dir_ < 0 || !IsPlainEntryName(name)) return false;
    struct stat old;
    const bool keep_mode =
        ::fstatat(dir_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    // Renaming over a file needs only the folder's permission: a file its
    // owner made read-only (or immutable) must still refuse the new bytes.
    if (keep_mode && !Writable(dir_, name.c_str(), old)) return false;
    std::string temp;
    if (!WriteTemp(content, keep_mode ? &old : nullptr, temp)) return false;
    if (::renameat(dir_, temp.c_str(), dir_, name.c_str()) != 0) {
      ::unlinkat(dir_, temp.c_str(), 0);
      return false;
    }
    // The new file is in place; syncing the folder only makes the rename
    // durable, so its outcome cannot undo the replacement.
    ::fsync(dir_);
    return true;
  }

  Created Create(const std::string& name, std::string_view content) override {
    if (!writable_ || dir_ < 0 || !IsPlainEntryName(name)) return Created::kFailed;
    struct stat st;
    if (::fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return Created::kExisted;
    std::string temp;
    if (!WriteTemp(content, nullptr, temp)) return Created::kFailed;
    // Put in place only if the name is still free, at the moment of the move.
    long moved = ::syscall(SYS_renameat2, dir_, temp.c_str(), dir_, name.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      moved = ::linkat(dir_, temp.c_str(), dir_, name.c_str(), 0);
      if (moved == 0 || errno == EEXIST) ::unlinkat(dir_, temp.c_str(), 0);
    }
    const int error = errno;
    if (moved != 0) {
      ::unlinkat(dir_, temp.c_str(), 0);
      return error == EEXIST ? Created::kExisted : Created::kFailed;
    }
    ::fsync(dir_);
    return Created::kNew;
  }

  bool Append(const std::string& name, std::string_view content) override {
    if (!writable_ || dir_ < 0 || !IsPlainEntryName(name)) return false;
    struct stat st;
    if (::fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return AppendByReplacing(name, content);
      if (!S_ISREG(st.st_mode)) return false;
      // A file with other names is shared with whoever holds them: never
      // written through, like a link.
      if (st.st_nlink > 1) return AppendByReplacing(name, content);
      if (!Writable(dir_, name.c_str(), st)) return false;
    } else if (errno != ENOENT) {
      return false;
    }
    const int fd =
        ::openat(dir_, name.c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                 new_file_mode_);
    if (fd < 0) return false;
    // The entry may have changed since it was looked at.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
              (st.st_mode & 0222) != 0;
    if (ok && !WriteAll(fd, content)) {
      // Take back a partly written record; the append has failed either way.
      [[maybe_unused]] const int undone = ::ftruncate(fd, st.st_size);
      ok = false;
    }
    return (::close(fd) == 0) && ok;
  }

  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override { return LockFolder(dir_, wait); }

 private:
  // Opens `name` for reading when it is a regular file inside the folder.
  // What the entry is, is found out before it is opened for reading (opening
  // some devices has effects of its own, opening a FIFO waits): first a
  // handle that only names it, then the file itself through that handle.
  int OpenRegular(const std::string& name) {
    if (dir_ < 0 || !IsPlainEntryName(name)) return -1;
    const int path = OpenInside(name, O_PATH | O_CLOEXEC);
    if (path < 0) return -1;
    struct stat named;
    if (::fstat(path, &named) != 0 || !S_ISREG(named.st_mode)) {
      ::close(path);
      return -1;
    }
    // An entry the watch keeps an eye on is vouched for once it shows itself
    // a regular file (the entry itself, not a link to one).
    struct stat own;
    if (listed_ && unsure_.contains(name) &&
        ::fstatat(dir_, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(own.st_mode) &&
        own.st_ino == named.st_ino && own.st_dev == named.st_dev) {
      unsure_.erase(name);
    }
    const int fd =
        OpenThroughHandle(path, named, [&](int flags) { return OpenInside(name, flags); });
    ::close(path);
    return fd;
  }

  // The common case in one open: an entry that the folder's listing or an
  // earlier open showed to be a regular file, with no change to it reported by
  // the watch since the caller asked for changes just now. An entry replaced in
  // the moment between is caught by the check after the open, and any other
  // surprise takes the careful way.
  int OpenKnownRegular(const std::string& name) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    if (dir_ < 0 || !IsPlainEntryName(name)) return -1;
    // A plain name opened without following a link cannot lead out of the
    // folder: the plain open needs none of the resolve rules of OpenInside.
    int fd;
    do {
      fd = ::openat(dir_, name.c_str(), kFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      unsure_.insert(name);
      return OpenRegular(name);
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      unsure_.insert(name);
      return -1;
    }
    return fd;
  }

  // The generation of the folder as `st` shows it, noting when it was
  // first seen so.
  std::uint64_t Saw(const struct stat& st) {
    FnvHash hash;
    for (std::uint64_t part :
         {static_cast<std::uint64_t>(Nanoseconds(st.st_mtim)),
          static_cast<std::uint64_t>(Nanoseconds(st.st_ctim)),
          static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_nlink)}) {
      hash.Add(part);
    }
    std::uint64_t h = hash.value();
    if (h == 0) h = 1;
    if (h != seen_generation_) {
      seen_generation_ = h;
      seen_since_ = SteadyNanoseconds();
    }
    return h;
  }

  static std::int64_t SteadyNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return Nanoseconds(now);
  }

  // Whether the watch tells of every change of an entry, so that what a
  // listing showed an entry to be stays known until its next event.
  bool TypesWatched() const { return watch_ != nullptr && types_watched_; }

  // Opens `name` with `flags` without leaving the folder: a symbolic link is
  // followed only while it stays beneath the folder.
  int OpenInside(const std::string& name, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
      const long fd = ::syscall(SYS_openat2, dir_, name.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno != ENOSYS && errno != EPERM) return -1;
      break;
    }
    // Without openat2: follow only links that name another entry of this
    // folder. With O_PATH a link would be opened itself; fstat then shows it.
    std::string current = name;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
      struct stat st;
      if (::fstatat(dir_, current.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
      if (!S_ISLNK(st.st_mode)) return ::openat(dir_, current.c_str(), flags | O_NOFOLLOW);
      char target[256];
      const ssize_t n = ::readlinkat(dir_, current.c_str(), target, sizeof target);
      if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return -1;
      current.assign(target, static_cast<std::size_t>(n));
      if (!IsPlainEntryName(current)) return -1;
    }
    return -1;
  }

  // Writes `content` to a new temporary file that has its final owner and
  // mode before it holds a byte: those of `old` when it replaces a file.
  bool WriteTemp(std::string_view content, const struct stat* old, std::string& temp) {
    const int fd = CreateTemp(temp);
    if (fd < 0) return false;
    bool ok = true;
    if (old != nullptr) {
      // Root rewriting another user's file keeps it that user's; for anyone
      // else this changes nothing or fails, and then the writer owns it.
      if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
        [[maybe_unused]] const int kept = ::fchown(fd, old->st_uid, old->st_gid);
      }
      ok = ::fchmod(fd, old->st_mode & kPermissionBits) == 0;
    } else {
      ok = ::fchmod(fd, new_file_mode_) == 0;
    }
    ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlinkat(dir_, temp.c_str(), 0);
    return ok;
  }

  int CreateTemp(std::string& temp) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      temp = kTempPrefix;
      for (int i = 0; i < 12; ++i) temp += kLetters[random() % (sizeof kLetters - 1)];
      // Readable by no one else from its first moment, whatever the umask.
      const int fd =
          ::openat(dir_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
  }

  // A link (or a file with other names) is never written through: the entry
  // becomes a file of its own holding the end of what it showed (when it
  // showed a file inside), from a line start, and the text.
  bool AppendByReplacing(const std::string& name, std::string_view content) {
    std::string text;
    if (const int fd = OpenRegular(name); fd >= 0) {
      struct stat st;
      const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
      const off_t start = size > kMaxCopiedLog ? size - kMaxCopiedLog : 0;
      text.resize(static_cast<std::size_t>(size - start));
      std::size_t got = 0;
      while (got < text.size()) {
        const ssize_t n =
            ::pread(fd, text.data() + got, text.size() - got, start + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          ::close(fd);
          return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
      ::close(fd);
      text.resize(got);
      if (start > 0) {
        const std::size_t line_end = text.find("\r\n");
        text.erase(0, line_end == std::string::npos ? text.size() : line_end + 2);
      }
    }
    text += content;
    return Replace(name, text);
  }

  int dir_;
  bool writable_;
  mode_t new_file_mode_;
  std::unique_ptr<FolderWatch> watch_;
  bool temporaries_uncleared_ = writable_;
  bool types_watched_ = true;  // until the watch reports that it has ended
  bool types_fresh_ = false;   // changes were asked for since the last open
  // Every entry of the last listing is a regular file, except those that are
  // not or that have changed since (none at all when no listing was watched).
  bool listed_ = false;
  std::size_t last_listed_ = 0;  // entries in the last listing
  std::unordered_set<std::string> unsure_;
  // The folder's generation when last looked at, and since when (steady clock).
  std::uint64_t seen_generation_ = 0;
  std::int64_t seen_since_ = 0;
};

}  // namespace

std::unique_ptr<Disk> MakeRealDisk(std::string folder, DiskAccess access, bool watch) {
  return std::make_unique<RealDisk>(folder, access, watch);
}

}  // namespace vellumark
