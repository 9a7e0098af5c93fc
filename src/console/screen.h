// The PC text screen as a grid of cells: what a front end shows and what
// tests read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark {

struct Cell {
  unsigned char ch = ' ';      // code page 437
  std::uint8_t fg = 7;         // 0-15
  bool blink = false;
  std::uint8_t bg = 0;         // 0-7
  bool operator==(const Cell&) const = default;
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
  // Writes bytes at the cursor: CR, LF, BS and BEL act, every other byte is a glyph.
  void Write(std::string_view text);

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  // Row `row` (1-25) as its 80 characters, trailing blanks removed.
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
  void Put(unsigned char ch);

  std::array<Cell, kColumns * kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t fg_ = 7;
  bool blink_ = false;
  std::uint8_t bg_ = 0;
  int bells_ = 0;
  int scrolled_ = 0;
};

}  // namespace vellumark
