#include "world/reach.h"

#include <gtest/gtest.h>

#include <ostream>

#include "world/folder.h"
#include "world/world_fixture.h"

namespace vellumark::world {
namespace {

using testing::Files;
using testing::RoomText;

Reach ReachIn(const Files& files, const std::optional<Objects>& objects = std::nullopt) {
  MemoryDisk disk;
  testing::PutAll(disk, files);
  return ReachFromStart(ReadWorld(disk), objects);
}

struct WayCase {
  const char* name;
  Files files;
  const char* entry;  // the file whose reaching is tested
  bool reached;
};
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }


class WayOfPlay : public ::testing::TestWithParam<WayCase> {};

TEST_P(WayOfPlay, LeadsWherePlayLeads) {
  const Reach reach = ReachIn(GetParam().files);
  EXPECT_TRUE(reach.start_found);
  EXPECT_EQ(reach.entries.count(GetParam().entry) == 1, GetParam().reached);
}

const std::string kTarget = RoomText("Target");

INSTANTIATE_TEST_SUITE_P(
    Ways, WayOfPlay,
    ::testing::Values(
        WayCase{"Exit", {{"Start.wpd", RoomText("Start", {"", "", "", "", "", "target "})},
                         {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"Read", {{"Start.wpd", RoomText("Start read*Target")}, {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"StarWithoutRead", {{"Start.wpd", RoomText("Start *Target")}, {"Target.wpd", kTarget}},
                "Target.wpd", false},
        WayCase{"Keyword",
                {{"Start.wpd", RoomText("Start &open *Target")}, {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"Diagonal",
                {{"Start.wpd", RoomText("Start {NE} *Target")}, {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"DiagonalWithoutItsBlank",
                {{"Start.wpd", RoomText("Start {NE}*Target")}, {"Target.wpd", kTarget}},
                "Target.wpd", false},
        WayCase{"LookWithItemsHere",
                {{"Start.wpd", RoomText("Start ?Target", {}, "LAMP")}, {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"LookWithNothingHereOrCarried",
                {{"Start.wpd", RoomText("Start ?Target")}, {"Target.wpd", kTarget}},
                "Target.wpd", false},
        WayCase{"LookAfterPuttingACarriedItemDown",
                {{"Start.wpd", RoomText("Start ?Target", {"Shed"})},
                 {"Shed.wpd", RoomText("Shed", {"", "Start"}, "LAMP")},
                 {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"Back", {{"Start.wpd", RoomText("Start @Target")}, {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"BackWithoutItsMarkerFollowsLineOne",
                {{"Start.wpd", RoomText("Target  (seen from the start)")}, {"Target.wpd", kTarget}},
                "Target.wpd", true},
        WayCase{"Xyzzy", {{"Start.wpd", RoomText("Start")}, {"Hell.wpd", RoomText("Hell")}},
                "Hell.wpd", true},
        WayCase{"Plugh",
                {{"Start.wpd", RoomText("Start")}, {"Building.wpd", RoomText("Building")}},
                "Building.wpd", true},
        WayCase{"PrayerToHeaven",
                {{"Start.wpd", RoomText("Start")}, {"Heaven.wpd", RoomText("Heaven")}},
                "Heaven.wpd", true},
        WayCase{"NothingLeadsThere",
                {{"Start.wpd", RoomText("Start")}, {"Target.wpd", kTarget}}, "Target.wpd",
                false}),
    [](const auto& info) { return std::string(info.param.name); });

struct WinCase {
  const char* name;
  Files files;
  const char* win;  // the winning object
  bool can_win;
};
void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }


class Winning : public ::testing::TestWithParam<WinCase> {};

TEST_P(Winning, DependsOnWhatCanBeCarriedWhere) {
  EXPECT_EQ(ReachIn(GetParam().files, Objects{GetParam().win, "SKULL"}).can_win,
            GetParam().can_win);
}

const std::string kGoal = RoomText("Goal FINISH");
const std::string kHeaven = RoomText("Heaven", {"Goal"});

// Each cave has no way out but GO HOME and prayer. (Their line 1 does not
// begin with their name: LOOK and BACK would lead to the cave again under a
// name in capitals, and GO HOME tests the name's letter case.)
INSTANTIATE_TEST_SUITE_P(
    Ways, Winning,
    ::testing::Values(
        WinCase{"GoHomeCarriesTheCrownBack",
                {{"Start.wpd", RoomText("Start", {"Cave", "Goal"})},
                 {"Cave.wpd", RoomText("Cave", {}, "CROWN")},
                 {"Goal.wpd", kGoal}},
                "CROWN", true},
        WinCase{"GoHomeIsRefusedFromAHellPosition",
                {{"Start.wpd", RoomText("Start", {"Hellhole", "Goal"})},
                 {"Hellhole.wpd", RoomText("Deep pit", {}, "CROWN")},
                 {"Goal.wpd", kGoal}},
                "CROWN", false},
        WinCase{"PrayerLeadsOutOfAMixedCaseHell",
                {{"Start.wpd", RoomText("Start", {"Hellhole", "Goal"})},
                 {"Hellhole.wpd", RoomText("Deep pit", {}, "CROWN")},
                 {"Heaven.wpd", kHeaven},
                 {"Goal.wpd", kGoal}},
                "CROWN", true},
        WinCase{"TheHellLockHoldsWithoutTheBible",
                {{"Start.wpd", RoomText("Start", {"HellHELL", "Goal"})},
                 {"HellHELL.wpd", RoomText("Deep pit", {}, "CROWN BIBLE")},
                 {"Heaven.wpd", kHeaven},
                 {"Goal.wpd", kGoal}},
                "CROWN", false},
        WinCase{"TheBibleOpensTheHellLock",
                {{"Start.wpd", RoomText("Start", {"HellHELL", "Goal"})},
                 {"HellHELL.wpd", RoomText("Deep pit", {}, "CROWN BIBLE")},
                 {"Heaven.wpd", kHeaven},
                 {"Goal.wpd", kGoal}},
                "BIBLE", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reach, AFinishLocationEndsTheGameBeforeTheWayOn) {
  // With an empty winning object, arriving empty-handed wins at once: only
  // a player carrying something gets past the FINISH location.
  Files files = {{"Start.wpd", RoomText("Start", {"Goal"})},
                 {"Goal.wpd", RoomText("Goal FINISH", {"Vault"})},
                 {"Vault.wpd", RoomText("Vault")}};
  Reach reach = ReachIn(files, Objects{"", "SKULL"});
  EXPECT_TRUE(reach.can_win);
  EXPECT_FALSE(reach.entries.count("Vault.wpd"));

  files["Start.wpd"] = RoomText("Start", {"Goal"}, "LAMP");
  reach = ReachIn(files, Objects{"", "SKULL"});
  EXPECT_TRUE(reach.entries.count("Vault.wpd"));
}

TEST(Reach, TheExampleWorldLeavesFivePositionsAlone) {
  MemoryDisk disk;
  testing::WriteExampleWorld(disk);
  const World world = ReadWorld(disk);
  const Reach reach = ReachFromStart(world, Objects{"ANGELFEATHER", "BROOMSTICK"});
  std::vector<std::string> unreached;
  for (const PositionFile& file : world.positions) {
    if (!reach.entries.count(file.entry)) unreached.push_back(file.entry);
  }
  EXPECT_EQ(unreached, (std::vector<std::string>{"Grate.wpd", "Heaven6.wpd", "Heaven7.wpd",
                                                 "Slit.wpd", "Stream.wpd"}));
  EXPECT_FALSE(reach.can_win);
  EXPECT_TRUE(reach.can_lose);
}

TEST(Reach, WithoutStartNothingIsReached) {
  const Reach reach = ReachIn({{"Hall.wpd", RoomText("Hall")}});
  EXPECT_FALSE(reach.start_found);
  EXPECT_TRUE(reach.entries.empty());
}

}  // namespace
}  // namespace vellumark::world
