#include "play/orderly_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/run_end.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

// A world of two rooms; the lamp lies at Start.
void MakeWorld(Harness& h) {
  h.WriteConfig("Start");
  h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "LAMP KEYS", {"The start."}));
  h.WritePosition("Cellar.wpd", Room("Cellar", {"", "Start"}, "", {"Damp."}));
}

TEST(OrderlyEnd, EndOfInputOrASignalPutsTheCarriedItemDownAndSavesTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> script;
    int signal;  // 0: the script simply ends
    int exit_code;
    const char* room;  // where the lamp ends up
    const char* other;
  } cases[] = {
      {{}, {"take lamp"}, 0, 0, "Start.wpd", "Cellar.wpd"},
      {{}, {"take lamp"}, 15, 143, "Start.wpd", "Cellar.wpd"},
      {{}, {"take lamp", "n"}, 2, 130, "Cellar.wpd", "Start.wpd"},
      {{}, {"take lamp", "n"}, 1, 129, "Cellar.wpd", "Start.wpd"},
      // With the trace on every load waits for a key: the end must not.
      {{"/debug"}, {"k", "take lamp"}, 0, 0, "Start.wpd", "Cellar.wpd"},
  };
  for (const auto& c : cases) {
    Harness h(c.args);
    MakeWorld(h);
    h.console.AddInputs(c.script);
    if (c.signal != 0) h.console.AddStop(c.signal);
    EXPECT_EQ(h.Run(), c.exit_code) << c.signal;
    const std::string items = h.Lines(c.room)[11];
    EXPECT_NE(items.find("LAMP"), std::string::npos) << c.signal << " " << items;
    EXPECT_EQ(h.Lines(c.other)[11].find("LAMP"), std::string::npos) << c.signal;
    const auto config = h.Lines("VelCFG.wpd");
    EXPECT_EQ(config[0], "2") << c.signal;
    EXPECT_EQ(config[1], std::string(c.room).substr(0, std::string(c.room).find('.')));
    EXPECT_NE(h.ReadFile("VelLOG.wpd").find("Vellumark Attempt Number 1"), std::string::npos);
    EXPECT_TRUE(h.runner.runs.empty());  // no "Exit" program after a stop
  }
}

// However a run ends, the carried item lies in exactly one file afterwards:
// where the player stood, or, when there is no room there, at Start.
TEST(EveryEnd, PutsTheCarriedItemDownWhereThePlayerStood) {
  const std::string full(100, 'X');
  struct Case {
    const char* what;
    std::vector<std::string> script;
    int signal;
    int exit_code;
    const char* room;    // where the lamp lies afterwards
    const char* stored;  // line 2 of the configuration afterwards
    std::string cellar_items = "";
  } cases[] = {
      {"input ends after a line number that is no number",
       {"take lamp", "n", "zmodify", "k", "nine"},
       0,
       0,
       "Cellar.wpd",
       "Cellar"},
      {"input ends inside ZJUSTLIKE",
       {"take lamp", "n", "zjustlike", "memo", "Start"},
       0,
       0,
       "Cellar.wpd",
       "Cellar"},
      {"Ctrl-C inside ZJUSTLIKE",
       {"take lamp", "n", "zjustlike", "memo", "Start", "k"},
       2,
       130,
       "Cellar.wpd",
       "Cellar"},
      {"no room to copy, then input ends",
       {"take lamp", "n", "zjustlike", "memo", ""},
       0,
       0,
       "Cellar.wpd",
       "Cellar"},
      {"quit where line 12 is full", {"take lamp", "n", "q"}, 0, 0, "Start.wpd", "Cellar", full},
      {"input ends where line 12 is full", {"take lamp", "n"}, 0, 0, "Start.wpd", "Cellar", full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    MakeWorld(h);
    h.WritePosition("Cellar.wpd", Room("Cellar", {"", "Start"}, c.cellar_items, {"Damp."}));
    h.console.AddInputs(c.script);
    if (c.signal != 0) h.console.AddStop(c.signal);
    EXPECT_EQ(h.Run(), c.exit_code) << h.console.Transcript();
    int lamps = 0;
    for (const char* file : {"Start.wpd", "Cellar.wpd"}) {
      lamps += testing::Occurrences(h.Lines(file)[11], "LAMP");
    }
    EXPECT_EQ(lamps, 1);
    EXPECT_EQ(testing::Occurrences(h.Lines(c.room)[11], "LAMP"), 1);
    EXPECT_EQ(h.Lines("VelCFG.wpd")[1], c.stored);
    for (const std::string& file : h.Files()) {
      EXPECT_TRUE(file == "Start.wpd" || file == "Cellar.wpd" || file.rfind("Vel", 0) == 0) << file;
    }
    if (!c.cellar_items.empty()) {
      EXPECT_EQ(h.Lines("Cellar.wpd")[11], c.cellar_items);
      EXPECT_NE(
          h.console.Transcript().find("LAMP could not be put down here; it lies at Start now."),
          std::string::npos);
    }
  }
}

TEST(OrderlyEnd, AbandonsTheCommandInProgressAndSavesNothingHalfTyped) {
  Harness h;
  MakeWorld(h);
  // Stopped in the middle of building a room: its first lines are typed.
  h.console.AddInputs({"take lamp", "zbuild", "Attic with a window", "attic", "Dusty."});
  h.console.AddStop(15);
  EXPECT_EQ(h.Run(), 143);
  const auto start = h.Lines("Start.wpd");
  EXPECT_EQ(start[0], "Start");
  EXPECT_EQ(start[1], "The start.");
  EXPECT_EQ(start[11], " KEYS LAMP");
  EXPECT_FALSE(h.Exists("attic.wpd"));
  EXPECT_FALSE(h.Exists("ATTIC.wpd"));
  const std::string log = h.ReadFile("VelLOG.wpd");
  EXPECT_EQ(log.find("Attic with a window"), std::string::npos);
  EXPECT_NE(log.find("Start\r\nThe start.\r\n"), std::string::npos);
}

TEST(OrderlyEnd, AnItemWhoseLocationFileVanishedGoesWhereItFitsAndNoFileIsMade) {
  Harness h;
  MakeWorld(h);
  h.console.AddInput("take lamp");
  // The location's file disappears while the game waits for a command.
  h.console.when_exhausted = [&h]() -> std::optional<std::string> {
    h.RemoveFile("Start.wpd");
    return std::nullopt;
  };
  EXPECT_EQ(h.Run(), 0);
  EXPECT_FALSE(h.Exists("Start.wpd"));
  EXPECT_EQ(h.Lines("Cellar.wpd")[11], " LAMP");
  EXPECT_NE(h.console.Transcript().find("LAMP could not be put down here; it lies at Cellar now."),
            std::string::npos);
  EXPECT_EQ(h.Lines("VelCFG.wpd")[1], "Start");
}

// The listing comes in reverse byte order here: the place an item goes to
// when it fits neither where the player stood nor at Start is the first
// position file in byte order, whatever order the folder lists its names in.
class ReversedListing : public ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;
  std::vector<std::string> List() override {
    std::vector<std::string> names = ForwardingDisk::List();
    std::sort(names.rbegin(), names.rend());
    return names;
  }
};

