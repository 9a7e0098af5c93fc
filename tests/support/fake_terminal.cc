/*
 * Turns a stream of terminal output bytes into a grid of cells that a test can read back. Feed
 * runs the bytes through a small state machine: printable bytes and completed UTF-8 glyphs go to
 * Print, line feeds to LineFeed, and finished control sequences to Csi, which hands colours on to
 * Sgr. These methods share the cursor, the scroll margins, the current attributes and the pending
 * wrap. The parser state outlives a call, so a sequence or glyph may be split between two Feed
 * calls. Positions count from 1, while the vectors behind them count from 0.
 */
#include "support/fake_terminal.h"

#include <algorithm>

#include "text/characters.h"

namespace vellumark::testing {
namespace {

// The added ";" closes the last number, and an empty place counts as 0: "" gives {0} and "1;;5"
// gives {1, 0, 5}.
std::vector<int> Numbers(const std::string& params) {
  std::vector<int> values;
  std::string number;
  for (char c : params + ";") {
    if (c == ';') {
      values.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    } else {
      number += c;
    }
  }
  return values;
}

std::string Text(const std::vector<TermCell>& row) {
  std::string text;
  // The right half of a wide character has an empty ch, so the character stands in the text once.
  for (const auto& cell : row) text += cell.ch;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

FakeTerminal::FakeTerminal(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      screen_(static_cast<std::size_t>(rows), Row(static_cast<std::size_t>(columns))),
      bottom_margin_(rows) {}

const TermCell& FakeTerminal::At(int column, int row) const {
  // A row or column of 0 wraps round to a huge index, so at() throws std::out_of_range for it just
  // as it does beyond the far edge.
  return screen_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string FakeTerminal::RowText(int row) const {
  return Text(screen_.at(static_cast<std::size_t>(row - 1)));
}

std::vector<std::string> FakeTerminal::ScrollbackText() const {
  std::vector<std::string> lines;
  for (const auto& row : scrollback_) lines.push_back(Text(row));
  return lines;
}

// Erased cells take the background in effect, as most terminals do.
TermCell FakeTerminal::Erased() const {
  TermCell cell;
  cell.bg = attributes_.bg;
  return cell;
}

void FakeTerminal::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (state_ == State::kEscape) {
      if (b == '[') {
        state_ = State::kCsi;
        sequence_.clear();
      } else {
        unknown_.push_back(std::string("\x1b") + byte);
        state_ = State::kText;
      }
      continue;
    }
    if (state_ == State::kCsi) {
      // A byte from 0x40 to 0x7e ends the sequence and names it; what came before are its
      // parameters. ESC [ 2 ; 5 H arrives as Csi("2;5", 'H').
      if (b >= 0x40 && b <= 0x7e) {
        Csi(sequence_, byte);
        state_ = State::kText;
      } else {
        sequence_ += byte;
      }
      continue;
    }
    if (glyph_left_ > 0) {
      glyph_ += byte;
      // Printed when the last byte is in, so the glyph lands whole in one cell.
      if (--glyph_left_ == 0) Print(glyph_);
      continue;
    }
    switch (b) {
      case 0x1b:
        state_ = State::kEscape;
        break;
      case '\r':
        column_ = 1;
        wrap_pending_ = false;
        break;
      case '\n':
        LineFeed();
        break;
      case '\a':
        break;
      default:
        if (b < 0x20) {
          unknown_.push_back(std::string(1, byte));
        } else if (b >= 0xc0) {
          glyph_ = std::string(1, byte);
          // The lead byte tells how many bytes follow: 0xC3 has one more, 0xE2 two and 0xF0 three.
          glyph_left_ = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
        } else {
          Print(std::string(1, byte));
        }
    }
  }
}

void FakeTerminal::Print(const std::string& glyph) {
  // Widths as a terminal that knows Unicode gives them: a combining mark
  // joins the cell before, a wide character takes two cells (its right
  // half holds no text) and wraps first when only one is left.
  const int width = CharacterWidth(CharacterSteps(glyph).At(0));
  auto& row = screen_[static_cast<std::size_t>(row_ - 1)];
  if (width == 0) {
    // With a wrap pending the cursor still stands on the cell just printed; otherwise it is one
    // past it. At column 1 with no wrap pending there is no cell before, and the mark is dropped.
    const int column = wrap_pending_ ? column_ : column_ - 1;
    if (column >= 1) row[static_cast<std::size_t>(column - 1)].ch += glyph;
    return;
  }
  // The wrap waits for the next glyph, so a row filled to its last column does not scroll by
  // itself.
  if (wrap_pending_ || (width == 2 && column_ == columns_)) {
    column_ = 1;
    LineFeed();
  }
  TermCell cell = attributes_;
  cell.ch = glyph;
  // The row is looked up again because LineFeed may have moved row_.
  screen_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = cell;
  if (width == 2) {
    cell.ch.clear();
    screen_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_)] = cell;
    ++column_;
  }
  // A wide character at column 79 of 80 has moved column_ to 80 by now, so it leaves a pending
  // wrap as a single one at 80 would.
  if (column_ < columns_) {
    ++column_;
  } else {
    wrap_pending_ = true;
  }
}

void FakeTerminal::LineFeed() {
  wrap_pending_ = false;
  // Scrolling happens at the bottom margin alone. Below the margin the cursor still moves down,
  // but stops at the last row.
  if (row_ != bottom_margin_) {
    if (row_ < rows_) ++row_;
    return;
  }
  // Only a line leaving the very top of the terminal goes into the history.
  const auto top = screen_.begin() + (top_margin_ - 1);
  if (top_margin_ == 1) scrollback_.push_back(*top);
  // The top line goes round to the bottom margin and is blanked there: with margins 2 and 4, rows
  // 2, 3, 4 become 3, 4 and an empty one. Rows outside the margins stay.
  std::rotate(top, top + 1, screen_.begin() + bottom_margin_);
  screen_[static_cast<std::size_t>(bottom_margin_ - 1)].assign(static_cast<std::size_t>(columns_),
                                                               Erased());
}

void FakeTerminal::Csi(const std::string& params, char final_byte) {
  const std::vector<int> n = Numbers(params);
  const auto arg = [&](std::size_t i, int fallback) {
    // A missing parameter and a 0 both mean the default, so "CSI H" and "CSI 0;0H" go to the top
    // left.
    return i < n.size() && n[i] > 0 ? n[i] : fallback;
  };
  switch (final_byte) {
    case 'H':
      row_ = std::clamp(arg(0, 1), 1, rows_);
      column_ = std::clamp(arg(1, 1), 1, columns_);
      wrap_pending_ = false;
      break;
    case 'r': {
      const int top = arg(0, 1);
      const int bottom = std::min(arg(1, rows_), rows_);
      // A region needs at least two rows; a smaller one leaves the margins as they were, though
      // the cursor still goes home.
      if (top < bottom) {
        top_margin_ = top;
        bottom_margin_ = bottom;
      }
      row_ = column_ = 1;
      wrap_pending_ = false;
      break;
    }
    case 'J':
      if (params != "2") {
        unknown_.push_back("CSI " + params + "J");
        break;
      }
      for (auto& row : screen_) row.assign(static_cast<std::size_t>(columns_), Erased());
      break;
    case 'K':
      if (!params.empty() && params != "0" && params != "2") {
        unknown_.push_back("CSI " + params + "K");
        break;
      }
      // Without a parameter or with 0 the erasing starts at the cursor, with 2 at column 1. The
      // cursor does not move.
      for (int c = params == "2" ? 1 : column_; c <= columns_; ++c) {
        screen_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(c - 1)] = Erased();
      }
      break;
    case 'm':
      Sgr(params);
      break;
    default:
      unknown_.push_back("CSI " + params + final_byte);
  }
}

void FakeTerminal::Sgr(const std::string& params) {
  // Values apply from left to right, and an empty list is a single 0: "0;5;91" resets, then sets
  // blink and foreground 9.
  for (const int v : Numbers(params)) {
    if (v == 0) {
      attributes_ = TermCell{};
    } else if (v == 5) {
      attributes_.blink = true;
    } else if (v == 7) {
      attributes_.reverse = true;
    } else if (v >= 30 && v <= 37) {
      attributes_.fg = v - 30;
    } else if (v >= 40 && v <= 47) {
      attributes_.bg = v - 40;
    } else if (v >= 90 && v <= 97) {
      attributes_.fg = v - 90 + 8;
    } else {
      unknown_.push_back("SGR " + std::to_string(v));
    }
  }
}

}  // namespace vellumark::testing
