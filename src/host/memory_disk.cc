/*
 * Keeps a folder as a list of entries in creation order, with a map from name to position for
 * lookups. Writes end in Put, which swaps in another shared text instead of changing the old one,
 * so a source opened earlier still reads what it was given. The generation moves when an entry is
 * added and on every Remove, but not when only content changes.
 */
#include "host/memory_disk.h"

#include <cstdlib>

namespace vellumark {
namespace {

// One game at a time: a second lock while one is held would be a game
// waiting for itself.
class MemoryLock : public FolderLock {
 public:
  explicit MemoryLock(bool& locked) : locked_(locked) {
    if (locked_) std::abort();
    locked_ = true;
  }
  ~MemoryLock() override { locked_ = false; }
  MemoryLock(const MemoryLock&) = delete;
  MemoryLock& operator=(const MemoryLock&) = delete;

 private:
  // This is the disk's own flag, so the disk must outlive the lock.
  bool& locked_;
};

}  // namespace

std::unique_ptr<FolderLock> MemoryDisk::Lock(const LockWait&) {
  return std::make_unique<MemoryLock>(locked_);
}

std::vector<std::string> MemoryDisk::List() {
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.name);
  return names;
}

// The pointer holds only until an entry is added or removed, since either can move the entries in
// memory.
MemoryDisk::Entry* MemoryDisk::Find(const std::string& name) {
  const auto found = at_.find(name);
  return found == at_.end() ? nullptr : &entries_[found->second];
}

const MemoryDisk::Entry* MemoryDisk::Find(const std::string& name) const {
  const auto found = at_.find(name);
  return found == at_.end() ? nullptr : &entries_[found->second];
}

std::unique_ptr<ByteSource> MemoryDisk::OpenRead(const std::string& name) {
  const Entry* e = Find(name);
  if (e == nullptr) return nullptr;
  return std::make_unique<MemorySource>(e->content);
}

bool MemoryDisk::Replace(const std::string& name, std::string_view content) {
  Put(name, std::string(content));
  return true;
}

// Builds a whole new text from the old one, so each append costs the full length of the entry.
bool MemoryDisk::Append(const std::string& name, std::string_view content) {
  const std::string* old = Get(name);
  Put(name, (old ? *old : std::string()) + std::string(content));
  return true;
}

void MemoryDisk::Put(const std::string& name, std::string content) {
  Put(name, std::make_shared<const std::string>(std::move(content)));
}

void MemoryDisk::Put(const std::string& name, std::shared_ptr<const std::string> content) {
  if (Entry* e = Find(name)) {
    e->content = std::move(content);
    return;
  }
  // The size before the push is the position the new entry will get: with three entries present,
  // index 3.
  at_.emplace(name, entries_.size());
  entries_.push_back(Entry{name, std::move(content)});
  ++generation_;
}

// The pointer is good only while the entry keeps this text; a later write or removal may free it.
const std::string* MemoryDisk::Get(const std::string& name) const {
  const Entry* e = Find(name);
  return e ? e->content.get() : nullptr;
}

std::shared_ptr<const std::string> MemoryDisk::Shared(const std::string& name) const {
  const Entry* e = Find(name);
  return e ? e->content : nullptr;
}

void MemoryDisk::Remove(const std::string& name) {
  // Raised even when the name turns out to be missing.
  ++generation_;
  const auto found = at_.find(name);
  if (found == at_.end()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(found->second));
  // Erasing moves later entries down by one, so their stored positions are stale: with a, b and c,
  // removing b takes c from 2 to 1. The map is rebuilt whole.
  at_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) at_.emplace(entries_[i].name, i);
}

}  // namespace vellumark
