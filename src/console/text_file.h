// Text files as the game reads and writes them: lines end at CR (one LF right
// after it belongs to the line end), a lone LF is an ordinary character,
// Ctrl-Z ends the text, a missing line reads as empty. Reading streams, so a
// huge file without line ends is skipped through in bounded memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/bounded.h"
#include "console/disk.h"

namespace vellumark {

class TextReader {
 public:
  explicit TextReader(ByteSource& source) : source_(source) {}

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
  std::int16_t ReadNumber(const char* place);

  // True once the text has ended (end of file or Ctrl-Z).
  bool AtEnd();

 private:
  int Peek();  // next byte, or -1 at the end of the text
  void Advance();

  ByteSource& source_;
  char buffer_[4096];
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// Parses one word as a whole number by the rules above; false when it is none.
bool ParseWholeNumber(std::string_view word, std::int16_t& value);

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
