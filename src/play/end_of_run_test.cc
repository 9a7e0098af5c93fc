/*
 * Plays a whole run started with /? and checks that it runs Exit once, returns zero and leaves no
 * files.
 */
#include "play/end_of_run.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;

TEST(EndShowUsage, RunsExitThroughTheProgramRunnerAndEndsWithZero) {
  Harness h({"/?"});
  EXPECT_EQ(h.Run(), 0);
  ASSERT_EQ(h.runner.runs.size(), 1u);
  EXPECT_EQ(h.runner.runs[0], "Exit win");
  EXPECT_TRUE(h.Files().empty());
}

}  // namespace
}  // namespace vellumark
