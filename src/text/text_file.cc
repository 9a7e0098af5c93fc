#include "text/text_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/run_end.h"
#include "text/characters.h"

namespace vellumark {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = TextReader::kEndOfText;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Grows no further once past every 16-bit value, so no number word overflows.
std::uint32_t Saturated(std::uint32_t value) { return value > 0x10000u ? 0x10000u : value; }

}  // namespace

std::string_view LineEndText(LineEnd end) {
  switch (end) {
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCrLf:
      break;
  }
  return "\r\n";
}

std::size_t TextReader::Fill(char* at, std::size_t size) {
  try {
    return source_.Read(at, size);
  } catch (RuntimeError& e) {
    if (!place_.empty()) e.place = place_;
    throw;
  }
}

void TextReader::JudgeLineEnds() {
  judged_ = true;
  // Up to the first CR and the byte after it, the end of the text, or the
  // end of the look-ahead, whichever comes first. The buffer grows only for
  // a file whose first CR is not in its first few kilobytes.
  std::size_t scanned = 0;
  std::size_t stop = std::string::npos;
  while (size_ < kLineEndLookahead) {
    if (size_ == capacity_) {
      const std::size_t larger = std::min(2 * capacity_, kLineEndLookahead);
      std::unique_ptr<char[]> grown(new char[larger]);  // left unset: the reads fill it
      std::memcpy(grown.get(), buffer_, size_);
      large_ = std::move(grown);
      buffer_ = large_.get();
      capacity_ = larger;
    }
    const std::size_t n = Fill(buffer_ + size_, capacity_ - size_);
    if (n == 0) break;
    size_ += n;
    const char* const end = buffer_ + size_;
    const char* const found = std::find_if(static_cast<const char*>(buffer_) + scanned, end,
                                           [](char c) { return c == kCR || c == kCtrlZ; });
    scanned = size_;
    if (stop == std::string::npos && found != end) stop = static_cast<std::size_t>(found - buffer_);
    if (stop != std::string::npos && (buffer_[stop] == kCtrlZ || stop + 1 < size_)) break;
  }
  const std::string_view seen(buffer_, stop == std::string::npos ? size_ : stop);
  if (stop != std::string::npos && buffer_[stop] == kCR) {
    lf_ends_ = false;
    line_end_ = stop + 1 < size_ && buffer_[stop + 1] != kLF ? LineEnd::kCr : LineEnd::kCrLf;
  } else {
    lf_ends_ = true;
    line_end_ = seen.find(kLF) == std::string_view::npos ? LineEnd::kCrLf : LineEnd::kLf;
  }
  if (size_ == 0) ended_ = true;
}

LineEnd TextReader::line_end() {
  if (!judged_) JudgeLineEnds();
  return line_end_;
}

