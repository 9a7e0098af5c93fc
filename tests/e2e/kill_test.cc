// SIGKILL cannot be caught: the process stops between any two instructions,
// also halfway through writing a position file. Over a few hundred kills at
// random moments of a long run of TAKE and DROP, every position file stays
// whole (its old version or its new one), and the world never misses more
// than the one item that was in the player's hand.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 300;
const std::vector<std::string> kItems = {"LAMP", "KEYS", "FOOD"};

void MakeKillWorld(const fs::path& world) {
  WriteCrLf(world / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  WriteCrLf(world / "Start.wpd", PositionLines("Start", "North", "", "LAMP KEYS", "At the start."));
  WriteCrLf(world / "North.wpd", PositionLines("North", "", "Start", "FOOD", "A cold wind."));
}

// The commands carry every item back and forth between the two places.
std::string LongRun() {
  const std::vector<std::string> round = {
      "take lamp", "n",         "drop lamp", "take food", "s",         "drop food", "take keys",
      "n",         "drop keys", "take lamp", "s",         "drop lamp", "n",         "take keys",
      "s",         "drop keys", "take food", "n",         "drop food", "s"};
  std::string text;
  for (int i = 0; i < 100; ++i) {
    for (const auto& command : round) text += command + "\n";
  }
  return text;
}

// The words of line 12 of a whole position file; fails the test when the
// file is not whole or lines 1 to 11 are not those it started with.
std::vector<std::string> CheckWhole(const fs::path& file, const std::vector<std::string>& first) {
  bool whole = false;
  const std::vector<std::string> lines = CrLfLines(ReadBytes(file), &whole);
  EXPECT_TRUE(whole) << file.filename() << " is cut";
  EXPECT_EQ(lines.size(), 12u) << file.filename();
  if (lines.size() != 12) return {};
  for (int n = 0; n < 11; ++n)
    EXPECT_EQ(lines[n], first[n]) << file.filename() << " line " << n + 1;
  std::vector<std::string> words;
  std::istringstream in(lines[11]);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::size_t Line12Length(const fs::path& file) {
  const std::vector<std::string> lines = CrLfLines(ReadBytes(file));
  return lines.size() == 12 ? lines[11].size() : 0;
}

TEST(KillEndToEnd, PositionFilesAreAlwaysWholeAndAtMostTheCarriedItemIsLost) {
  TempDir dir;
  const fs::path& world = dir.path();
  MakeKillWorld(world);
  const std::string config = ReadBytes(world / "VelCFG.wpd");
  const std::map<std::string, std::vector<std::string>> originals = {
      {"Start.wpd", CrLfLines(ReadBytes(world / "Start.wpd"))},
      {"North.wpd", CrLfLines(ReadBytes(world / "North.wpd"))}};
  const std::string input = LongRun();

  std::mt19937 random(20040309);
  std::uniform_int_distribution<int> moment_us(0, 100000);
  int changed_runs = 0;
  int lost_items = 0;
  std::map<std::string, std::string> last = Snapshot(world);
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    {
      ChildOptions options;
      options.folder = world;
      options.input = input;
      options.keep_input_open = true;  // the run never ends of itself
      Child child(options);
      // The moment is counted from the first prompt, so a slow start of the
      // program (a loaded machine, sanitizers) cannot push the kills before play.
      ASSERT_TRUE(child.WaitForOutput("Moves: ")) << child.out();
      std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
      child.Signal(SIGKILL);
      const ChildResult r = child.Wait(std::chrono::seconds(20));
      ASSERT_FALSE(r.timed_out);
      ASSERT_EQ(r.signal, SIGKILL) << "the run ended before the kill: " << r.out;
    }

    std::map<std::string, int> count;
    for (const auto& [name, first] : originals) {
      for (const auto& word : CheckWhole(world / name, first)) ++count[word];
    }
    if (HasFatalFailure() || ::testing::Test::HasFailure()) return;
    int missing = 0;
    for (const auto& item : kItems) {
      EXPECT_LE(count[item], 1) << item << " is in the world twice";
      missing += count[item] == 0 ? 1 : 0;
      count.erase(item);
    }
    for (const auto& [word, n] : count) ADD_FAILURE() << "an item that was never there: " << word;
    EXPECT_LE(missing, 1) << "more than the carried item is missing";
    // No run got far enough to save the configuration.
    EXPECT_EQ(ReadBytes(world / "VelCFG.wpd"), config);
    if (::testing::Test::HasFailure()) return;

    const auto now = Snapshot(world);
    if (now != last) ++changed_runs;
    if (missing > 0) ++lost_items;
    // The item died with the process: the next run starts from a whole world.
    // So it does once line 12 has grown long: taking leaves the blanks around
    // a word and dropping adds one, and an item dropped onto a full line 12
    // would lose its end by the rules of the game, not by a kill.
    if (missing > 0 || Line12Length(world / "Start.wpd") > 60 ||
        Line12Length(world / "North.wpd") > 60) {
      MakeKillWorld(world);
    }
    last = Snapshot(world);
  }
  // The kills fell while the game was rewriting files, not only before.
  EXPECT_GT(changed_runs, kKills / 10);
  RecordProperty("runs_that_changed_the_world", changed_runs);
  RecordProperty("runs_that_lost_the_carried_item", lost_items);
  RecordProperty("temporary_files_left", static_cast<int>(TemporaryFiles(world).size()));
}

}  // namespace
}  // namespace vellumark::testing
