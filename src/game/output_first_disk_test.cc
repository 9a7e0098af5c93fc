#include "game/output_first_disk.h"

#include <gtest/gtest.h>

#include "host/memory_disk.h"
#include "host/run_end.h"
#include "screen/scripted_console.h"

namespace vellumark {
namespace {

// Both sides write into one log, so the order of flushes and file changes shows.
struct Log {
  std::string events;
};

class LoggingConsole : public ScriptedConsole {
 public:
  explicit LoggingConsole(Log& log) : log_(log) {}
  void Flush() override { log_.events += "flush "; }

 private:
  Log& log_;
};

class LoggingDisk : public MemoryDisk {
 public:
  explicit LoggingDisk(Log& log) : log_(log) {}
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override {
    log_.events += "lock ";
    return MemoryDisk::Lock(wait);
  }
  Created Create(const std::string& name, std::string_view content) override {
    log_.events += "create ";
    if (Get(name)) return Created::kExisted;
    Put(name, std::string(content));
    return Created::kNew;
  }
  bool Replace(const std::string& name, std::string_view content) override {
    log_.events += "replace ";
    return MemoryDisk::Replace(name, content);
  }
  bool Append(const std::string& name, std::string_view content) override {
    log_.events += "append ";
    return MemoryDisk::Append(name, content);
  }

 private:
  Log& log_;
};

// An output-first disk over a logging disk, its console logging to the same log.
struct OutputFirstDiskTest : ::testing::Test {
  Log log;
  LoggingConsole console{log};
  LoggingDisk files{log};
  OutputFirstDisk disk{files, console};
};

TEST_F(OutputFirstDiskTest, ShowsTheOutputBeforeEveryChangeAndOnlyThen) {
  files.Put("Road.wpd", "r");
  ASSERT_NE(disk.OpenRead("Road.wpd"), nullptr);
  EXPECT_EQ(disk.List().size(), 1u);
  EXPECT_EQ(log.events, "");
  ASSERT_TRUE(disk.Replace("Road.wpd", "new"));
  ASSERT_TRUE(disk.Append("Vellog.wpd", "record"));
  EXPECT_EQ(log.events, "flush replace flush append ");
  EXPECT_EQ(*files.Get("Road.wpd"), "new");
}

// A create reaches the disk below as a create, so it stays that disk's own
// (on a real folder: atomic, never replacing an entry that appeared just now).
TEST_F(OutputFirstDiskTest, CreatesWithTheDiskBelowsOwnCreate) {
  EXPECT_EQ(disk.Create("Road.wpd", "new"), Created::kNew);
  EXPECT_EQ(disk.Create("Road.wpd", "other"), Created::kExisted);
  EXPECT_EQ(log.events, "flush create flush create ");
  EXPECT_EQ(*files.Get("Road.wpd"), "new");
}

// The output goes out before the lock is taken, never while other games wait
// for it; under the lock only the file change itself is left to do.
TEST_F(OutputFirstDiskTest, TakesTheFolderLockOfTheDiskBelowAfterShowingTheOutput) {
  {
    const auto lock = disk.Lock({});
    EXPECT_NE(lock, nullptr);
    EXPECT_TRUE(files.locked());
  }
  EXPECT_EQ(log.events, "flush lock ");
}

// A console whose output cannot be shown stops the change.
TEST(OutputFirstDisk, AFailedFlushLeavesTheFileAsItWas) {
  class UnreadConsole : public ScriptedConsole {
   public:
    void Flush() override { throw RuntimeError{101, "Flush", true}; }
  } console;
  Log log;
  LoggingDisk files(log);
  files.Put("Road.wpd", "old");
  OutputFirstDisk disk(files, console);
  EXPECT_THROW(disk.Replace("Road.wpd", "new"), RuntimeError);
  EXPECT_THROW(disk.Append("Road.wpd", "more"), RuntimeError);
  EXPECT_EQ(*files.Get("Road.wpd"), "old");
  EXPECT_EQ(log.events, "");
}

}  // namespace
}  // namespace vellumark
