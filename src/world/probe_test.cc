/*
 * Checks that GameProbe's cheap lookup, EntryOf, and its full Load agree on the folder entry a
 * name leads to.
 */
#include "world/probe.h"

#include <gtest/gtest.h>

#include "host/memory_disk.h"
#include "support/world_fixture.h"
#include "world/folder.h"

namespace vellumark::world {
namespace {

using testing::RoomText;

// EntryOf answers without reading the file what loading it would find.
TEST(GameProbe, EntryOfFindsTheEntryALoadLoads) {
  MemoryDisk disk;
  testing::PutAll(disk, {{"Start.wpd", RoomText("Start")},
                         {"hall.WPD", RoomText("Hall")},
                         {"Longname.wpd", RoomText("Long")},
                         {"Twin.wpd", RoomText("Twin")},
                         {"TWIN.wpd", RoomText("TWIN")},
                         {"VelCFG.wpd", testing::ConfigText()}});
  const World world = ReadWorld(disk);
  GameProbe probe(*world.frozen);
  // The names vary in letter case, padding and length, and some have no entry; the two calls are
  // compared, so nothing here fixes which Twin wins.
  for (const char* name :
       {"Start", "START", "start   ", "Hall", "HALL", "Longname", "LONGNAMEXYZ", "Twin", "TWIN",
        "twin", "VelCFG", "Missing", "", " ", "Start.wpd", "St art", "Hall  (seen)"}) {
    const auto found = probe.EntryOf(name);
    EXPECT_EQ(found, probe.Load(name)) << '"' << name << '"';
  }
  // Fixed answers, since two calls that both found nothing would agree as well.
  EXPECT_EQ(probe.EntryOf("hall"), "hall.WPD");
  EXPECT_EQ(probe.EntryOf("Missing"), std::nullopt);
}

}  // namespace
}  // namespace vellumark::world
