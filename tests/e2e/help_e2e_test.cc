// The usage box in a real terminal: what the player still sees after a run
// started with /? has ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/help_screens.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace vellumark::testing {
namespace {

// The usage box, the line after it and the empty rows below, as the pane
// shows them.
std::vector<std::string> UsagePane() {
  std::vector<std::string> rows = kUsageScreen;
  rows.resize(25);
  return rows;
}

TEST(HelpEndToEnd, TheUsageBoxAndTheLineAfterItStayOnTheScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxSession tmux(dir.path(), {"/?"});
  ASSERT_EQ(tmux.WaitForExit(std::chrono::seconds(30)), 0);

  // The title line came first; the box's clear screen moved it into the
  // scrollback (checked with the terminal's history), so the box starts at
  // the top of the visible screen.
  EXPECT_EQ(tmux.Rows(), UsagePane()) << tmux.Screen();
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
