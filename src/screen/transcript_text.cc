#include "screen/transcript_text.h"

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
std::size_t PrintableAsciiEnd(std::string_view line, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  for (; at + 8 <= line.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + at, sizeof word);
    const std::uint64_t below_blank = (word - kOnes * 0x20) & ~word & kHighBits;
    const std::uint64_t above_tilde = ((word + kOnes * (127 - 0x7E)) | word) & kHighBits;
    if ((below_blank | above_tilde) != 0) break;
  }
  while (at < line.size() && line[at] >= 32 && line[at] < 127) ++at;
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

void TranscriptText::WriteText(std::string_view text) {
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
