// A small terminal for tests of what the console sends: it obeys the few
// ECMA-48 sequences the painter uses and keeps the lines that scroll off its
// top, as a terminal's scrollback does, so a test can read both the screen
// and the history the bytes leave behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::testing {

// Colours are ANSI numbers (0-15), -1 for the terminal's default.
struct TermCell {
  std::string ch = " ";  // UTF-8
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool reverse = false;
  bool operator==(const TermCell&) const = default;
};

class FakeTerminal {
 public:
  FakeTerminal(int columns, int rows);

  void Feed(std::string_view bytes);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Counted from 1.
  const TermCell& At(int column, int row) const;
  std::string RowText(int row) const;  // trailing blanks removed
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  // The colours new text would get now.
  const TermCell& attributes() const { return attributes_; }

  // Lines that scrolled off the top, oldest first.
  const std::vector<std::vector<TermCell>>& scrollback() const { return scrollback_; }
  std::vector<std::string> ScrollbackText() const;
  // Sequences this terminal does not know; a test expects none.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  using Row = std::vector<TermCell>;
  TermCell Erased() const;
  void Print(const std::string& glyph);
  void LineFeed();
  void Csi(const std::string& params, char final_byte);
  void Sgr(const std::string& params);

  int columns_;
  int rows_;
  std::vector<Row> screen_;
  std::vector<Row> scrollback_;
  std::vector<std::string> unknown_;
  TermCell attributes_;
  int column_ = 1;
  int row_ = 1;
  bool wrap_pending_ = false;
  int top_margin_ = 1;
  int bottom_margin_;

  // Parser state between Feed calls.
  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string sequence_;
  std::string glyph_;
  int glyph_left_ = 0;
};

}  // namespace vellumark::testing
