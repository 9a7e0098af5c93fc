/*
 * Puts a single file, Start.wpd, in the world and a Position that has none, so that loading
 * succeeds only if one of the two fallback names is Start.
 */
#include "location/current_location.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

TEST(LoadCurrentLocation, FallsBackToTheLocationShownAndOtherwiseLeavesAllAlone) {
  struct Case {
    const char* shown;  // LoadedPosition
    const char* old;    // Oldposition
    bool loads;
  } cases[] = {
      {"Start", "Nowhere", true},
      {"Nowhere", "Start", true},
      {"", "Start", true},
      {"Nowhere", "Nowhere", false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {}, "LAMP"));
    Game& g = h.game();
    // No file holds this text, so it shows whether the record was replaced or left alone after a
    // failed load.
    g.Line(1) = "in memory";
    g.Position = "Heaven";
    g.LoadedPosition = c.shown;
    g.Oldposition = c.old;
    EXPECT_EQ(LoadCurrentLocation(g), c.loads) << c.shown << " / " << c.old;
    EXPECT_EQ(g.Position, c.loads ? "Start" : "Heaven") << c.shown << " / " << c.old;
    EXPECT_EQ(g.Oldposition, c.old);
    EXPECT_EQ(g.Line(1), c.loads ? "Start" : "in memory");
  }
}

}  // namespace
}  // namespace vellumark
