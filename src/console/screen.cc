/*
 * Turns a byte stream into coloured cells on a fixed grid. Write acts on four control bytes and
 * hands the rest to Put, which stores a cell in the current colours and moves the cursor. Wrapping
 * and line feeds share LineFeed, which scrolls at the last row.
 */
#include "console/screen.h"

#include <algorithm>

namespace vellumark {

void ScreenModel::Clear() {
  // The blanks take the current colours, and those colours and the bell count survive a Clear.
  cells_.fill(Cell{' ', fg_, blink_, bg_});
  column_ = 1;
  row_ = 1;
  scrolled_ = 0;
}

void ScreenModel::GotoXY(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void ScreenModel::SetTextColor(int n) {
  if (n < 0) n = 0;
  // 20 gives foreground 4 with blink on.
  fg_ = static_cast<std::uint8_t>(n % 16);
  blink_ = n >= 16;
}

void ScreenModel::SetBackground(int n) {
  if (n < 0) n = 0;
  bg_ = static_cast<std::uint8_t>(n % 8);
}

void ScreenModel::LineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  // A forward move suits the overlap, as the target lies before the source. The column stays.
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', fg_, blink_, bg_});
  ++scrolled_;
}

void ScreenModel::Put(unsigned char ch) {
  cells_[Index(column_, row_)] = Cell{ch, fg_, blink_, bg_};
  if (column_ < kColumns) {
    ++column_;
  } else {
    // The wrap is immediate: a glyph at column 80 of row 25 scrolls at once.
    column_ = 1;
    LineFeed();
  }
}

void ScreenModel::Write(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\r':
        column_ = 1;
        break;
      case '\n':
        LineFeed();
        break;
      case '\b':
        if (column_ > 1) --column_;
        break;
      case '\a':
        ++bells_;
        break;
      default:
        Put(static_cast<unsigned char>(c));
    }
  }
}

std::string ScreenModel::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= kColumns; ++c) out += static_cast<char>(At(c, row).ch);
  const auto end = out.find_last_not_of(' ');
  out.erase(end == std::string::npos ? 0 : end + 1);
  return out;
}

}  // namespace vellumark
