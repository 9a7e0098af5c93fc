#include "support/game_model.h"

#include <gtest/gtest.h>

namespace vellumark::testing {
namespace {

// Whole games of random command lines and random ends, seeded so that a
// failure names the seed that repeats it.
TEST(WholeGameModel, NoItemIsLostOrDoubledAndNoFileAppearsWhateverIsTyped) {
  for (std::uint64_t seed = 1; seed <= 500; ++seed) {
    SeededChoices choices(seed);
    const std::string failure = PlayModelGames(choices);
    ASSERT_TRUE(failure.empty()) << "seed " << seed << ": " << failure;
  }
}

}  // namespace
}  // namespace vellumark::testing
