// The end of a run of the real program in a real folder, under a terminal.
#include <gtest/gtest.h>

#include <csignal>

#include "play/orderly_end.h"
#include "support/harness.h"
#include "support/real_folder.h"
#include "support/tmux_session.h"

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

TEST(OrderlyEnd, SigtermToTheRunningProgramKeepsTheCarriedItem) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testing::RealFolderHarness h;
  MakeWorld(h);
  testing::TmuxSession tmux(h.dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText("NSEWUDHQ ?:")) << tmux.Screen();
  tmux.TypeLine("take lamp");
  ASSERT_TRUE(tmux.WaitForText("You are holding :LAMP")) << tmux.Screen();
  tmux.Signal(SIGTERM);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(h.Lines("Start.wpd")[11], " KEYS LAMP");
  EXPECT_EQ(h.Lines("VelCFG.wpd")[0], "2");
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

}  // namespace
}  // namespace vellumark
