// A folder held in memory: the browser page's world, the world tool's
// scratch copies and walkthroughs, and the tests' folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/disk.h"

namespace vellumark {

// A folder held in memory, its entries in the order they were made.
class MemoryDisk : public Disk {
 public:
  std::vector<std::string> List() override;
  std::uint64_t Generation() override { return generation_; }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override;
  bool Replace(const std::string& name, std::string_view content) override;
  bool Append(const std::string& name, std::string_view content) override;
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override;

  // Sets an entry's content at once, creating it when missing.
  void Put(const std::string& name, std::string content);
  // Holds `content` itself, not a copy, so several disks can share one text.
  void Put(const std::string& name, std::shared_ptr<const std::string> content);
  // An entry's content; nullptr when there is no such entry.
  const std::string* Get(const std::string& name) const;
  // The same, shared: a later write of the entry leaves it alone.
  std::shared_ptr<const std::string> Shared(const std::string& name) const;
  // Removes an entry, if there is one.
  void Remove(const std::string& name);
  // The lock is held now.
  bool locked() const { return locked_; }

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<const std::string> content;
  };
  Entry* Find(const std::string& name);
  const Entry* Find(const std::string& name) const;
  std::vector<Entry> entries_;                       // in the order they were made
  std::unordered_map<std::string, std::size_t> at_;  // name -> index into entries_
  std::uint64_t generation_ = 1;
  bool locked_ = false;
};

}  // namespace vellumark
