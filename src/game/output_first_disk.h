// The world folder as a run writes to it: everything written to the console
// is shown before any file changes. A console whose reader has gone away
// then ends the run at the command's first file write, before that command
// can change the world, while the console itself may still gather a whole
// turn's output into one write.
#pragma once

#include "console/console.h"
#include "console/disk.h"

namespace vellumark {

class OutputFirstDisk : public Disk {
 public:
  OutputFirstDisk(Disk& disk, Console& console) : disk_(disk), console_(console) {}

  std::vector<std::string> List() override { return disk_.List(); }
  std::uint64_t Generation() override { return disk_.Generation(); }
  bool Settled() override { return disk_.Settled(); }
  FolderChanges Changes() override { return disk_.Changes(); }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    return disk_.OpenRead(name);
  }
  bool Replace(const std::string& name, std::string_view content) override {
    console_.Flush();
    return disk_.Replace(name, content);
  }
  bool Append(const std::string& name, std::string_view content) override {
    console_.Flush();
    return disk_.Append(name, content);
  }
  // Shown before the lock is taken too: a terminal that is slow to take the
  // output (or paused) must not keep other games in the folder waiting.
  std::unique_ptr<FolderLock> Lock() override {
    console_.Flush();
    return disk_.Lock();
  }

 private:
  Disk& disk_;
  Console& console_;
};

}  // namespace vellumark
