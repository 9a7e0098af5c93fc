// A folder in memory that a test can make misbehave: writes that fail,
// another writer at the moment the game opens a file, another game holding
// the lock. Only tests use it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/memory_disk.h"

namespace vellumark {

class MemoryDiskDouble : public MemoryDisk {
 public:
  // Makes every later write fail.
  bool fail_writes = false;
  // Called before every OpenRead, as another writer at that moment.
  std::function<void(const std::string& name)> before_open;
  // Asked while a game waits for the lock: true while another game holds it
  // (it may also throw InputStopped, as a stop signal during the wait).
  std::function<bool()> held_elsewhere;
  // How often the lock was taken.
  int locks_taken() const { return locks_taken_; }

  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    if (before_open) before_open(name);
    return MemoryDisk::OpenRead(name);
  }
  bool Replace(const std::string& name, std::string_view content) override {
    return !fail_writes && MemoryDisk::Replace(name, content);
  }
  bool Append(const std::string& name, std::string_view content) override {
    return !fail_writes && MemoryDisk::Append(name, content);
  }
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override {
    for (bool told = false; held_elsewhere && held_elsewhere();) {
      if (!told && wait.still_waiting) wait.still_waiting();
      told = true;
    }
    ++locks_taken_;
    return MemoryDisk::Lock(wait);
  }

 private:
  int locks_taken_ = 0;
};

}  // namespace vellumark
