// The world folder as a run writes to it: everything written to the console
// is shown before any file changes. A console whose reader has gone away
// then ends the run at the command's first file write, before that command
// can change the world, while the console itself may still gather a whole
// turn's output into one write.
#pragma once

#include "host/console.h"
#include "host/disk.h"

namespace vellumark {

class OutputFirstDisk : public ForwardingDisk {
 public:
  OutputFirstDisk(Disk& disk, Console& console) : ForwardingDisk(disk), console_(console) {}

  bool Replace(const std::string& name, std::string_view content) override {
    console_.Flush();
    return ForwardingDisk::Replace(name, content);
  }
  bool Append(const std::string& name, std::string_view content) override {
    console_.Flush();
    return ForwardingDisk::Append(name, content);
  }
  Created Create(const std::string& name, std::string_view content) override {
    console_.Flush();
    return ForwardingDisk::Create(name, content);
  }
  // Shown before the lock is taken too: a terminal that is slow to take the
  // output (or paused) must not keep other games in the folder waiting.
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override {
    console_.Flush();
    return ForwardingDisk::Lock(wait);
  }

 private:
  Console& console_;
};

}  // namespace vellumark