TEST(OrderlyEnd, TheFallbackPlaceIsTheFirstInByteOrderNotInListingOrder) {
  Harness h;
  h.WriteConfig("Start");
  h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "LAMP", {"The start."}));
  h.WritePosition("Cellar.wpd", Room("Cellar", {"", "Start"}, "", {"Damp."}));
  h.WritePosition("Attic.wpd", Room("Attic", {}, "", {"Dusty."}));
  h.WritePosition("Zoo.wpd", Room("Zoo", {}, "", {"Loud."}));
  h.console.AddInput("take lamp");
  h.console.when_exhausted = [&h]() -> std::optional<std::string> {
    h.RemoveFile("Start.wpd");
    return std::nullopt;
  };
  ReversedListing disk(*h.disk);
  Platform platform{h.console, h.speaker, h.clock, disk, h.runner, {}};
  EXPECT_EQ(testing::RunWholeGame(platform), 0);
  EXPECT_EQ(h.Lines("Attic.wpd")[11], " LAMP");
  EXPECT_EQ(h.Lines("Cellar.wpd")[11], "");
  EXPECT_EQ(h.Lines("Zoo.wpd")[11], "");
}

TEST(OrderlyEnd, AMoveNotYetLoadedFallsBackLikeAFailedMove) {
  Harness h;
  MakeWorld(h);
  Game& g = h.game();
  g.Position = "HEAVEN";  // named by a prayer, no file
  g.Oldposition = "Start";
  g.Holding = g.Item = "FEATHER";
  g.HoldingItem = true;
  g.Line(1) = "typed in memory";
  OrderlyEnd(g, 0);
  EXPECT_EQ(h.Lines("Start.wpd")[0], "Start");
  EXPECT_EQ(h.Lines("Start.wpd")[11], "LAMP KEYS FEATHER");
  EXPECT_FALSE(h.Exists("HEAVEN.wpd"));
  EXPECT_EQ(h.Lines("VelCFG.wpd")[1], "Start");
}

// As the system clock does with a stop signal: it ends a wait during play,
// while one in the ending takes its time. Time passes only in waits; after
// each, `waited` tells another program how far its saves have come.
class StoppedRunClock : public FixedClock {
 public:
  bool stopped = false;
  bool stop_in_next_wait = false;
  std::chrono::milliseconds elapsed{0};
  std::function<void(std::chrono::milliseconds)> waited;

  void WaitForOthers(std::chrono::microseconds duration, bool ending) override {
    stopped = stopped || std::exchange(stop_in_next_wait, false);
    if (stopped && !ending) throw InputStopped{15};
    elapsed += std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    if (waited) waited(elapsed);
  }
};

// Written up to the CR of line 11's line end, as an editor saving in place
// may leave a file: nothing may be built on it.
std::string CutInsideLineEnd(const std::string& whole) {
  std::size_t end = 0;
  for (int line = 1; line <= 11; ++line) end = whole.find("\r\n", end) + 2;
  return whole.substr(0, end - 1);
}

