// Where the twelve lines of a position file lie in its bytes, as TextReader
// reads them, so that one line can be changed and every other byte kept:
// lines beyond the twelfth, a Ctrl-Z and what follows it, lines of any
// length, any mix of line ends.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/bounded.h"
#include "text/text_file.h"

namespace vellumark {

struct LineSpan {
  std::size_t begin = 0;  // the line's text is [begin, end)
  std::size_t end = 0;
  std::size_t next = 0;  // its line end is [end, next)
};

struct LineLayout {
  std::array<LineSpan, 12> lines;
  // Lines 1 to `present` begin before the text ends; the others are missing
  // and read as empty.
  int present = 0;
  // Where the text ends: the end of the file or its Ctrl-Z.
  std::size_t text_end = 0;
  LineEnd line_end = LineEnd::kCrLf;

  std::string_view Text(std::string_view bytes, int n) const {
    const LineSpan& s = lines[static_cast<std::size_t>(n - 1)];
    return bytes.substr(s.begin, s.end - s.begin);
  }
};

// The layout of a file of at most TextReader::kMaxTakenPerRead bytes (a
// larger one is read only in part, so no layout of it is whole).
LineLayout LayOutLines(std::string_view bytes);

// `bytes` with the text of line `n` (1 to 12) replaced by `text`, and every
// other byte as it was; lines missing in front of it are added empty, in the
// file's line end. nullopt when the file would then read differently in any
// other line, or line `n` would not read as `text` (a line end or Ctrl-Z in
// it, or a change of which line ends the file is judged to use).
std::optional<std::string> WithLine(std::string_view bytes, const LineLayout& layout, int n,
                                    std::string_view text);

// What the game holds of a whole line of a file: its first 100 characters,
// as TextReader reads them into a line of the record.
Str<100> ShownLine(std::string_view line);

// A copy of a text of any length with its letters made capitals, as
// UpperCase makes them.
std::string UpperCaseAll(std::string_view text);

}  // namespace vellumark
