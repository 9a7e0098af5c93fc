/*
 * Runs whole games and checks the files a first run leaves. The fixture tests read the finished
 * example world through a harness: its layout, fixed texts, links and tune markers. The MakeDummy
 * tests use a disk that refuses one entry, so a run breaks off at a chosen file; mending that disk
 * and running again shows what the next run keeps and what it adds.
 */
#include "files/example_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "files/example_world_data.h"
#include "host/memory_disk.h"
#include "host/run_end.h"
#include "location/room.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

// A harness in which the first run has written the example world.
struct ExampleWorldTest : ::testing::Test {
  // A failed ASSERT here makes googletest skip the test body, so no test reads a half-written
  // world.
  void SetUp() override { ASSERT_EQ(h.Run(), 0); }
  // The folder entry a position name reaches, or "" when it reaches none.
  std::string Reaches(const std::string& position) {
    return h.game().store.Resolve(position + ".wpd").value_or("");
  }
  Harness h;
};

TEST_F(ExampleWorldTest, EveryPositionFileHasTwelveLinesThatFitTheScreen) {
  for (const ExampleRoom& room : ExampleWorld()) {
    const Lines lines = h.Lines(room.file);
    // ASSERT leaves the test on a wrong count, before lines[n - 1] below could index past the end.
    ASSERT_EQ(lines.size(), 12u) << room.file;
    // Every line ends in CR LF, and nothing else holds either character.
    const std::string text = h.ReadFile(room.file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 12) << room.file;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12) << room.file;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << room.file;
    for (int n = 2; n <= 5; ++n) EXPECT_LT(lines[n - 1].size(), 80u) << room.file << n;
  }
}

TEST_F(ExampleWorldTest, HoldsTheFixedTextsAndTheObjects) {
  EXPECT_EQ(h.Lines("Heaven.wpd")[4].substr(h.Lines("Heaven.wpd")[4].size() - 13), "Home at last.");
  const Lines seventh = h.Lines("Heaven7.wpd");
  EXPECT_EQ(Lines(seventh.begin() + 1, seventh.begin() + 5),
            (Lines{"You have reached SEVENTH HEAVEN !!!!!", " SEVENTH HEAVEN !!!!!",
                   std::string(34, ' ') + "SEVENTH HEAVEN !!!!!",
                   std::string(18, ' ') + "SEVENTH HEAVEN !!!!!"}));
  EXPECT_EQ(h.Lines("hill.wpd")[4], "and down a gully.");
  EXPECT_EQ(h.Lines("Road.wpd")[4], "and down a gully.");
  EXPECT_EQ(h.Lines("Hallclos.wpd")[11], "TRAPDOOR BROOMSTICK");
  EXPECT_EQ(seventh[11], "ANGELFEATHER");

  // The objects lie only there, and Heaven is the only FINISH location.
  for (const ExampleRoom& room : ExampleWorld()) {
    const std::string text = h.ReadFile(room.file);
    const std::string name = room.file;
    // Comparing two bools checks both ways: the named file must hold the word and no other room
    // may.
    EXPECT_EQ(text.find("ANGELFEATHER") != std::string::npos, name == "Heaven7.wpd") << name;
    EXPECT_EQ(text.find("BROOMSTICK") != std::string::npos, name == "Hallclos.wpd") << name;
    EXPECT_EQ(text.find("FINISH") != std::string::npos, name == "Heaven.wpd") << name;
  }
}

TEST_F(ExampleWorldTest, LinksReachTheirFilesExceptTheKnownDeadEnds) {
  const std::set<std::string> dead_ends = {"upland",  "computer", "bland",   "hallswit",
                                           "street",  "alley",    "garage2", "riding",
                                           "rafters", "bstairs",  "HELL21",  "HELL22",
                                           "HELL23",  "HELL24",   "HELL25",  "Read don't move"};
  for (const ExampleRoom& room : ExampleWorld()) {
    const Lines lines = h.Lines(room.file);
    for (int n = 6; n <= 11; ++n) {
      const std::string& link = lines[n - 1];
      if (link.empty()) continue;
      // An unlisted link must reach a file, and a listed one that begins to reach a file fails
      // too.
      EXPECT_EQ(Reaches(link).empty(), dead_ends.count(link) == 1) << room.file << " " << link;
    }
  }
  EXPECT_EQ(Reaches("fronhall"), "Fronhall.wpd");
  // A space at the end does not count: this asks for "driveway .wpd" and still finds Driveway.wpd.
  EXPECT_EQ(Reaches("driveway "), "Driveway.wpd");
  EXPECT_EQ(Reaches("Hill"), "hill.wpd");
}

