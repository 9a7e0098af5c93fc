/*
 * Plays small worlds built in memory and checks which position files the search reaches and
 * whether play can win or lose. ReachIn turns a list of files into a World, searches it with the
 * default options and returns both together. Two tables of cases drive parameterised tests, one
 * for ways of moving and one for winning; single tests cover FINISH, the example world and a
 * missing Start. The same tables, with further worlds, then serve to compare the shortcut search
 * with the plain one.
 */
#include "world/reach.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/memory_disk.h"
#include "support/world_fixture.h"
#include "world/folder.h"

namespace vellumark::world {
namespace {

using testing::Files;
using testing::RoomText;

// A world and where play goes in it.
struct Reached {
  // Kept beside the reach, whose flags mean nothing without it: Loads finds the entry in this
  // world and uses its index in world.positions.
  World world;
  Reach reach;
  bool Loads(const std::string& entry) const { return reach.Loads(world, entry); }
};

// Without `objects` a FINISH location ends nothing, so the tests of ways see all the places play
// can get to.
Reached ReachIn(const Files& files, const std::optional<Objects>& objects = std::nullopt) {
  MemoryDisk disk;
  testing::PutAll(disk, files);
  Reached reached{ReadWorld(disk), {}};
  reached.reach = ReachFromStart(reached.world, objects);
  return reached;
}

// One world and one question: does play get from Start to `entry`? Cases that differ in a single
// detail, such as Diagonal and DiagonalWithoutItsBlank, show that this detail decides.
struct WayCase {
  const char* name;
  Files files;
  const char* entry;  // the file whose reaching is tested
  bool reached;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its bytes.
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

class WayOfPlay : public ::testing::TestWithParam<WayCase> {};

TEST_P(WayOfPlay, LeadsWherePlayLeads) {
  const Reached reached = ReachIn(GetParam().files);
  // If Start were not found nothing would be reached, and the cases that expect false would pass
  // for the wrong reason.
  EXPECT_TRUE(reached.reach.start_found);
  EXPECT_EQ(reached.Loads(GetParam().entry), GetParam().reached);
}

// Has to stand above kWayCases, which copies it: objects at namespace scope in one file are
// initialised in the order they are written.
const std::string kTarget = RoomText("Target");

const WayCase kWayCases[] = {
    WayCase{"Exit",
            {{"Start.wpd", RoomText("Start", {"", "", "", "", "", "target "})},
             {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"Read",
            {{"Start.wpd", RoomText("Start read*Target")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"StarWithoutRead",
            {{"Start.wpd", RoomText("Start *Target")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            false},
    WayCase{"Keyword",
            {{"Start.wpd", RoomText("Start &open *Target")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"Diagonal",
            {{"Start.wpd", RoomText("Start {NE} *Target")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"DiagonalWithoutItsBlank",
            {{"Start.wpd", RoomText("Start {NE}*Target")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            false},
    WayCase{"LookWithItemsHere",
            {{"Start.wpd", RoomText("Start ?Target", {}, "LAMP")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"LookWithNothingHereOrCarried",
            {{"Start.wpd", RoomText("Start ?Target")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            false},
    WayCase{"LookAfterPuttingACarriedItemDown",
            {{"Start.wpd", RoomText("Start ?Target", {"Shed"})},
             {"Shed.wpd", RoomText("Shed", {"", "Start"}, "LAMP")},
             {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"Back",
            {{"Start.wpd", RoomText("Start @Target")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"BackWithoutItsMarkerFollowsLineOne",
            {{"Start.wpd", RoomText("Target  (seen from the start)")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            true},
    WayCase{"Xyzzy",
            {{"Start.wpd", RoomText("Start")}, {"Hell.wpd", RoomText("Hell")}},
            "Hell.wpd",
            true},
    WayCase{"Plugh",
            {{"Start.wpd", RoomText("Start")}, {"Building.wpd", RoomText("Building")}},
            "Building.wpd",
            true},
    WayCase{"PrayerToHeaven",
            {{"Start.wpd", RoomText("Start")}, {"Heaven.wpd", RoomText("Heaven")}},
            "Heaven.wpd",
            true},
    WayCase{"NothingLeadsThere",
            {{"Start.wpd", RoomText("Start")}, {"Target.wpd", kTarget}},
            "Target.wpd",
            false}};

// The case's name becomes part of the test's name, so it must be unique in the table and hold no
// blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, WayOfPlay, ::testing::ValuesIn(kWayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether play can arrive at a FINISH location with `win` in hand; arriving there with something
// else does not count.
struct WinCase {
  const char* name;
  Files files;
  const char* win;  // the winning object
  bool can_win;
};
void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }

class Winning : public ::testing::TestWithParam<WinCase> {};

// Goal is an exit of Start in every world of the table, so the question is whether the object can
// be carried out of the cave. In HellHELL prayer works only with the BIBLE in hand, and the search
// carries one item at a time: the CROWN stays behind and cannot win, while the BIBLE can.
TEST_P(Winning, DependsOnWhatCanBeCarriedWhere) {
  // No world of the table holds a SKULL, so the losing object cannot end the game here.
  EXPECT_EQ(ReachIn(GetParam().files, Objects{GetParam().win, "SKULL"}).reach.can_win,
            GetParam().can_win);
}

// Like kTarget, this and kHeaven must be initialised before the table that copies them.
const std::string kGoal = RoomText("Goal FINISH");
// Its first exit makes a prayer that is answered a way to win with whatever is carried.
const std::string kHeaven = RoomText("Heaven", {"Goal"});

// Each cave has no way out but GO HOME and prayer. (Their line 1 does not
// begin with their name: LOOK and BACK would lead to the cave again under a
// name in capitals, and GO HOME tests the name's letter case.)
const WinCase kWinCases[] = {WinCase{"GoHomeCarriesTheCrownBack",
                                     {{"Start.wpd", RoomText("Start", {"Cave", "Goal"})},
                                      {"Cave.wpd", RoomText("Cave", {}, "CROWN")},
                                      {"Goal.wpd", kGoal}},
                                     "CROWN",
                                     true},
                             WinCase{"GoHomeIsRefusedFromAHellPosition",
                                     {{"Start.wpd", RoomText("Start", {"Hellhole", "Goal"})},
                                      {"Hellhole.wpd", RoomText("Deep pit", {}, "CROWN")},
                                      {"Goal.wpd", kGoal}},
                                     "CROWN",
                                     false},
                             WinCase{"PrayerLeadsOutOfAMixedCaseHell",
                                     {{"Start.wpd", RoomText("Start", {"Hellhole", "Goal"})},
                                      {"Hellhole.wpd", RoomText("Deep pit", {}, "CROWN")},
                                      {"Heaven.wpd", kHeaven},
                                      {"Goal.wpd", kGoal}},
                                     "CROWN",
                                     true},
                             WinCase{"TheHellLockHoldsWithoutTheBible",
                                     {{"Start.wpd", RoomText("Start", {"HellHELL", "Goal"})},
                                      {"HellHELL.wpd", RoomText("Deep pit", {}, "CROWN BIBLE")},
                                      {"Heaven.wpd", kHeaven},
                                      {"Goal.wpd", kGoal}},
                                     "CROWN",
                                     false},
                             WinCase{"TheBibleOpensTheHellLock",
                                     {{"Start.wpd", RoomText("Start", {"HellHELL", "Goal"})},
                                      {"HellHELL.wpd", RoomText("Deep pit", {}, "CROWN BIBLE")},
                                      {"Heaven.wpd", kHeaven},
                                      {"Goal.wpd", kGoal}},
                                     "BIBLE",
                                     true}};

INSTANTIATE_TEST_SUITE_P(Ways, Winning, ::testing::ValuesIn(kWinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reach, AFinishLocationEndsTheGameBeforeTheWayOn) {
  // With an empty winning object, arriving empty-handed wins at once: only
  // a player carrying something gets past the FINISH location.
  Files files = {{"Start.wpd", RoomText("Start", {"Goal"})},
                 {"Goal.wpd", RoomText("Goal FINISH", {"Vault"})},
                 {"Vault.wpd", RoomText("Vault")}};
  // Visit notes the win and returns before it queues Goal, so no command is played there and Vault
  // stays unreached, though Goal itself counts as loaded.
  Reached reached = ReachIn(files, Objects{"", "SKULL"});
  EXPECT_TRUE(reached.reach.can_win);
  EXPECT_FALSE(reached.Loads("Vault.wpd"));

  files["Start.wpd"] = RoomText("Start", {"Goal"}, "LAMP");
  reached = ReachIn(files, Objects{"", "SKULL"});
  EXPECT_TRUE(reached.Loads("Vault.wpd"));
}

TEST(Reach, TheExampleWorldLeavesFivePositionsAlone) {
  MemoryDisk disk;
  testing::WriteExampleWorld(disk);
  const World world = ReadWorld(disk);
  const Reach reach = ReachFromStart(world, Objects{"ANGELFEATHER", "BROOMSTICK"});
  std::vector<std::string> unreached;
  for (const PositionFile& file : world.positions) {
    if (!reach.Loads(world, file.entry)) unreached.push_back(file.entry);
  }
  // The names are gathered in the order of world.positions, and the expected list has to follow
  // it.
  EXPECT_EQ(unreached, (std::vector<std::string>{"Grate.wpd", "Heaven6.wpd", "Heaven7.wpd",
                                                 "Slit.wpd", "Stream.wpd"}));
  // A FINISH location is reached, as can_lose shows, so winning fails for want of the ANGELFEATHER
  // there.
  EXPECT_FALSE(reach.can_win);
  EXPECT_TRUE(reach.can_lose);
}

// Keywords that fire the rows using the item carried (TAKE, DROP, Q, PRAY),
// an empty keyword, prayer out of a hell position with and without the
// BIBLE, and a FINISH location behind Heaven.
Files HandWorld() {
  // Each room with a "&" has a "*" target that no other file names, so a keyword handled
  // differently by the two searches can show as a differing position. HELLPIT is in capitals
  // because, in the cases above, the lock that asks for the BIBLE holds in HellHELL but not in
  // Hellhole.
  return {
      {"Start.wpd",
       RoomText("Start", {"Shop", "Door", "Bin", "Altar", "Nook", "HELLPIT"}, "LAMP CROWN")},
      {"Shop.wpd", RoomText("Shop &take *Cellar", {"", "Start"}, "BIBLE")},
      {"Door.wpd", RoomText("Door &q *Yard", {"", "Start"})},
      {"Bin.wpd", RoomText("Bin &drop *Dump", {"", "Start"}, "SKULL")},
      {"Altar.wpd", RoomText("Altar &pray *Crypt", {"", "Start"})},
      {"Nook.wpd", RoomText("Nook & *Den", {"", "Start"})},
      {"Hellpit.wpd", RoomText("Pit of fire", {}, "ROPE")},
      {"Heaven.wpd", RoomText("Heaven", {"Goal"})},
      {"Goal.wpd", RoomText("Goal FINISH", {"", "Heaven"})},
      {"Cellar.wpd", RoomText("Cellar", {"Start"})},
      {"Yard.wpd", RoomText("Yard", {"Start"})},
      {"Dump.wpd", RoomText("Dump", {"Start"})},
      {"Crypt.wpd", RoomText("Crypt", {"Start"})},
      {"Den.wpd", RoomText("Den", {"Start"})},
  };
}

TEST(Reach, TheShortcutsFindWhatEveryCommandAtEveryPlaceFinds) {
  std::vector<std::pair<std::string, World>> worlds;
  auto add = [&](const std::string& name, const Files& files) {
    MemoryDisk disk;
    testing::PutAll(disk, files);
    // The disk is gone when add returns, and the searches run later on world.frozen, so the World
    // must not depend on the disk it was read from.
    worlds.emplace_back(name, ReadWorld(disk));
  };
  for (const WayCase& c : kWayCases) add(c.name, c.files);
  for (const WinCase& c : kWinCases) add(c.name, c.files);
  add("Clean", testing::CleanWorld());
  add("Hands", HandWorld());
  add("Grid", testing::Grid(4));
  MemoryDisk example;
  testing::WriteExampleWorld(example);
  worlds.emplace_back("Example", ReadWorld(example));

  // The pairs change which items matter: the LAMP is an ordinary item in one run and the losing
  // object in another. BIBLE as winning object must not be listed twice among the carriable items,
  // and an empty winning object adds none but lets empty hands win.
  const std::optional<Objects> objects[] = {std::nullopt, Objects{"CROWN", "SKULL"},
                                            Objects{"BIBLE", "LAMP"}, Objects{"", "ROPE"},
                                            Objects{"ANGELFEATHER", "BROOMSTICK"}};
  for (const auto& [name, world] : worlds) {
    for (const std::optional<Objects>& goal : objects) {
      const std::string what = name + (goal ? " winning with " + goal->win : "");
      const Reach plain = ReachFromStart(world, goal, SearchOptions{.reuse = false});
      const Reach quick = ReachFromStart(world, goal);
      EXPECT_EQ(quick.start_found, plain.start_found) << what;
      EXPECT_EQ(quick.others, plain.others) << what;
      EXPECT_EQ(quick.can_win, plain.can_win) << what;
      EXPECT_EQ(quick.can_lose, plain.can_lose) << what;
      EXPECT_EQ(quick.positions, plain.positions) << what;
      // On a probe that has played before, as the check's is.
      GameProbe used(*world.frozen);
      // Leaves a loaded position and a LAMP in hand. The search resets the game's state when it
      // starts and empties the hand before each command, so neither may change the result.
      used.Load("Start");
      used.game().Holding = "LAMP";
      used.game().HoldingItem = true;
      const Reach again = ReachFromStart(world, goal, used);
      EXPECT_EQ(again.positions, plain.positions) << what;
      EXPECT_EQ(again.others, plain.others) << what;
      // One flag for each position file, reached or not, which lets Loads use a file's index
      // directly.
      ASSERT_EQ(quick.positions.size(), world.positions.size()) << what;
      // A position file is told by its index, never among the other entries.
      for (const std::string& entry : quick.others) {
        EXPECT_EQ(world.Find(entry), nullptr) << what << ": " << entry;
      }
    }
  }
}

TEST(Reach, WithoutStartNothingIsReached) {
  // Hall would load, but the search begins at the name Start alone; with no entry for it nothing
  // is queued.
  const Reached reached = ReachIn({{"Hall.wpd", RoomText("Hall")}});
  EXPECT_FALSE(reached.reach.start_found);
  EXPECT_FALSE(reached.Loads("Hall.wpd"));
  EXPECT_TRUE(reached.reach.others.empty());
}

}  // namespace
}  // namespace vellumark::world
