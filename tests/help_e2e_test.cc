// The usage box in a real terminal: what the player still sees after a run
// started with /? has ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "tmux_session.h"

namespace vellumark::testing {
namespace {

const std::vector<std::string> kUsageScreen = {
    "╔═════════════════════════════════════════════════════════╗",
    "║ Vellumark v. Beta 8.6   by the Vellumark developers     ║",
    "║               https://example.org/vellumark             ║",
    "║ Vellumark creates TEXT ADVENTURE files!                 ║",
    "║ Vellumark operates on 12 line Wordpad Files! (.wpd)     ║",
    "║ When editing files for the first time,click \"ALWAYS USE\"║",
    "║ Line 1 Current,READ*,? Conditional. @Previous Position  ║",
    "║ Lines 2 - 5 hold the written description of the LOCATION║",
    "║ Line 6 Filename of Position to N (North) (without .wpd) ║",
    "║ Line 7 Filename of Position to S (South)                ║",
    "║ Line 8 Filename of Position to E (East)                 ║",
    "║ Line 9 Filename of Position to W (West)                 ║",
    "║ Line 10 Filename of Position to U (Up)                  ║",
    "║ Line 11 Filename of Position to D (Down)                ║",
    "║ Line 12 Items held at this location.                    ║",
    "║                                                         ║",
    "║ Directions are N,S,E,W,U,D Read,Take,Drop,Help,Pray     ║",
    "║ Build your own Adventure from Wordpad files! It's easy! ║",
    "╚═════════════════════════════════════════════════════════╝",
    "",
    "Vellumark has over 2505 lines of modular code.",
    "",
    "",
    "",
    "",
};

TEST(HelpEndToEnd, TheUsageBoxAndTheLineAfterItStayOnTheScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxSession tmux(dir.path(), {"/?"});
  ASSERT_EQ(tmux.WaitForExit(std::chrono::seconds(30)), 0);

  // The title line came first; the box's clear screen took it away, so the
  // box starts at the top.
  EXPECT_EQ(tmux.Rows(), kUsageScreen) << tmux.Screen();
  EXPECT_EQ(tmux.CursorRow(), 22);
  EXPECT_EQ(tmux.CursorColumn(), 1);

  // In the colours that start-up sets: cyan on black.
  const auto cells = tmux.Cells();
  for (int row : {0, 1, 18, 20}) {
    const PaneCell& first = cells[static_cast<std::size_t>(row)][0];
    EXPECT_EQ(first.fg, 6) << "row " << row + 1;
    EXPECT_EQ(first.bg, 0) << "row " << row + 1;
  }
  EXPECT_EQ(cells[1][58].ch, "║");
  EXPECT_EQ(cells[1][59].ch, " ");

  // A usage run touches no file of the world.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

}  // namespace
}  // namespace vellumark::testing
