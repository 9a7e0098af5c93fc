/*
 * Checks the screen model by writing bytes to it and reading the grid back through RowText, At and
 * the cursor getters. Coordinates count from 1, column first. Expected rows are UTF-8 even where
 * the written bytes are code page 437, and RowText drops the blanks at a row's end. Each test, or
 * each case in a loop, starts from a new model, so nothing carries over.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "text/characters.h"

namespace vellumark {
namespace {

// The 81st x lands in row 2, leaving the cursor in column 2. The CR LF on row 25 then scrolls by
// one, so "last" moves up to row 24 and the lone x to row 1.
TEST(ScreenModel, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  ScreenModel s;
  s.Write(std::string(81, 'x'));
  EXPECT_EQ(s.RowText(1), std::string(80, 'x'));
  EXPECT_EQ(s.RowText(2), "x");
  EXPECT_EQ(s.CursorColumn(), 2);
  s.GotoXY(1, 25);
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
  // The bottom right corner shows that the fill reaches the last cell.
  EXPECT_EQ(s.At(80, 25).bg, 1);
  EXPECT_EQ(s.At(1, 1).ch, ' ');
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 1);
}

TEST(ScreenModel, ColoursAboveFifteenBlink) {
  ScreenModel s;
  s.SetTextColor(14);
  s.Write("a");
  // 20 is 16 + 4: the 16 turns blinking on and colour 4 remains.
  s.SetTextColor(20);
  s.Write("b");
  EXPECT_EQ(s.At(1, 1).fg, 14);
  EXPECT_FALSE(s.At(1, 1).blink);
  EXPECT_EQ(s.At(2, 1).fg, 4);
  EXPECT_TRUE(s.At(2, 1).blink);
}

TEST(ScreenModel, ControlBytesOtherThanCrLfBsBelAreGlyphs) {
  ScreenModel s;
  // BS steps back onto the b, so c replaces it. BEL is counted and takes no cell. ESC is drawn as
  // a glyph, so "[2J" stays plain text and clears nothing.
  s.Write("ab\bc\a\x1b[2J\x01");
  EXPECT_EQ(s.RowText(1), "ac\u2190[2J\u263a");  // the glyphs of ESC and 1
  EXPECT_EQ(s.bells(), 1);
}

TEST(ScreenModel, EachLineIsUtf8OrCodePage437AsAWhole) {
  const struct {
    const char* name;
    std::string written;
    std::string row;  // in UTF-8
    int column;       // of the cursor after it
  } cases[] = {
      {"code page 437", "caf\x82 \xc9\xcd\xbb", "caf\u00e9 \u2554\u2550\u2557", 9},
      {"UTF-8", "caf\xc3\xa9 \xe2\x80\x9c \xe2\x80\x9d \xe2\x80\x94",
       "caf\u00e9 \u201c \u201d \u2014", 11},
      {"not all UTF-8: code page 437 throughout", "\x82 \xc3\xa9", "\u00e9 \u251c\u2310", 5},
      {"ASCII-looking bytes of code page 437 glyphs", "\xc3\xa9", "\u00e9", 2},
      {"wide characters take two columns", "\xe6\x97\xa5\xe6\x9c\xac!", "\u65e5\u672c!", 6},
      {"a combining mark takes none", "e\xcc\x81x", "e\u0301x", 3},
      {"a mark with nothing before it stands on a blank", "\xcc\x81", " \u0301", 2},
      {"C1 controls show as replacement characters",
       "\xc2\x85\xc2\x9b"
       "2J",
       "\ufffd\ufffd"
       "2J",
       5},
      {"C0 controls show their glyphs in UTF-8 too", "\x01\xc3\xa9", "\u263a\u00e9", 3},
  };
  for (const auto& c : cases) {
    ScreenModel s;
    s.Write(c.written);
    EXPECT_EQ(s.RowText(1), c.row) << c.name;
    EXPECT_EQ(s.CursorColumn(), c.column) << c.name;
  }
}

TEST(ScreenModel, LinesOfOneWriteAreJudgedEachOnItsOwn) {
  ScreenModel s;
  // Judged as one piece, the lone 0x82 would turn the second line into code page 437 as well.
  s.Write("caf\x82\r\ncaf\xc3\xa9\r\n");
  EXPECT_EQ(s.RowText(1), "caf\u00e9");
  EXPECT_EQ(s.RowText(2), "caf\u00e9");
}

TEST(ScreenModel, NoWrapSplitsACharacter) {
  // Whatever the mix, every row holds whole characters: no right half
  // without its left half, and a wide character never at the last column.
  const std::string texts[] = {
      std::string(79, 'a') +
          "\xe6\x97\xa5"
          "b",
      std::string(77, '-') + "\xc3\xa9\xe2\x80\x94\xe6\x97\xa5\xe6\x9c\xac", [] {
        std::string t;
        for (int i = 0; i < 130; ++i) t += i % 3 ? "\xe6\x97\xa5" : "x\xcc\x81";
        return t;
      }()};
  // In the first text 79 letters leave only column 80 free, so the wide character moves whole to
  // row 2.
  for (const std::string& text : texts) {
    ScreenModel s;
    s.Write(text);
    std::string shown;
    for (int r = 1; r <= ScreenModel::kRows; ++r) {
      for (int c = 1; c <= ScreenModel::kColumns; ++c) {
        const Cell& cell = s.At(c, r);
        // The halves are checked from both sides; the column test comes first so that At is not
        // asked for a column off the screen.
        if (cell.right_half()) {
          EXPECT_TRUE(c > 1 && CharacterWidth(s.At(c - 1, r).ch) == 2) << c << "," << r;
        } else if (CharacterWidth(cell.ch) == 2) {
          EXPECT_TRUE(c < ScreenModel::kColumns && s.At(c + 1, r).right_half()) << c << "," << r;
        }
      }
      shown += s.RowText(r);
    }
    EXPECT_EQ(shown, ShownText(text));  // nothing lost (no row ends in a blank here)
  }
}

TEST(ScreenModel, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
  ScreenModel s;
  s.Write("\xe6\x97\xa5\xe6\x9c\xac");
  // Column 2 is the right half of the first character, so its left half in column 1 turns blank.
  s.GotoXY(2, 1);
  s.Write("x");
  EXPECT_EQ(s.RowText(1), " x\u672c");
  s.GotoXY(3, 1);
  s.Write("y");
  EXPECT_EQ(s.RowText(1), " xy");
  // Erasing the x leaves the cursor where writing y put it, in column 4.
  s.Erase(2, 1);
  EXPECT_EQ(s.RowText(1), "  y");
  EXPECT_EQ(s.CursorColumn(), 4);
}

TEST(ScreenModel, CursorMovesOutsideTheScreenAreIgnored) {
  ScreenModel s;
  s.GotoXY(38, 12);
  // Each pair is one step past a different edge; the move is dropped whole, not clamped.
  for (auto [c, r] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    s.GotoXY(c, r);
    EXPECT_EQ(s.CursorColumn(), 38);
    EXPECT_EQ(s.CursorRow(), 12);
  }
}

}  // namespace
}  // namespace vellumark
