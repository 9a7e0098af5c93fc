// The world folder as the game reaches it: one folder of the file system
// for the terminal game, a folder in memory (host/memory_disk.h) for the
// page, the world tool's walkthroughs and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

// What the file system tells of an open file: two looks that differ here
// saw the file change between them.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool operator==(const FileStamp&) const = default;
};

// Bytes of one open file, read in order. Read returns 0 at the end and throws
// RuntimeError (code 100, a read error) when the file cannot be read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // The file's stamp as it is now; nullopt where the source cannot tell.
  virtual std::optional<FileStamp> Stamp() { return std::nullopt; }
};

// Bytes held in memory, read as a file. Given a shared text it keeps that
// text alive, so a later write of the entry leaves this read alone; given a
// view, the caller keeps the bytes alive.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view text) : text_(text), size_(text.size()) {}
  explicit MemorySource(std::shared_ptr<const std::string> text)
      : kept_(std::move(text)), text_(*kept_), size_(text_.size()) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  std::optional<FileStamp> Stamp() override { return FileStamp{.size = size_}; }

 private:
  std::shared_ptr<const std::string> kept_;
  std::string_view text_;
  std::uint64_t size_;
};

// An entry of the folder that a watch saw created, removed or renamed.
struct EntryChange {
  std::string name;
  bool present;  // the entry is now a regular file or a symbolic link
};

// What a watch on the folder saw since it was last asked.
struct FolderChanges {
  // False when the disk has no working watch: changes must then be judged by
  // Generation() and Settled().
  bool watched = false;
  // Events were lost: only a new listing tells what the folder holds.
  bool overflowed = false;
  std::vector<EntryChange> entries;
};

// Held by a game while it reads, changes and rewrites a file that another
// game in the same folder may be changing too; released when destroyed. Never
// held across a wait for input, so games take turns only for that moment.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

// How a game waits for the folder's lock.
struct LockWait {
  // Called once when the lock has not come within a second, so the player
  // learns why nothing happens.
  std::function<void()> still_waiting;
  // The run is already ending after a stop signal (or the end of input):
  // only a further stop signal ends this wait, as the first one did any wait
  // during play.
  bool ending = false;
};

// What a create-only write found.
enum class Created { kNew, kExisted, kFailed };

// Takes the names of a folder's entries one at a time, as they are read.
class EntrySink {
 public:
  virtual void Take(std::string_view name) = 0;

 protected:
  ~EntrySink() = default;
};

class Disk {
 public:
  virtual ~Disk() = default;
  // Names of the entries of the folder, of every kind (files, links, pipes,
  // devices, folders), so a name that exists is never taken for a missing one.
  virtual std::vector<std::string> List() = 0;
  // The names List() would give, handed to `sink` as they are read, so that
  // a large folder is not first held as a list of its own.
  virtual void ListInto(EntrySink& sink) {
    for (const std::string& name : List()) sink.Take(name);
  }
  // A value that changes whenever entries of the folder may have been added,
  // removed or renamed since it was last read.
  virtual std::uint64_t Generation() = 0;
  // False while a change made just now might not yet show in Generation()
  // (file-system timestamps are coarse): a lookup that misses should then
  // list the folder again rather than trust an earlier listing.
  virtual bool Settled() { return true; }
  // The changes to the folder's entries since the last call, whoever made
  // them, as a watch on the folder saw them; a disk that cannot watch its
  // folder says so (`watched` false), as this default does.
  virtual FolderChanges Changes() { return {}; }
  // The watch is needed no more: it is taken down now, and changes show in
  // Generation() and Settled() from here on.
  virtual void StopWatching() {}
  // Opens an entry for reading; nullptr when it does not exist or cannot be read.
  virtual std::unique_ptr<ByteSource> OpenRead(const std::string& name) = 0;
  // Replaces (or creates) an entry with `content` so that at every moment the
  // entry holds either its old or its new bytes. A symbolic link is replaced,
  // never written through. false on any failure, with the old entry intact.
  virtual bool Replace(const std::string& name, std::string_view content) = 0;
  // Appends to an entry, creating it when missing. false on any failure.
  virtual bool Append(const std::string& name, std::string_view content) = 0;
  // Waits as long as another game or program holds the folder's lock, then
  // takes it. A stop signal ends the wait (see LockWait): InputStopped is
  // thrown and nothing is taken. nullptr for a folder that no other game can
  // reach or whose file system cannot lock it: the change goes on without.
  virtual std::unique_ptr<FolderLock> Lock(const LockWait&) { return nullptr; }

  // Creates an entry with `content` only when no entry of that name exists;
  // one that exists, of whatever kind, keeps every byte.
  virtual Created Create(const std::string& name, std::string_view content);
};

// A disk that passes every call on to another, unchanged: the base of disks
// that add something to a few calls, so that none of the others (a create
// that must stay atomic, a lock) is ever left to a default by mistake.
class ForwardingDisk : public Disk {
 public:
  explicit ForwardingDisk(Disk& below) : below_(below) {}

  // A disk that changes what the folder lists changes both.
  std::vector<std::string> List() override { return below_.List(); }
  void ListInto(EntrySink& sink) override { below_.ListInto(sink); }
  std::uint64_t Generation() override { return below_.Generation(); }
  bool Settled() override { return below_.Settled(); }
  FolderChanges Changes() override { return below_.Changes(); }
  void StopWatching() override { below_.StopWatching(); }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    return below_.OpenRead(name);
  }
  bool Replace(const std::string& name, std::string_view content) override {
    return below_.Replace(name, content);
  }
  bool Append(const std::string& name, std::string_view content) override {
    return below_.Append(name, content);
  }
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override { return below_.Lock(wait); }
  Created Create(const std::string& name, std::string_view content) override {
    return below_.Create(name, content);
  }

 private:
  Disk& below_;
};

// True for a name that can only mean an entry of the folder itself: not
// empty, not "." or "..", without "/" or NUL, at most 255 bytes (the longest
// entry name file systems keep). Every disk that stands for a real folder
// refuses the others.
bool IsPlainEntryName(std::string_view name);

}  // namespace vellumark
