/*
 * Keeps the text screen as one flat array of 80 x 25 cells that text is written into. Write cuts
 * the text at line feeds and hands each glyph to Put, which places it through Set and wraps or
 * scrolls through LineFeed. last_put_ links these steps: it names the cell a combining mark joins,
 * and cursor moves such as GotoXY or a carriage return reset it to -1.
 */
#include "screen/screen.h"

#include <algorithm>

#include "text/characters.h"
#include "text/cp437.h"

namespace vellumark {

std::string Cell::Utf8() const {
  std::string out;
  AppendUtf8To(out);
  return out;
}

void Cell::AppendUtf8To(std::string& out) const {
  if (ch < 0x80 && marks[0] == 0) {
    out += static_cast<char>(ch);
    return;
  }
  if (right_half()) return;
  AppendUtf8(out, ch);
  for (char32_t mark : marks) {
    if (mark != 0) AppendUtf8(out, mark);
  }
}

// Blanks use the current colours; neither these nor the bell count are reset.
void ScreenModel::Clear() {
  cells_.fill(BlankCell());
  column_ = 1;
  row_ = 1;
  scrolled_ = 0;
  last_put_ = -1;
}

void ScreenModel::GotoXY(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
  last_put_ = -1;
}

// Numbers from 16 up blink: 20 shows colour 4 blinking.
void ScreenModel::SetTextColor(int n) {
  if (n < 0) n = 0;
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
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), BlankCell());
  // A glyph put in the last cell, index 1999, moves to 1919 here, so a mark that follows still
  // joins it.
  if (last_put_ >= 0) last_put_ = last_put_ >= kColumns ? last_put_ - kColumns : -1;
  ++scrolled_;
}

void ScreenModel::Set(int index, char32_t ch) {
  Cell& cell = cells_[static_cast<std::size_t>(index)];
  if (cell.right_half() && index % kColumns > 0) {
    cells_[static_cast<std::size_t>(index - 1)].ch = U' ';
    cells_[static_cast<std::size_t>(index - 1)].marks = {};
  }
  if (!cell.right_half() && index % kColumns < kColumns - 1 &&
      cells_[static_cast<std::size_t>(index + 1)].right_half()) {
    cells_[static_cast<std::size_t>(index + 1)].ch = U' ';
  }
  cell = BlankCell();
  cell.ch = ch;
}

void ScreenModel::Erase(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  Set(Index(column, row), U' ');
}

void ScreenModel::AddMark(char32_t mark) {
  if (last_put_ < 0) {
    // Nothing on this line to join: the mark stands on a blank of its own.
    Put(U' ');
  }
  Cell& cell = cells_[static_cast<std::size_t>(last_put_)];
  // Marks fill the slots from the front; a third one is dropped.
  for (char32_t& slot : cell.marks) {
    if (slot == 0) {
      slot = mark;
      return;
    }
  }
}

void ScreenModel::Put(char32_t glyph) {
  const int width = CharacterWidth(glyph);
  if (width == 0) {
    AddMark(glyph);
    return;
  }
  if (width == 2 && column_ == kColumns) {
    // A wide character does not fit in the last column: it starts the next row.
    Set(Index(column_, row_), U' ');
    column_ = 1;
    LineFeed();
  }
  const int index = Index(column_, row_);
  Set(index, glyph);
  // The left half goes first: Set has then already blanked an old right half in this cell, and
  // does not take the new glyph for its left half and blank it.
  if (width == 2) Set(index + 1, Cell::kRightHalf);
  // Recorded before LineFeed runs, which shifts it if the screen scrolls.
  last_put_ = index;
  column_ += width;
  if (column_ > kColumns) {
    column_ = 1;
    LineFeed();
  }
}

void ScreenModel::Write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const CharacterSteps steps(line);
    for (std::size_t at = 0; at < line.size(); at += steps.LengthAt(at)) {
      const char32_t ch = steps.At(at);
      switch (ch) {
        case U'\r':
          column_ = 1;
          last_put_ = -1;
          break;
        case U'\b':
          if (column_ > 1) --column_;
          last_put_ = -1;
          break;
        case U'\a':
          ++bells_;
          break;
        default:
          Put(Glyph(ch));
      }
    }
    if (end == std::string_view::npos) break;
    // The column stays: "ab", LF, "cd" written from column 1 puts the c at column 3 of the next
    // row unless a CR comes first.
    LineFeed();
    last_put_ = -1;
    text.remove_prefix(end + 1);
  }
}

std::string ScreenModel::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= kColumns; ++c) At(c, row).AppendUtf8To(out);
  const auto end = out.find_last_not_of(' ');
  // A blank row has no such position and comes out empty.
  out.erase(end == std::string::npos ? 0 : end + 1);
  return out;
}

}  // namespace vellumark
