#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>

#include "game/world_lock.h"
#include "host/run_end.h"
#include "items/items.h"
#include "location/room.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

// The world folder as a game sees it while another game or program may hold
// its lock. A game that asks while it is held waits; `while_held` is each
// moment of that wait (it may let go, look at the folder, or throw
// InputStopped as a stop signal does). Every rewrite is checked to happen
// under the lock.
class SharedWorld : public ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;

  bool held = false;
  std::function<void()> while_held;
  // After this many more grants another program takes the lock (-1: never).
  int held_after_grants = -1;

  int grants = 0;
  std::vector<bool> asked_ending;  // LockWait::ending of every ask
  std::vector<std::string> unlocked_writes;

  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override {
    asked_ending.push_back(wait.ending);
    for (bool told = false; held;) {
      if (!told && wait.still_waiting) wait.still_waiting();
      told = true;
      while_held();
    }
    auto below = ForwardingDisk::Lock(wait);
    ++grants;
    if (held_after_grants > 0 && --held_after_grants == 0) held = true;
    return std::make_unique<Grant>(std::move(below), locked_);
  }
  bool Replace(const std::string& name, std::string_view content) override {
    // The configuration is the run's own record, not part of the world.
    if (!locked_ && name != "VelCFG.wpd") unlocked_writes.push_back(name);
    return ForwardingDisk::Replace(name, content);
  }

 private:
  class Grant : public FolderLock {
   public:
    Grant(std::unique_ptr<FolderLock> below, bool& locked)
        : below_(std::move(below)), locked_(locked) {
      locked_ = true;
    }
    ~Grant() override { locked_ = false; }

   private:
    std::unique_ptr<FolderLock> below_;
    bool& locked_;
  };
  bool locked_ = false;
};

// A world of two rooms on the shared folder, and a game on it.
struct LockedWorld {
  Harness h;
  SharedWorld world{*h.disk};
  Platform platform{h.console, h.speaker, h.clock, world, h.runner, {}};

  LockedWorld() {
    h.WriteConfig("Start");
    h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "LAMP KEYS", {"The start."}));
    h.WritePosition("Cellar.wpd", Room("Cellar", {"", "Start"}, "", {"Damp."}));
  }
  std::map<std::string, std::string> Files() const { return h.Snapshot(); }
  std::string Items(const std::string& file) const { return h.Lines(file)[11]; }
};

TEST(WorldLock, AGameWaitsForAsLongAsTheLockIsHeldSaysSoOnceAndWritesNothingMeanwhile) {
  LockedWorld w;
  w.h.console.AddInputs({"take lamp", "n", "drop"});
  // Held from the start of play; let go after many moments of waiting.
  w.world.held = true;
  const std::map<std::string, std::string> before = w.Files();
  int moments = 0;
  w.world.while_held = [&] {
    ++moments;
    EXPECT_EQ(w.Files(), before) << "written while another held the lock";
    EXPECT_EQ(testing::Occurrences(w.h.console.output(), kWorldHeldText), 1);
    if (moments == 600) w.world.held = false;
  };
  EXPECT_EQ(testing::RunWholeGame(w.platform), 0) << w.h.console.Transcript();
  EXPECT_EQ(moments, 600);
  EXPECT_EQ(w.Items("Start.wpd"), " KEYS");
  EXPECT_EQ(w.Items("Cellar.wpd"), " LAMP");
  EXPECT_TRUE(w.world.unlocked_writes.empty());
  EXPECT_EQ(testing::Occurrences(w.h.console.output(), kWorldHeldText), 1);
}

// A TAKE while an item is held puts that item down and takes the new one
// under one hold: another program that wants the lock gets it only after.
TEST(WorldLock, ATakeWhileHoldingIsDoneWholeUnderOneHold) {
  LockedWorld w;
  Game g(w.platform);
  GetRoom(g, "Start");
  g.Position = "Start";
  g.Holding = g.Item = "FEATHER";
  g.HoldingItem = true;
  g.Parword = "TAKE KEYS";
  w.world.held_after_grants = 1;
  w.world.while_held = [&] {
    ADD_FAILURE() << "a second wait inside one TAKE";
    w.world.held = false;
  };
  TakeItem(g);
  EXPECT_EQ(w.world.grants, 1);
  EXPECT_TRUE(w.world.unlocked_writes.empty());
  EXPECT_EQ(w.Items("Start.wpd"), "LAMP  FEATHER");
  EXPECT_EQ(g.Holding.str(), "KEYS");
}

// Ctrl-C while a TAKE or DROP waits: the command does not happen at all,
// and the run ends in order, putting down what is carried once the lock
// comes (a wait of the ending run, which only a further stop would end).
TEST(WorldLock, AStopWhileWaitingChangesNothingAndTheRunEndsInOrder) {
  const struct {
    const char* what;
    std::vector<std::string> script;  // the last line waits for the lock
    int grants_before;                // the locks the lines before it took
    const char* start;                // line 12 of Start afterwards
    const char* cellar;
  } cases[] = {
      {"take", {"take lamp"}, 0, "LAMP KEYS", ""},
      {"take while holding", {"take lamp", "take keys"}, 1, " KEYS LAMP", ""},
      {"drop", {"take lamp", "n", "drop"}, 1, " KEYS", " LAMP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LockedWorld w;
    w.h.console.AddInputs(c.script);
    w.world.held_after_grants = c.grants_before;
    w.world.held = c.grants_before == 0;
    std::map<std::string, std::string> waited_at;
    int moments = 0;
    w.world.while_held = [&] {
      ++moments;
      if (moments == 1) {
        waited_at = w.Files();
        throw InputStopped{SIGINT};
      }
      // The ending run waits again; the other program lets go.
      EXPECT_EQ(w.Files(), waited_at) << "the stopped command changed a file";
      w.world.held = false;
    };
    EXPECT_EQ(testing::RunWholeGame(w.platform), 128 + SIGINT) << w.h.console.Transcript();
    EXPECT_EQ(w.Items("Start.wpd"), c.start);
    EXPECT_EQ(w.Items("Cellar.wpd"), c.cellar);
    EXPECT_TRUE(w.world.unlocked_writes.empty());
    EXPECT_EQ(w.h.Lines("VelCFG.wpd")[0], "2");
    if (c.grants_before > 0) {
      EXPECT_TRUE(w.world.asked_ending.back()) << "the end's wait must outlast the first stop";
    }
  }
}

// A further stop while the ending run waits gives up on the item: nothing
// is written, standard error tells which item and where, and the run ends
// with 4.
TEST(WorldLock, AFurtherStopWhileTheEndWaitsTellsWhichItemWasNotSaved) {
  LockedWorld w;
  w.h.console.AddInputs({"take lamp", "n"});
  w.h.console.AddStop(SIGTERM);
  w.world.held_after_grants = 1;
  std::map<std::string, std::string> after_take;
  w.world.while_held = [&] {
    after_take = w.Files();
    throw InputStopped{SIGTERM};
  };
  EXPECT_EQ(testing::RunWholeGame(w.platform), 4);
  EXPECT_EQ(w.h.console.failure_report, "LAMP could not be saved anywhere; you stood at Cellar.");
  EXPECT_EQ(w.Files(), after_take);
  EXPECT_EQ(testing::ItemCount(w.h.Snapshot(), "LAMP"), 0);
  EXPECT_EQ(w.h.Lines("VelCFG.wpd")[0], "1");  // the run was not recorded as ended
}

}  // namespace
}  // namespace vellumark