TEST_F(ExampleWorldTest, ReadTargetsReachTheBibleOrNothing) {
  struct Case {
    const char* file;
    const char* reaches;
  } cases[] = {{"Trapdoor.wpd", "Bible.wpd"},
               {"DiningRm.wpd", "Bible.wpd"},
               {"Start.wpd", ""},
               {"Bible.wpd", ""},
               {"Hell.wpd", ""}};
  for (const Case& c : cases) {
    // The cases share one Game, so each call has to replace the Position left by the case before:
    // DiningRm.wpd leads to Bible.wpd, and Start.wpd right after it must reach nothing.
    Game& g = h.game();
    g.Line(1) = h.Lines(c.file)[0];
    ReadLinkTarget(g);
    EXPECT_EQ(Reaches(g.Position.str()), c.reaches) << c.file << " -> " << g.Position.str();
  }
}

TEST_F(ExampleWorldTest, TheTopHeavensLinkOnlyToEachOtherAndEarthLeadsToTheDriveway) {
  for (const ExampleRoom& room : ExampleWorld()) {
    const Lines lines = h.Lines(room.file);
    for (int n = 6; n <= 11; ++n) {
      const std::string to = Reaches(lines[n - 1]);
      // Checked from the incoming side: a room with a link to Heaven7 must be Heaven6, and the
      // reverse below.
      if (to == "Heaven7.wpd") {
        EXPECT_STREQ(room.file, "Heaven6.wpd");
      }
      if (to == "Heaven6.wpd") {
        EXPECT_STREQ(room.file, "Heaven7.wpd");
      }
      if (std::string(room.file) == "Earth.wpd") {
        EXPECT_EQ(to, "Driveway.wpd");
      }
    }
  }
}

TEST_F(ExampleWorldTest, TuneMarkersStandWhereTheyPlay) {
  const std::vector<std::pair<const char*, const char*>> markers = {
      {"{FLUTE}", "Fronhall.wpd Hallclos.wpd"}, {"{MIGHTY}", "Heaven.wpd"}, {"{BAD}", "Hell.wpd"}};
  for (const auto& [marker, where] : markers) {
    std::string found;
    for (const ExampleRoom& room : ExampleWorld()) {
      if (h.Lines(room.file)[0].find(marker) == std::string::npos) continue;
      // Names are joined in the order of ExampleWorld, so the expected text must list Fronhall.wpd
      // before Hallclos.wpd.
      found += (found.empty() ? "" : " ") + std::string(room.file);
    }
    EXPECT_EQ(found, where) << marker;
  }
}

// A disk on which writing one entry fails.
class FailingDisk : public MemoryDisk {
 public:
  explicit FailingDisk(std::string name) : name_(std::move(name)) {}
  bool Replace(const std::string& name, std::string_view content) override {
    // The refused entry never gets to MemoryDisk, so nothing of it is stored. Names are compared
    // by exact spelling, which is why the log must be given as Vellog.wpd, the way MakeDummy
    // creates it.
    return name != name_ && MemoryDisk::Replace(name, content);
  }
  // The next run writes.
  void Mend() { name_.clear(); }

 private:
  std::string name_;
};

// Plays one whole game with a new console, clock, speaker and runner, so only the disk carries
// anything from one call to the next. Later runs on the same disk use it too. A transcript is
// overwritten, not added to, and so shows the latest run alone.
int FirstRunOn(Disk& disk, std::string* transcript = nullptr) {
  ScriptedConsole console;
  FixedClock clock;
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  Platform platform{console, speaker, clock, disk, runner, {}};
  const int code = testing::RunWholeGame(platform);
  if (transcript != nullptr) *transcript = console.Transcript();
  return code;
}

