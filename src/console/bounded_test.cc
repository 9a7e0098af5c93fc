/*
 * Pins down the bounded strings and the helpers for searching, copying, upper-casing and 16-bit
 * wrapping, mostly at their limits.
 */
#include "console/bounded.h"

#include <gtest/gtest.h>

namespace vellumark {
namespace {

TEST(Str, KeepsFirstCharactersOnEveryAssignmentAndAppend) {
  Str<5> s = "abcdefgh";
  EXPECT_EQ(s.view(), "abcde");
  s = "xy";
  // Three places are left after "xy", so only "123" of the five characters fits.
  s += "12345";
  EXPECT_EQ(s.view(), "xy123");
  Str<3> t = s;
  EXPECT_EQ(t.view(), "xy1");
  s += 'z';
  EXPECT_EQ(s.view(), "xy123");
}

TEST(Str, HoldsTheFull255) {
  Text t = std::string(300, 'a');
  EXPECT_EQ(t.size(), 255u);
}

// Positions count from 1 and 0 means not found; an empty pattern is found at 1 unless the text is
// empty too.
TEST(Containment, FollowsThePositionRules) {
  struct Case {
    std::string_view pattern, text;
    std::size_t pos;
  } cases[] = {
      {"KEY", "LAMP KEYS FOOD", 6}, {"", "X", 1},     {"", "", 0},
      {"N ", "N   ", 1},            {"n", "N", 0},    {"ABC", "AB", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Pos(c.pattern, c.text), c.pos) << c.pattern << "|" << c.text;
}

TEST(Copy, ClampsStartAndCount) {
  // A start of 0 is treated as 1.
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(Copy("abcdef", 3, 100), "cdef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 2, 0), "");
  EXPECT_EQ(Copy("abcdef", 2, -3), "");
}

TEST(UpperCase, ChangesOnlyAtoZ) {
  EXPECT_EQ(UpperCase("go North! \x82").view(), "GO NORTH! \x82");
}

TEST(Wrap16, WrapsLikeTheCounters) {
  EXPECT_EQ(Wrap16(32767 + 1L), -32768);
  // 70000 - 65536 = 4464.
  EXPECT_EQ(Wrap16(70000), 4464);
  EXPECT_EQ(Wrap16(-1), -1);
}

}  // namespace
}  // namespace vellumark
