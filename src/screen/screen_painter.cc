#include "screen/screen_painter.h"

#include <algorithm>
#include <charconv>

namespace vellumark {
namespace {

constexpr int kColumns = ScreenModel::kColumns;
constexpr int kRows = ScreenModel::kRows;

int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }

// The sequences are appended piece by piece, with no string of their own:
// in the browser's module every call made while a temporary string is alive
// goes out through the script and back, to have it freed should it throw.
void AppendNumber(std::string& out, int n) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void AppendCup(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

std::string Cup(int column, int row) {
  std::string out;
  AppendCup(out, column, row);
  return out;
}

// A row of spaces, whatever their colours, has nothing to reread.
bool SpacesOnly(const ScreenModel& model, int row) {
  for (int c = 1; c <= kColumns; ++c) {
    if (model.At(c, row).ch != ' ') return false;
  }
  return true;
}

}  // namespace

int AnsiColour(int pc) {
  // PC: black, blue, green, cyan, red, magenta, brown, light grey.
  // ANSI: black, red, green, yellow, blue, magenta, cyan, white.
  static constexpr int kNormal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  pc &= 15;
  return kNormal[pc & 7] + (pc & 8);
}

void AppendSgr(std::string& out, const Cell& cell, bool colours) {
  if (!colours) {
    out += cell.blink ? "\x1b[0;5m" : "\x1b[0m";
    return;
  }
  const int fg = AnsiColour(cell.fg);
  const int bg = AnsiColour(cell.bg & 7);
  out += "\x1b[0;";
  AppendNumber(out, fg < 8 ? 30 + fg : 90 + fg - 8);
  out += ';';
  AppendNumber(out, 40 + bg);
  if (cell.blink) out += ";5";
  out += 'm';
}

std::string SgrFor(const Cell& cell, bool colours) {
  std::string out;
  AppendSgr(out, cell, colours);
  return out;
}

void ScreenPainter::StartPage() {
  start_ = Start::kFreshPage;
  ForgetAll();
}

void ScreenPainter::Resize(TerminalSize size) {
  size_ = size;
  if (start_ == Start::kNone) start_ = Start::kClear;
  ForgetAll();
}

void ScreenPainter::ForgetAll() {
  known_.fill(false);
  cursor_column_ = cursor_row_ = 0;
  sgr_.reset();
  notice_shown_ = false;
}

int ScreenPainter::VisibleRows() const {
  if (!Small()) return kRows;
  return std::clamp(size_.rows - 1, 1, kRows);
}

int ScreenPainter::VisibleColumns() const { return std::clamp(size_.columns, 1, kColumns); }

void ScreenPainter::MoveTo(std::string& out, int column, int row) {
  if (column == cursor_column_ && row == cursor_row_) return;
  AppendCup(out, column, row);
  cursor_column_ = column;
  cursor_row_ = row;
}

void ScreenPainter::ScrollUp(std::string& out, int rows) {
  // The lines that leave the top go into the terminal's scrollback where the
  // terminal keeps one, as they would on a plain console. Below the rows
  // that show the model (a notice, or a taller terminal's spare rows)
  // nothing moves.
  const int band = VisibleRows();
  const bool region = band != size_.rows;
  if (region) {
    out += "\x1b[1;";
    AppendNumber(out, band);
    out += 'r';
  }
  AppendCup(out, 1, band);
  out.append(static_cast<std::size_t>(rows), '\n');
  if (region) out += "\x1b[r";
  const auto offset = static_cast<std::ptrdiff_t>(rows) * kColumns;
  std::move(shown_.begin() + offset, shown_.end(), shown_.begin());
  std::move(known_.begin() + offset, known_.end(), known_.begin());
  std::fill(known_.end() - offset, known_.end(), false);
  if (!region && Small()) notice_shown_ = false;  // a one-row terminal scrolled it away
  cursor_column_ = cursor_row_ = 0;
}

std::string ScreenPainter::Notice(TerminalSize size) {
  return "This terminal is " + std::to_string(size.columns) + "x" + std::to_string(size.rows) +
         "; the game needs 80x25.";
}

void ScreenPainter::BeginPage(std::string& out) {
  if (start_ == Start::kFreshPage) {
    // Newlines from wherever the cursor is push the lines above it into the
    // scrollback and leave a blank page: nothing of the terminal is lost.
    out += "\x1b[0m";
    for (int i = 0; i < size_.rows; ++i) out += "\r\n";
    out += "\x1b[H";
    ForgetAll();
    cursor_column_ = cursor_row_ = 1;
    top_ = 0;
  } else if (start_ == Start::kClear) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    ForgetAll();
    cursor_column_ = cursor_row_ = 1;
  }
  start_ = Start::kNone;
}