// The example world a first run writes, file by file.
std::map<std::string, std::string> ExampleFiles() {
  MemoryDisk disk;
  // EXPECT, because a fatal ASSERT can only stand in a function that returns void.
  EXPECT_EQ(FirstRunOn(disk), 0);
  std::map<std::string, std::string> files;
  for (const std::string& name : disk.List()) files[name] = *disk.Get(name);
  return files;
}

// A first run that fails part way, or at the configuration written last,
// leaves no configuration: the next run is a first run again, keeps what is
// there and writes the rest, and the folder is then the example world.
TEST(MakeDummy, AFirstRunStoppedPartWayIsFinishedByTheNext) {
  // written_before counts the rooms stored before the failure, without the log. Kitchen.wpd fails
  // after 31, so it is the last room, and the configuration fails after all 32. A room that fails
  // ends the run with 4, the configuration with 101.
  struct Case {
    const char* file;
    const char* message;
    int code;
    std::size_t written_before;
  } cases[] = {{"Start.wpd", "Error in Opening File Start.wpd\n", 4, 0},
               {"Heaven.wpd", "Error in Opening File HEAVEN\n", 4, 5},
               {"Heaven3.wpd", "Error in Opening File HEAVEN3\n", 4, 14},
               {"DiningRm.wpd", "Error in Opening File DiningRm\n", 4, 20},
               {"hill.wpd", "Error in Opening File hill\n", 4, 29},
               {"Kitchen.wpd", "Error in Opening File Kitchen\n", 4, 31},
               {"VelCFG.wpd", "Runtime error 101", 101, 32}};
  const auto example = ExampleFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FailingDisk disk(c.file);
    std::string screen;
    EXPECT_EQ(FirstRunOn(disk, &screen), c.code);
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    // The log first, then the files in order up to the failed one.
    const auto world = ExampleWorld();
    Lines written = {"Vellog.wpd"};
    for (std::size_t i = 0; i < c.written_before; ++i) written.push_back(world[i].file);
    // Lines compare in order, so this checks the order of writing as well as the names.
    EXPECT_EQ(disk.List(), written);

    // A file the author changed since is his: kept, and it makes the folder
    // a world of its own, so nothing of the example is added to it.
    if (c.written_before > 0) {
      // A second disk takes the changed copy, so that the first stays as the failed run left it
      // for the check further down.
      FailingDisk changed(c.file);
      for (const std::string& name : disk.List()) changed.Put(name, *disk.Get(name));
      // Start.wpd is the first room written, so it exists whenever written_before is above 0.
      changed.Put("Start.wpd", *disk.Get("Start.wpd") + "my own line\r\n");
      changed.Mend();
      EXPECT_EQ(FirstRunOn(changed, &screen), 0);
      EXPECT_NE(screen.find("This folder holds a world"), std::string::npos);
      // The added line makes Start.wpd differ from the example's bytes, so HoldsAWorld is true and
      // MakeDummy skips the rooms but still writes the configuration.
      Lines expected = written;
      expected.push_back("VelCFG.wpd");
      EXPECT_EQ(changed.List(), expected);
    }

    // Bytes other than a first run's log show that the next run keeps the log it finds.
    disk.Put("Vellog.wpd", "the log as it grew\r\n");
    disk.Mend();
    EXPECT_EQ(FirstRunOn(disk, &screen), 0);
    EXPECT_NE(screen.find("A small example set"), std::string::npos);
    std::map<std::string, std::string> after;
    for (const std::string& name : disk.List()) after[name] = *disk.Get(name);
    auto expected = example;
    expected["Vellog.wpd"] = "the log as it grew\r\n";
    EXPECT_EQ(after, expected);
  }
}

TEST(MakeDummy, AFailedLogEndsTheRunBeforeAnyOtherFile) {
  FailingDisk disk("Vellog.wpd");
  std::string screen;
  EXPECT_EQ(FirstRunOn(disk, &screen), 101);
  EXPECT_NE(screen.find("Runtime error 101"), std::string::npos);
  // The log is the first file MakeDummy creates, so its failure must leave the folder empty; the
  // end of the failed run may not add a file either.
  EXPECT_TRUE(disk.List().empty());
}

}  // namespace
}  // namespace vellumark
