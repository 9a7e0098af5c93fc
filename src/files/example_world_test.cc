#include "files/example_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/run_end.h"
#include "files/example_world_data.h"
#include "harness.h"
#include "location/room.h"

namespace vellumark {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

// A harness in which the first run has written the example world.
struct ExampleWorldTest : ::testing::Test {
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
  EXPECT_EQ(h.Lines("Heaven.wpd")[4].substr(h.Lines("Heaven.wpd")[4].size() - 13),
            "Home at last.");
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
    EXPECT_EQ(text.find("ANGELFEATHER") != std::string::npos, name == "Heaven7.wpd") << name;
    EXPECT_EQ(text.find("BROOMSTICK") != std::string::npos, name == "Hallclos.wpd") << name;
    EXPECT_EQ(text.find("FINISH") != std::string::npos, name == "Heaven.wpd") << name;
  }
}

TEST_F(ExampleWorldTest, LinksReachTheirFilesExceptTheKnownDeadEnds) {
  const std::set<std::string> dead_ends = {"upland", "computer", "bland",  "hallswit",
                                           "street", "alley",    "garage2", "riding",
                                           "rafters", "bstairs", "HELL21", "HELL22",
                                           "HELL23", "HELL24",   "HELL25", "Read don't move"};
  for (const ExampleRoom& room : ExampleWorld()) {
    const Lines lines = h.Lines(room.file);
    for (int n = 6; n <= 11; ++n) {
      const std::string& link = lines[n - 1];
      if (link.empty()) continue;
      EXPECT_EQ(Reaches(link).empty(), dead_ends.count(link) == 1) << room.file << " " << link;
    }
  }
  EXPECT_EQ(Reaches("fronhall"), "Fronhall.wpd");
  EXPECT_EQ(Reaches("driveway "), "Driveway.wpd");
  EXPECT_EQ(Reaches("Hill"), "hill.wpd");
}

TEST_F(ExampleWorldTest, ReadTargetsReachTheBibleOrNothing) {
  struct Case {
    const char* file;
    const char* reaches;
  } cases[] = {{"Trapdoor.wpd", "Bible.wpd"}, {"DiningRm.wpd", "Bible.wpd"},
               {"Start.wpd", ""},             {"Bible.wpd", ""},
               {"Hell.wpd", ""}};
  for (const Case& c : cases) {
    Game& g = h.game();
    g.Line1 = h.Lines(c.file)[0];
    ReadLinkTarget(g);
    EXPECT_EQ(Reaches(g.Position.str()), c.reaches) << c.file << " -> " << g.Position.str();
  }
}

TEST_F(ExampleWorldTest, TheTopHeavensLinkOnlyToEachOtherAndEarthLeadsToTheDriveway) {
  for (const ExampleRoom& room : ExampleWorld()) {
    const Lines lines = h.Lines(room.file);
    for (int n = 6; n <= 11; ++n) {
      const std::string to = Reaches(lines[n - 1]);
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
    return name != name_ && MemoryDisk::Replace(name, content);
  }

 private:
  std::string name_;
};

TEST(MakeDummy, AFailedPositionFileEndsTheRunWithItsNameAndCode4) {
  struct Case {
    const char* file;
    const char* message;
    std::size_t written_before;
  } cases[] = {{"Start.wpd", "Error in Opening File Start.wpd", 0},
               {"Heaven.wpd", "Error in Opening File HEAVEN", 5},
               {"Heaven3.wpd", "Error in Opening File HEAVEN3", 14},
               {"DiningRm.wpd", "Error in Opening File DiningRm", 20},
               {"hill.wpd", "Error in Opening File hill", 29},
               {"Kitchen.wpd", "Error in Opening File Kitchen", 31}};
  for (const Case& c : cases) {
    ScriptedConsole console;
    FixedClock clock;
    RecordingSpeaker speaker;
    RecordingProgramRunner runner;
    FailingDisk disk(c.file);
    Platform platform{console, speaker, clock, disk, runner, {}};
    EXPECT_EQ(testing::RunWholeGame(platform), 4) << c.file;
    EXPECT_NE(console.Transcript().find(std::string(c.message) + "\n"), std::string::npos)
        << c.file;
    // The configuration and the log first, then the files in order up to the failed one.
    const auto world = ExampleWorld();
    Lines expected = {"VelCFG.wpd", "Vellog.wpd"};
    for (std::size_t i = 0; i < c.written_before; ++i) expected.push_back(world[i].file);
    EXPECT_EQ(disk.List(), expected) << c.file;
  }
}

TEST(MakeDummy, AFailedConfigurationFileEndsTheRunBeforeAnyPositionFile) {
  for (const char* file : {"VelCFG.wpd", "Vellog.wpd"}) {
    ScriptedConsole console;
    FixedClock clock;
    RecordingSpeaker speaker;
    RecordingProgramRunner runner;
    FailingDisk disk(file);
    Platform platform{console, speaker, clock, disk, runner, {}};
    EXPECT_EQ(testing::RunWholeGame(platform), 101) << file;
    EXPECT_NE(console.Transcript().find("Runtime error 101"), std::string::npos) << file;
    for (const std::string& name : disk.List()) {
      EXPECT_TRUE(name == "VelCFG.wpd") << name;
    }
  }
}

}  // namespace
}  // namespace vellumark