void ScreenPainter::DrawRow(std::string& out, int row, const Cell* cells) {
  const int first = Index(1, row + top_);
  const int columns = VisibleColumns();
  // Most rows show what they should already: one quick look settles them.
  const auto shown = shown_.begin() + first;
  const auto known = known_.begin() + first;
  if (std::equal(cells, cells + columns, shown) &&
      std::all_of(known, known + columns, [](bool k) { return k; })) {
    return;
  }
  for (int c = 1; c <= columns; ++c) {
    int at = c;
    if (cells[c - 1].right_half()) {
      // A right half is drawn with its left half.
      if (known_[first + c - 1] && shown_[first + c - 1] == cells[c - 1]) continue;
      if (c == 1) continue;
      at = c - 1;
    }
    const Cell& cell = cells[at - 1];
    const int i = first + at - 1;
    const bool wide = at < kColumns && cells[at].right_half();
    if (at == c && known_[i] && shown_[i] == cell &&
        (!wide || (known_[i + 1] && shown_[i + 1] == cells[at]))) {
      if (wide) ++c;
      continue;
    }
    MoveTo(out, at, row);
    const Cell colours =
        colours_ ? Cell{' ', cell.fg, cell.blink, cell.bg} : Cell{' ', 7, cell.blink, 0};
    if (!sgr_ || *sgr_ != colours) {
      AppendSgr(out, cell, colours_);
      sgr_ = colours;
    }
    // A wide character cut by the edge of a narrow terminal shows as a blank.
    const bool fits = !wide || at < columns;
    if (fits) {
      cell.AppendUtf8To(out);
    } else {
      out += ' ';
    }
    shown_[i] = cell;
    known_[i] = true;
    int advance = 1;
    if (wide && fits) {
      shown_[i + 1] = cells[at];
      known_[i + 1] = true;
      advance = 2;
      c = at + 1;
    }
    if (at + advance - 1 >= size_.columns) {
      cursor_column_ = cursor_row_ = 0;  // at the right edge the terminal may wrap
    } else {
      cursor_column_ += advance;
    }
    // The plain characters after it in the same colours that need drawing go
    // out as they are, each where the cursor already stands: what the steps
    // above would send for each, without working it out cell by cell.
    while (c < columns && cursor_column_ == c + 1 && cursor_row_ == row) {
      const Cell& next = cells[c];
      const int j = first + c;
      if (next.ch >= 0x80 || next.marks[0] != 0 || next.fg != cell.fg || next.bg != cell.bg ||
          next.blink != cell.blink || (c + 1 < kColumns && cells[c + 1].right_half()) ||
          (known_[j] && shown_[j] == next)) {
        break;
      }
      out += static_cast<char>(next.ch);
      shown_[j] = next;
      known_[j] = true;
      ++c;
      if (c >= size_.columns) {
        cursor_column_ = cursor_row_ = 0;
      } else {
        ++cursor_column_;
      }
    }
  }
}

std::string ScreenPainter::Paint(const ScreenModel& model, int scrolled) {
  std::string out;
  PaintInto(out, model, scrolled);
  return out;
}

void ScreenPainter::PaintInto(std::string& out, const ScreenModel& model, int scrolled) {
  if (start_ != Start::kNone) {
    BeginPage(out);
  } else if (scrolled > 0 && scrolled < kRows && !Small() && top_ == 0) {
    ScrollUp(out, scrolled);
  }

  const int rows = VisibleRows();
  const int columns = VisibleColumns();
  const int top = model.CursorRow() > rows ? model.CursorRow() - rows : 0;
  if (top != top_) {
    top_ = top;
    known_.fill(false);
  }
  for (int r = 1; r <= rows; ++r) DrawRow(out, r, &model.At(1, r + top_));
  if (Small() && !notice_shown_) {
    MoveTo(out, 1, size_.rows);
    std::string notice = Notice(size_);
    if (static_cast<int>(notice.size()) >= size_.columns) {
      notice.resize(static_cast<std::size_t>(std::max(size_.columns - 1, 0)));
    }
    out += "\x1b[0;7m" + notice + "\x1b[0m\x1b[K";
    sgr_.reset();
    cursor_column_ = cursor_row_ = 0;
    notice_shown_ = true;
  }
  MoveTo(out, std::min(model.CursorColumn(), columns), model.CursorRow() - top_);
}

std::string ScreenPainter::KeepInScrollback(const ScreenModel& model) {
  // The rows are drawn one under the other from the top of the terminal and
  // scrolled off it, as many at a time as the terminal shows. What the
  // terminal shows already costs nothing to draw again, so a screen whose
  // text starts at the top goes out as little more than newlines.
  std::string out;
  KeepInScrollbackInto(out, model);
  return out;
}

void ScreenPainter::KeepInScrollbackInto(std::string& out, const ScreenModel& model) {
  BeginPage(out);
  const int band = VisibleRows();
  int drawn = 0;
  for (int r = 1; r <= kRows; ++r) {
    if (SpacesOnly(model, r)) continue;
    DrawRow(out, ++drawn, &model.At(1, r));
    if (drawn == band) {
      ScrollUp(out, drawn);
      drawn = 0;
    }
  }
  if (drawn > 0) ScrollUp(out, drawn);
}

std::string ScreenPainter::Leave(const ScreenModel& model) const {
  std::string out = "\x1b[0m";
  if (Small()) out += Cup(1, size_.rows) + "\x1b[2K";
  int last = model.CursorColumn() > 1 ? model.CursorRow() : 0;
  for (int r = kRows; r > last; --r) {
    bool written = false;
    for (int c = 1; c <= kColumns && !written; ++c) written = model.At(c, r).ch != ' ';
    if (written) last = r;
  }
  const int row = std::clamp(last - top_, 0, VisibleRows());
  if (row == 0) return out + Cup(1, 1);
  return out + Cup(1, row) + "\r\n";
}

}  // namespace vellumark
