#include "screen/transcript_text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "screen/screen.h"
#include "text/characters.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

// Where the run of printable ASCII (blank to tilde) that starts at `at` ends.
// Eight bytes at a time: nearly everything the game writes is such text.
bool IsPrintableAscii(char c) { return c >= 32 && c < 127; }

// The bytes of the eight at `at` that are not printable ASCII (blank to
// tilde), each as its high bit. Only bits above the lowest one set can be
// false alarms, so that one marks the first such byte.
std::uint64_t NotPrintable(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  const std::uint64_t below_blank = (word - kOnes * 0x20) & ~word & kHighBits;
  const std::uint64_t above_tilde = ((word + kOnes * (127 - 0x7E)) | word) & kHighBits;
  return below_blank | above_tilde;
}

// Where the run of printable ASCII that starts at `at` ends. Eight bytes at
// a time: nearly everything the game writes is such text.
std::size_t PrintableAsciiEnd(std::string_view line, std::size_t at) {
  while (at + 8 <= line.size()) {
    const std::uint64_t stops = NotPrintable(line.data() + at);
    if (stops != 0) return at + static_cast<std::size_t>(std::countr_zero(stops) / 8);
    at += 8;
  }
  while (at < line.size() && IsPrintableAscii(line[at])) ++at;
  return at;
}

}  // namespace

void TranscriptText::EndLine() {
  if (!line_has_text_) return;
  pending_ += '\n';
  line_has_text_ = false;
}

void TranscriptText::GotoXY(int column, int row) {
  if (column < 1 || column > ScreenModel::kColumns || row < 1 || row > ScreenModel::kRows) return;
  EndLine();
}

bool TranscriptText::WritePlain(std::string_view text) {
  const std::size_t start = pending_.size();
  pending_.resize(start + text.size());  // the most it can take
  char* out = pending_.data() + start;
  bool line_has_text = line_has_text_;
  for (std::size_t at = 0; at < text.size();) {
    // Eight bytes are copied at a time and only the printable ones kept: the
    // output is never longer than what was taken, so they fit.
    std::size_t plain;
    if (at + 8 <= text.size()) {
      const std::uint64_t stops = NotPrintable(text.data() + at);
      std::memcpy(out, text.data() + at, 8);
      plain = stops == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(stops) / 8);
    } else {
      *out = text[at];
      plain = IsPrintableAscii(text[at]) ? 1 : 0;
    }
    if (plain > 0) {
      out += plain;
      at += plain;
      line_has_text = true;
    } else if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      // Empty lines come in runs (the screen's margins).
      do {
        *out++ = '\n';
        at += 2;
      } while (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n');
      line_has_text = false;
    } else {
      pending_.resize(start);
      return false;
    }
  }
  pending_.resize(static_cast<std::size_t>(out - pending_.data()));
  line_has_text_ = line_has_text;
  return true;
}

void TranscriptText::WriteText(std::string_view text) {
  if (WritePlain(text)) return;
  // Each line (up to LF) is read as characters as a whole, but that is judged
  // only once the line holds more than printable ASCII, which is its own UTF-8.
  std::size_t line_start = 0;
  std::optional<CharacterSteps> steps;  // of the line from line_start
  for (std::size_t at = 0; at < text.size();) {
    // A run of printable ASCII is copied at once.
    const std::size_t run = PrintableAsciiEnd(text, at);
    if (run > at) {
      pending_.append(text.data() + at, run - at);
      line_has_text_ = true;
      at = run;
      continue;
    }
    switch (text[at]) {
      case '\n':
        pending_ += '\n';
        line_has_text_ = false;
        line_start = ++at;
        steps.reset();
        continue;
      // The controls a terminal acts on are left out (CR ends every line).
      case '\r':
        // Most lines end in CR LF: both are taken at once.
        if (at + 1 < text.size() && text[at + 1] == '\n') {
          pending_ += '\n';
          line_has_text_ = false;
          line_start = at += 2;
          steps.reset();
          continue;
        }
        ++at;
        continue;
      case '\b':
      case '\a':
        ++at;
        continue;
      default:
        break;
    }
    if (!steps) {
      const std::size_t end = text.find('\n', line_start);
      steps.emplace(
          text.substr(line_start, end == std::string_view::npos ? end : end - line_start));
    }
    const char32_t ch = steps->At(at - line_start);
    at += steps->LengthAt(at - line_start);
    AppendUtf8(pending_, Glyph(ch));
    line_has_text_ = true;
  }
}

void TranscriptText::Echo(std::string_view line) {
  Write(line);
  Write("\r\n");
}

std::string TranscriptText::Take() {
  std::string out;
  out.swap(pending_);
  return out;
}

}  // namespace vellumark
