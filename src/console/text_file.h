// Text files as the game reads and writes them: lines end at CR (one LF right
// after it belongs to the line end), a lone LF is an ordinary character,
// Ctrl-Z ends the text, a missing line reads as empty. Reading streams, so a
// huge file without line ends is skipped through in bounded memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/bounded.h"
#include "console/disk.h"

namespace vellumark {

class TextReader {
 public:
  // `place` names the routine in the report of a read error (error 100);
  // empty keeps the place the source gave.
  explicit TextReader(ByteSource& source, std::string place = {})
      : source_(source), place_(std::move(place)) {}

  // The next line, cut to its first `limit` characters; the rest of the line
  // is skipped. Past the end of the text: an empty line.
  std::string ReadLine(std::size_t limit);
  template <std::size_t N>
  void ReadLine(Str<N>& out) {
    out = ReadLine(N);
  }

  // A whole number: blanks, tabs and empty lines before it are skipped; then
  // an optional sign and decimal digits, or "$" and hex digits, up to the next
  // blank, tab or line end; the rest of the line is skipped. End of text reads
  // 0; anything else throws RuntimeError 106 at `place`. Keeps the low 16 bits.
  // A lone LF separates like a blank here (no number holds one).
  std::int16_t ReadNumber(const char* place);

  // True once the text has ended (end of file or Ctrl-Z).
  bool AtEnd();

 private:
  int Peek();  // next byte, or -1 at the end of the text
  void Advance();
  void SkipRestOfLine();

  ByteSource& source_;
  std::string place_;
  char buffer_[4096];
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// Parses one word as a whole number by the rules above; false when it is none.
bool ParseWholeNumber(std::string_view word, std::int16_t& value);

// The same rules fed one character at a time, so a number word of any length
// is judged without holding it.
class WholeNumberParser {
 public:
  void Feed(char c);
  // False when the characters fed are no whole number.
  bool Finish(std::int16_t& value) const;

 private:
  enum class State { kStart, kSign, kDecimal, kDollar, kHex, kBad };
  State state_ = State::kStart;
  bool negative_ = false;
  std::uint16_t low_bits_ = 0;  // the value modulo 65536
};

// Builds file text: each line followed by CR LF.
class TextWriter {
 public:
  TextWriter& Line(std::string_view text = {}) {
    text_ += text;
    text_ += "\r\n";
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace vellumark
