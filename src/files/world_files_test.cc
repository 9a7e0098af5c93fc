#include "files/world_files.h"

#include <gtest/gtest.h>

namespace vellumark {
namespace {

// The game's position files and the files a page carries are two rules: the
// game goes by the 8.3 name and leaves out its own two files, the page keeps
// every file named .wpd.
TEST(WorldFiles, PositionEntriesAndTheFilesOfAWorld) {
  const struct {
    const char* name;
    bool position;
    bool world_file;
  } cases[] = {
      {"Start.wpd", true, true},   {"fronhall.WPD", true, true}, {"LongName12.wpd", true, true},
      {"VelCFG.wpd", false, true}, {"velcfg.WPD", false, true},  {"VelLOG.wpd", false, true},
      {"Vellog.wpd", false, true}, {"VELLOG", false, false},     {"Notes.txt", false, false},
      {"Start", false, false},     {".wpd", false, true},  // no name before the type: never a
                                                           // position
      {"Attic.wpdx", true, false},                         // its 8.3 name is ATTIC.WPD
      {"wpd", false, false},       {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPositionEntry(c.name), c.position) << c.name;
    EXPECT_EQ(NamedAsWorldFile(c.name), c.world_file) << c.name;
  }
}

}  // namespace
}  // namespace vellumark
