// Text files as the game reads and writes them. In a file that holds a CR,
// lines end at CR (one LF right after it belongs to the line end) and a lone
// LF is an ordinary character; in a file without any CR, as Linux editors
// write them, LF ends a line. Ctrl-Z ends the text, a missing line reads as
// empty. Reading streams, so a huge file without line ends is skipped through
// in bounded memory; whether the file holds a CR is judged on its first
// kLineEndLookahead bytes, and a CR found only beyond them ends a line too,
// so no line read ever holds a line end that a rewrite would split. One read
// of a line or a number takes at most
// kMaxTakenPerRead bytes of the file: past that the text counts as ended, so
// a sparse file of gigabytes costs no more time than a megabyte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/disk.h"
#include "text/bounded.h"

namespace vellumark {

// How a file ends its lines, so a rewrite can keep the file's own style.
enum class LineEnd { kCrLf, kCr, kLf };
std::string_view LineEndText(LineEnd end);

inline constexpr std::size_t kLineEndLookahead = 65536;

class TextReader {
 public:
  static constexpr std::size_t kMaxTakenPerRead = std::size_t{1} << 20;
  static constexpr char kEndOfText = 26;  // Ctrl-Z

  // `place` names the routine in the report of a read error (error 100);
  // empty keeps the place the source gave.
  explicit TextReader(ByteSource& source, std::string place = {})
      : source_(source), place_(std::move(place)) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next line, cut to its first `limit` characters; the rest of the line
  // is skipped. Past the end of the text: an empty line.
  std::string ReadLine(std::size_t limit);
  template <std::size_t N>
  void ReadLine(Str<N>& out) {
    char bytes[4 * N];  // N characters of UTF-8 take at most this much
    out = ReadLineView(bytes, sizeof bytes);
  }

  // A whole number: blanks, tabs and empty lines before it are skipped; then
  // an optional sign and decimal digits, or "$" and hex digits, up to the next
  // blank, tab or line end; the rest of the line is skipped. End of text reads
  // 0; anything else throws RuntimeError 106 at `place`. Keeps the low 16 bits.
  // A lone LF separates like a blank here (no number holds one).
  std::int16_t ReadNumber(const char* place);

  // True once the text has ended (end of file or Ctrl-Z).
  bool AtEnd() { return Peek() < 0; }

  // The way the file ends its first line: the style a rewrite keeps. A file
  // without any line end gets CR LF, the style of new files.
  LineEnd line_end();

  // How many bytes of the source the lines read so far took, line ends
  // included; at the end of the text, where it ends (a Ctrl-Z stays unread).
  std::size_t offset() const { return dropped_ + next_; }

 private:
  // The next line's first `capacity` bytes into `out`, less a character that
  // the cut would split; the rest of the line is skipped. The bytes kept.
  std::size_t ReadLineBytes(char* out, std::size_t capacity);
  // The same line, but one that lies whole in the buffer, its line end too,
  // is viewed there without a copy. Valid until the next read. Inline: a
  // room's twelve lines take this way each turn.
  std::string_view ReadLineView(char* out, std::size_t capacity) {
    if (Peek() >= 0) {
      const char* const begin = buffer_ + next_;
      const char* const end = buffer_ + size_;
      const char* const stop = FindStop(begin, end);
      const auto run = static_cast<std::size_t>(stop - begin);
      // The line end and the byte after it are both here, so taking them
      // needs no further read, and the line stays within the bound.
      if (end - stop >= 2 && *stop != kEndOfText && run <= capacity &&
          run + 2 <= kMaxTakenPerRead) {
        taken_ = run + (*stop == '\r' && stop[1] == '\n' ? 2 : 1);
        next_ += taken_;
        return {begin, run};
      }
    }
    return {out, ReadLineBytes(out, capacity)};
  }
  // Hands the runs of the next line's first `capacity` bytes to `keep`;
  // whether the line held more.
  template <typename Keep>
  bool ReadLineRuns(std::size_t capacity, Keep keep);
  // The next byte, or -1 at the end of the text. Within the buffer it is
  // answered here; refilling and judging the line ends take PeekSlow.
  int Peek() {
    if (judged_ && !ended_ && next_ < size_ && buffer_[next_] != kEndOfText) {
      return static_cast<unsigned char>(buffer_[next_]);
    }
    return PeekSlow();
  }
  int PeekSlow();
  void Advance() {
    if (Peek() >= 0) Take(1);
  }
  // Moves on by n bytes of the buffer, within the bound.
  void Take(std::size_t n) {
    next_ += n;
    taken_ += n;
    if (taken_ > kMaxTakenPerRead) ended_ = true;
  }
  void SkipRestOfLine();
  // Reads ahead to learn whether the file holds a CR and how its first line ends.
  void JudgeLineEnds();
  std::size_t Fill(char* at, std::size_t size);
  bool IsLineEnd(char c) const { return c == '\r' || (lf_ends_ && c == '\n'); }
  const char* FindStop(const char* begin, const char* end) const;

  ByteSource& source_;
  std::string place_;
  // The bytes read ahead: on the reader itself for the common case, on the
  // heap only while the look-ahead needs more.
  char small_[4096];
  std::unique_ptr<char[]> large_;
  char* buffer_ = small_;
  std::size_t capacity_ = sizeof small_;
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  std::size_t dropped_ = 0;  // bytes of the source read before those in the buffer
  std::size_t taken_ = 0;    // by the read in progress
  bool ended_ = false;
  bool judged_ = false;
  bool lf_ends_ = false;
  LineEnd line_end_ = LineEnd::kCrLf;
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
  // False when the number lies outside the 16-bit range (-32768 to 32767,
  // or $0 to $FFFF), so that Finish gave only its low 16 bits.
  bool InRange() const;

 private:
  enum class State { kStart, kSign, kDecimal, kDollar, kHex, kBad };
  State state_ = State::kStart;
  bool negative_ = false;
  std::uint16_t low_bits_ = 0;   // the value modulo 65536
  std::uint32_t magnitude_ = 0;  // the value without its sign, held at most to 65536
};

// Builds file text: each line followed by the line end (CR LF for new files).
class TextWriter {
 public:
  explicit TextWriter(LineEnd end = LineEnd::kCrLf) : end_(LineEndText(end)) {}
  TextWriter& Line(std::string_view text = {}) {
    // After a lone CR an LF would join the line end, so a line that starts
    // with one (an ordinary character in a file with CRs) follows CR LF.
    if (end_ == "\r" && !text_.empty() && !text.empty() && text.front() == '\n') text_ += '\n';
    text_ += text;
    text_ += end_;
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string_view end_;
  std::string text_;
};

}  // namespace vellumark
