/*
 * Checks the bounds of a line number at compile time and at run time, walks ranges of line
 * numbers, and then uses them to reach the lines of a game's record. A range is compared as the
 * list of numbers it yields, so a gap, a repeat or a wrong order shows.
 */
#include "game/line_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"

namespace vellumark {
namespace {

static_assert(LineNumber(1).index() == 0);
static_assert(LineNumber(12).index() == 11);

TEST(LineNumber, ANumberWorkedOutWhileRunningIsALineOnlyFrom1To12) {
  for (int n = -1; n <= 14; ++n) {
    const std::optional<LineNumber> line = LineNumber::Checked(n);
    EXPECT_EQ(line.has_value(), n >= 1 && n <= 12) << n;
    if (line) {
      EXPECT_EQ(line->number(), n);
    }
  }
}

TEST(LineNumber, ARangeGoesThroughItsLinesInOrderOnce) {
  struct Case {
    LineRange range;
    std::vector<int> numbers;
  };
  // The last range runs backwards: its end is then its own beginning, 5, so the loop body never
  // runs.
  const Case cases[] = {
      {Lines(1, 12), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {Lines(6, 11), {6, 7, 8, 9, 10, 11}},
      {Lines(12, 12), {12}},
      {Lines(5, 2), {}},
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    for (LineNumber n : c.range) seen.push_back(n.number());
    EXPECT_EQ(seen, c.numbers);
  }
}

TEST(LineNumber, EachLineOfTheRecordIsItsOwn) {
  GameState g;
  // Every line is written before one is read back, so two numbers sharing a slot would show as a
  // wrong text.
  for (LineNumber n : Lines(1, 12)) g.Line(n) = "line " + std::to_string(n.number());
  for (LineNumber n : Lines(1, 12))
    EXPECT_EQ(g.Line(n).str(), "line " + std::to_string(n.number()));
}

}  // namespace
}  // namespace vellumark
