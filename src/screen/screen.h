// The PC text screen as a grid of cells: what a front end shows and what
// tests read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark {

struct Cell {
  // The right half of a wide character, whose left half is the cell before.
  static constexpr char32_t kRightHalf = 0x110000;

  char32_t ch = U' ';   // the glyph shown, in Unicode
  std::uint8_t fg = 7;  // 0-15
  bool blink = false;
  std::uint8_t bg = 0;  // 0-7
  // Combining marks drawn over `ch`, in order; 0 where there is none.
  std::array<char32_t, 2> marks{};
  bool operator==(const Cell&) const = default;
  bool right_half() const { return ch == kRightHalf; }
  // The cell's text in UTF-8: its glyph and marks (nothing for a right half).
  std::string Utf8() const;
  void AppendUtf8To(std::string& out) const;
};

class ScreenModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  ScreenModel() { Clear(); }

  void Clear();
  void GotoXY(int column, int row);
  void SetTextColor(int n);
  void SetBackground(int n);
  // Writes text at the cursor: CR, LF, BS and BEL act, every other character
  // is a glyph. Each line of the text (up to LF) is read as characters as a
  // whole (UTF-8 or code page 437, see text/characters.h); a wide
  // character takes two cells and never splits at the right edge.
  void Write(std::string_view text);
  // Blanks the cell at (column, row) in the current colours (both halves of
  // a wide character); the cursor stays.
  void Erase(int column, int row);

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  // Row `row` (1-25) as its 80 columns in UTF-8, trailing blanks removed.
  std::string RowText(int row) const;
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  std::uint8_t TextColor() const { return fg_; }
  bool Blink() const { return blink_; }
  std::uint8_t Background() const { return bg_; }
  // Counts BEL bytes written, for the front end to sound them.
  int bells() const { return bells_; }
  // Rows scrolled off the top since the last Clear (lets a front end scroll too).
  int scrolled() const { return scrolled_; }

 private:
  static int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }
  void LineFeed();
  void Put(char32_t glyph);
  void AddMark(char32_t mark);
  // Overwrites one cell; the other half of a wide character it cuts becomes blank.
  void Set(int index, char32_t ch);
  Cell BlankCell() const { return Cell{U' ', fg_, blink_, bg_}; }

  std::array<Cell, kColumns * kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t fg_ = 7;
  bool blink_ = false;
  std::uint8_t bg_ = 0;
  int bells_ = 0;
  int scrolled_ = 0;
  int last_put_ = -1;  // the cell a combining mark joins; -1: none on this line
};

}  // namespace vellumark
