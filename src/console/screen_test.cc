/*
 * Checks the screen model through its public calls: bytes go in with Write, and cells, cursor and
 * bell count are read back. Each test builds its own model, so no colours or cursor carry over.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumark {
namespace {

TEST(ScreenModel, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  ScreenModel s;
  // 80 glyphs fill row 1 and wrap the cursor; the 81st lands at column 1 of row 2.
  s.Write(std::string(81, 'x'));
  EXPECT_EQ(s.RowText(1), std::string(80, 'x'));
  EXPECT_EQ(s.RowText(2), "x");
  EXPECT_EQ(s.CursorColumn(), 2);
  s.GotoXY(1, 25);
  // The line feed on row 25 shifts the grid, so "last" moves to row 24 and the lone x to row 1.
  s.Write("last\r\n");
  EXPECT_EQ(s.RowText(24), "last");
  EXPECT_EQ(s.RowText(25), "");
  EXPECT_EQ(s.RowText(1), "x");  // the first row scrolled away
  EXPECT_EQ(s.CursorRow(), 25);
}

TEST(ScreenModel, ClearFillsWithTheBackgroundAndHomesTheCursor) {
  ScreenModel s;
  s.SetBackground(9);  // 9 mod 8
  s.Write("abc");
  s.Clear();
  EXPECT_EQ(s.At(80, 25).bg, 1);
  EXPECT_EQ(s.At(1, 1).ch, ' ');
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 1);
}

TEST(ScreenModel, ColoursAboveFifteenBlink) {
  ScreenModel s;
  s.SetTextColor(14);
  s.Write("a");
  s.SetTextColor(20);
  s.Write("b");
  EXPECT_EQ(s.At(1, 1).fg, 14);
  EXPECT_FALSE(s.At(1, 1).blink);
  EXPECT_EQ(s.At(2, 1).fg, 4);
  EXPECT_TRUE(s.At(2, 1).blink);
}

TEST(ScreenModel, ControlBytesOtherThanCrLfBsBelAreGlyphs) {
  ScreenModel s;
  // Backspace moves without erasing, so c overwrites b.
  s.Write("ab\bc\a\x1b[2J\x01");
  EXPECT_EQ(s.RowText(1), "ac\x1b[2J\x01");
  EXPECT_EQ(s.bells(), 1);
}

TEST(ScreenModel, CursorMovesOutsideTheScreenAreIgnored) {
  ScreenModel s;
  s.GotoXY(38, 12);
  for (auto [c, r] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    s.GotoXY(c, r);
    EXPECT_EQ(s.CursorColumn(), 38);
    EXPECT_EQ(s.CursorRow(), 12);
  }
}

}  // namespace
}  // namespace vellumark