// A run stopped by a signal while an editor is saving the rooms puts the item
// down where the player stood once that room is saved: each room is waited
// for as a turn waits, then those still being saved are tried again, until a
// further stop signal ends the waiting.
TEST(OrderlyEnd, AStoppedRunWaitsForRoomsBeingSavedToPutTheItemDown) {
  using std::chrono::milliseconds;
  constexpr milliseconds kNever{-1};
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, milliseconds>> saving;  // room, saved after (kNever)
    milliseconds stopped_again = kNever;                       // a further stop signal
    int exit_code;
    const char* room;  // where D lies afterwards; nullptr: nowhere
    const char* said = "";
    const char* report = "";
    const char* typed = nullptr;  // the stop comes while this command waits
  } cases[] = {
      {"the player's room saved within a turn's wait",
       {{"Far.wpd", milliseconds(300)}},
       kNever,
       143,
       "Far.wpd"},
      {"every room saved only after all were waited for once",
       {{"Start.wpd", milliseconds(2200)},
        {"Mid.wpd", milliseconds(2200)},
        {"Far.wpd", milliseconds(2200)}},
       kNever,
       143,
       "Far.wpd",
       "Another program is saving Far.wpd; waiting to put down D..."},
      {"Start being saved for good, the player's room for longer than a turn's wait",
       {{"Start.wpd", kNever}, {"Far.wpd", milliseconds(800)}},
       kNever,
       143,
       "Far.wpd"},
      {"the player's room being saved for good",
       {{"Far.wpd", kNever}},
       kNever,
       143,
       "Start.wpd",
       "D could not be put down here; it lies at Start now."},
      {"stopped while a DROP waits for the player's room",
       {{"Far.wpd", milliseconds(300)}},
       kNever,
       143,
       "Far.wpd",
       "",
       "",
       "drop"},
      {"every room being saved for good, given up after about half a minute of waiting",
       {{"Start.wpd", kNever}, {"Mid.wpd", kNever}, {"Far.wpd", kNever}},
       kNever,
       4,
       nullptr,
       "Another program is saving Far.wpd; waiting to put down D...",
       "D could not be saved anywhere; you stood at Far."},
      {"every room being saved for good, then a second stop signal",
       {{"Start.wpd", kNever}, {"Mid.wpd", kNever}, {"Far.wpd", kNever}},
       milliseconds(3000),
       4,
       nullptr,
       "",
       "D could not be saved anywhere; you stood at Far."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WriteConfig("Far");
    h.WritePosition("Start.wpd", Room("Start", {"Mid"}, "A B", {"The start."}));
    h.WritePosition("Mid.wpd", Room("Mid", {"Far", "Start"}, "G", {"Halfway."}));
    h.WritePosition("Far.wpd", Room("Far", {"", "Mid"}, "D", {"The far end."}));
    StoppedRunClock clock;
    std::map<std::string, std::string> whole;
    h.console.AddInput("take d");
    h.console.when_exhausted = [&]() -> std::optional<std::string> {
      for (const auto& [room, saved_after] : c.saving) {
        whole[room] = h.ReadFile(room);
        h.WriteFile(room, CutInsideLineEnd(whole[room]));
      }
      if (c.typed) {
        clock.stop_in_next_wait = true;
        return c.typed;
      }
      clock.stopped = true;
      throw InputStopped{15};
    };
    clock.waited = [&](milliseconds elapsed) {
      for (const auto& [room, saved_after] : c.saving) {
        if (saved_after != kNever && elapsed >= saved_after) h.WriteFile(room, whole[room]);
      }
      if (c.stopped_again != kNever && elapsed >= c.stopped_again) throw InputStopped{15};
    };
    Platform platform{h.console, h.speaker, clock, *h.disk, h.runner, {}};
    EXPECT_EQ(testing::RunWholeGame(platform), c.exit_code) << h.console.Transcript();
    EXPECT_NE(h.console.Transcript().find(c.said), std::string::npos) << h.console.Transcript();
    EXPECT_EQ(h.console.failure_report, c.report);
    EXPECT_EQ(h.console.Transcript().find("try again"), std::string::npos);
    EXPECT_LE(clock.elapsed, std::chrono::seconds(40));
    EXPECT_EQ(testing::ItemCount(h.Snapshot(), "D"), c.room ? 1 : 0);
    for (const char* room : {"Start.wpd", "Mid.wpd", "Far.wpd"}) {
      SCOPED_TRACE(room);
      const bool saved = !whole.count(room) || h.ReadFile(room) != CutInsideLineEnd(whole[room]);
      if (!saved) continue;  // never built on
      ASSERT_EQ(h.Lines(room).size(), 12u);
      const bool here = c.room != nullptr && std::string_view(c.room) == room;
      EXPECT_EQ(testing::Occurrences(h.Lines(room)[11], "D"), here ? 1 : 0);
    }
  }
}

TEST(OrderlyEnd, AUsageRunWritesNoFile) {
  Harness h({"/?"});
  Game& g = h.game();
  g.ShowUsage = true;
  OrderlyEnd(g, 0);
  EXPECT_TRUE(h.Files().empty());
}

}  // namespace
}  // namespace vellumark
