// Position files in a real folder: a write the file system refuses, and
// names and links that would lead out of the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/disk.h"
#include "host/run_end.h"
#include "location/room.h"
#include "support/file_size_limit.h"
#include "support/harness.h"
#include "support/real_folder.h"
#include "support/temp_dir.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::Harness;
using testing::Room;
using testing::TempDir;

// `lines` must have an entry for each of the twelve lines, since operator[] makes no range check.
void SetRecord(Game& g, const std::vector<std::string>& lines) {
  for (LineNumber n : Lines(1, 12)) g.Line(n) = lines[n.index()];
}

TEST(MakeAddFile, AFailedWriteKeepsTheOldFileAndEndsWithCode4) {
  testing::RealFolderHarness h;
  Game& g = h.game();
  const std::string old = "Road\r\nOld text.\r\n";
  h.WriteFile("Road.wpd", old);
  SetRecord(g, Room("Road", {}, "LAMP", {std::string(100, 'n')}));
  g.FileName = "road.wpd";
  try {
    // The record has a line of 100 characters, so its text cannot fit in 32 bytes. Declared inside
    // the try block, the limit is destroyed during unwinding, before the handler and the checks
    // below read the folder.
    FileSizeLimit limit(32);
    MakeAddFile(g);
    ADD_FAILURE() << "the write did not fail";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, 4);
  }
  EXPECT_EQ(h.console.Transcript(), "Error in Opening File road.wpd\n");
  EXPECT_EQ(h.ReadFile("Road.wpd"), old);
  EXPECT_EQ(h.Files(), std::vector<std::string>{"Road.wpd"});
}

// A world folder inside another folder, so that escapes can be checked.
struct NestedWorld : ::testing::Test {
  // Members are destroyed in reverse order, so the game goes first and the folder last. `world` is
  // initialised from `outer` and has to stay below it.
  TempDir outer;
  fs::path world = outer.path() / "world";
  std::unique_ptr<Harness> h;
  std::unique_ptr<Disk> disk;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Game> game;
  void SetUp() override {
    fs::create_directory(world);
    h = std::make_unique<Harness>();
    disk = testing::FolderDisk(world);
    platform = std::make_unique<Platform>(
        Platform{h->console, h->speaker, h->clock, *disk, h->runner, {}});
    game = std::make_unique<Game>(*platform);
    // "../x" plus ".wpd" leads here from the world folder, so a name that escaped would find a
    // readable file and change Line1.
    std::ofstream(outer.path() / "x.wpd", std::ios::binary) << "Outside\r\nSecret.\r\n";
  }
};

TEST_F(NestedWorld, NamesCannotReachOutsideTheWorldFolder) {
  Game& g = *game;
  SetRecord(g, Room("Here"));
  // The length 3 keeps the null character and the "y" in the last name; a plain literal would end
  // at "x".
  for (const std::string& name :
       std::vector<std::string>{"../x", "/tmp/x", ".", std::string("x\0y", 3)}) {
    g.Oldposition = "Here";
    g.Position = name;
    GetRoom(g, g.Position);
    EXPECT_EQ(g.Position, "Here") << name;
    EXPECT_EQ(g.Line(1), "Here") << name;
  }
  // Set directly in FileName, these skip the extension that GetRoom would add, so MakeAddFile
  // meets them as they stand.
  for (const std::string file_name : {"../x.wpd", "/tmp/x.wpd", "..", ".wpd"}) {
    h->console.ClearLog();
    g.FileName = file_name;
    try {
      MakeAddFile(g);
      ADD_FAILURE() << file_name;
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.exit_code, 4) << file_name;
    }
    EXPECT_EQ(h->console.Transcript(), "Error in Opening File " + file_name + "\n");
  }
  EXPECT_EQ(testing::ReadBytes(outer.path() / "x.wpd"), "Outside\r\nSecret.\r\n");
  EXPECT_TRUE(fs::is_empty(world));
}

TEST_F(NestedWorld, ALinkToAFileOutsideIsNeitherReadNorWrittenThrough) {
  Game& g = *game;
  fs::create_symlink("../x.wpd", world / "Road.wpd");
  SetRecord(g, Room("Here"));
  g.Oldposition = "Here";
  GetRoom(g, "road");
  EXPECT_EQ(g.Position, "Here");
  EXPECT_EQ(g.Line(1), "Here");
  g.FileName = "road.wpd";
  MakeAddFile(g);
  EXPECT_EQ(testing::ReadBytes(outer.path() / "x.wpd"), "Outside\r\nSecret.\r\n");
  EXPECT_FALSE(fs::is_symlink(world / "Road.wpd"));
  // No load succeeded, so the new file gets CR LF: four letters and two line-end bytes make the
  // six compared here.
  EXPECT_EQ(testing::ReadBytes(world / "Road.wpd").substr(0, 6), "Here\r\n");
}

}  // namespace
}  // namespace vellumark