int TextReader::PeekSlow() {
  if (ended_) return -1;
  if (!judged_) {
    JudgeLineEnds();
    if (ended_) return -1;
  }
  if (next_ == size_) {
    dropped_ += size_;
    size_ = Fill(buffer_, capacity_);
    next_ = 0;
    if (size_ == 0) {
      ended_ = true;
      return -1;
    }
  }
  const char c = buffer_[next_];
  if (c == kCtrlZ) {
    ended_ = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

void TextReader::SkipRestOfLine() {
  for (int c = Peek(); c >= 0; c = Peek()) {
    Advance();
    if (IsLineEnd(static_cast<char>(c))) {
      if (c == kCR && Peek() == kLF) Advance();
      return;
    }
  }
}

std::string TextReader::ReadLine(std::size_t limit) {
  std::string line;
  // A character takes at most 4 bytes.
  const std::size_t capacity = limit <= kMaxTakenPerRead / 4 ? 4 * limit : kMaxTakenPerRead;
  const bool cut =
      ReadLineRuns(capacity, [&line](const char* run, std::size_t n) { line.append(run, n); });
  if (cut) line.resize(WithoutCutCharacter(line));
  line.resize(FirstCharacters(line, limit).size());
  return line;
}

std::size_t TextReader::ReadLineBytes(char* out, std::size_t capacity) {
  std::size_t kept = 0;
  const bool cut = ReadLineRuns(capacity, [out, &kept](const char* run, std::size_t n) {
    std::memcpy(out + kept, run, n);
    kept += n;
  });
  return cut ? WithoutCutCharacter(std::string_view(out, kept)) : kept;
}

// The first byte of [begin, end) that ends a line or the text: CR, Ctrl-Z,
// and LF where LF ends lines. Each is a control below blank, which lines
// rarely hold otherwise: words without any are passed over eight bytes at a
// time. In a word with one, the lowest byte marked is surely below blank
// (only marks above it can be false alarms), and it is nearly always the
// line end; past another control the word is looked through byte by byte.
const char* TextReader::FindStop(const char* begin, const char* end) const {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  static_assert(std::endian::native == std::endian::little, "the lowest bits hold the first byte");
  const auto stops = [this](char c) { return IsLineEnd(c) || c == kCtrlZ; };
  const char* at = begin;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t below_blank = (word - kOnes * 0x20) & ~word & kHighBits;
    if (below_blank == 0) continue;
    const char* const first = at + std::countr_zero(below_blank) / 8;
    const char* const stop = stops(*first) ? first : std::find_if(first + 1, at + 8, stops);
    if (stop != at + 8) return stop;
  }
  return std::find_if(at, end, stops);
}

template <typename Keep>
bool TextReader::ReadLineRuns(std::size_t capacity, Keep keep) {
  taken_ = 0;
  std::size_t kept = 0;
  bool cut = false;
  // Whole runs of the buffer at a time, so a huge line is skipped quickly.
  while (Peek() >= 0) {
    const char* const begin = buffer_ + next_;
    const char* const end = buffer_ + size_;
    const char* const stop = FindStop(begin, end);
    const std::size_t run = static_cast<std::size_t>(stop - begin);
    const std::size_t copied = std::min(run, capacity - kept);
    if (copied > 0) keep(begin, copied);
    kept += copied;
    cut = cut || copied < run;
    Take(run);
    if (stop == end) continue;
    if (*stop != kCtrlZ) {
      Advance();
      if (*stop == kCR && Peek() == kLF) Advance();
    }
    break;
  }
  return cut;
}

std::int16_t TextReader::ReadNumber(const char* place) {
  auto separator = [](int c) { return c == ' ' || c == '\t' || c == kLF; };
  taken_ = 0;
  int c = Peek();
  while (c >= 0 && (separator(c) || c == kCR)) {
    Advance();
    c = Peek();
  }
  if (c < 0) return 0;
  WholeNumberParser parser;
  while (c >= 0 && c != kCR && !separator(c)) {
    parser.Feed(static_cast<char>(c));
    Advance();
    c = Peek();
  }
  std::int16_t value = 0;
  if (!parser.Finish(value)) throw RuntimeError{106, place};
  SkipRestOfLine();
  return value;
}

void WholeNumberParser::Feed(char c) {
  const bool decimal = c >= '0' && c <= '9';
  switch (state_) {
    case State::kStart:
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        state_ = State::kSign;
        return;
      }
      if (c == '$') {
        state_ = State::kDollar;
        return;
      }
      [[fallthrough]];
    case State::kSign:
    case State::kDecimal:
      if (!decimal) break;
      low_bits_ = static_cast<std::uint16_t>(low_bits_ * 10u + static_cast<unsigned>(c - '0'));
      magnitude_ = Saturated(magnitude_ * 10u + static_cast<unsigned>(c - '0'));
      state_ = State::kDecimal;
      return;
    case State::kDollar:
    case State::kHex:
      if (HexDigit(c) < 0) break;
      low_bits_ = static_cast<std::uint16_t>(low_bits_ * 16u + static_cast<unsigned>(HexDigit(c)));
      magnitude_ = Saturated(magnitude_ * 16u + static_cast<unsigned>(HexDigit(c)));
      state_ = State::kHex;
      return;
    case State::kBad:
      return;
  }
  state_ = State::kBad;
}

bool WholeNumberParser::Finish(std::int16_t& value) const {
  if (state_ != State::kDecimal && state_ != State::kHex) return false;
  const std::uint16_t bits = negative_ ? static_cast<std::uint16_t>(0u - low_bits_) : low_bits_;
  value = static_cast<std::int16_t>(bits);
  return true;
}

bool WholeNumberParser::InRange() const {
  if (state_ == State::kHex) return magnitude_ <= 0xFFFFu;
  return magnitude_ <= (negative_ ? 32768u : 32767u);
}

bool ParseWholeNumber(std::string_view word, std::int16_t& value) {
  WholeNumberParser parser;
  for (char c : word) parser.Feed(c);
  return parser.Finish(value);
}

}  // namespace vellumark
