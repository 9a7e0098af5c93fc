/*
 * Decides once for a whole text whether its bytes are UTF-8 or code page 437, then counts, cuts
 * and decodes it by that verdict. CharacterSteps carries the verdict, and callers walk a text by
 * adding its lengths to a byte offset, which must therefore start on the first byte of a
 * character. Showing a text judges each line by itself, so one line in code page 437 does not
 * change how its neighbours are read.
 */
#include "text/characters.h"

#include <cstdint>
#include <cstring>

#include "text/cp437.h"

namespace vellumark {
namespace {

// The length of the valid UTF-8 character at `at`, 0 when none starts there.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  // `at` must lie inside the text: past the end the lead reads as 0 and the answer would be 1.
  const unsigned lead = byte(at);
  const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    const unsigned b = byte(i);
    return i < text.size() && b >= low && b <= high;
  };
  if (lead < 0x80) return 1;
  // C0 and C1 fall through to 0, as they could only spell values below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    return continuation(at + 1, low, high) && continuation(at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    return continuation(at + 1, low, high) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
  }
  return 0;
}

// `length` must come from Utf8Length, since nothing is checked again here. C3 A9 gives (3 << 6) |
// 0x29, which is U+00E9.
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t length) {
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[at + i]));
  };
  switch (length) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

void AppendShownLine(std::string& out, std::string_view line) {
  const CharacterSteps steps(line);
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = steps.LengthAt(at);
    const char32_t ch = steps.At(at);
    AppendUtf8(out, ch == U'\r' ? ch : Glyph(ch));
    at += length;
  }
}

bool AllAscii(std::string_view text) {
  // Eight bytes at a time: most texts are ASCII and asked about often.
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    // The mask tests the top bit of all eight bytes at once, so the machine's byte order does not
    // matter.
    if (word & 0x8080808080808080ull) return false;
  }
  for (; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool IsAsciiText(std::string_view text) { return AllAscii(text); }

bool IsUtf8Text(std::string_view text) {
  if (AllAscii(text)) return false;
  bool non_ascii = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) return false;
    non_ascii = non_ascii || length > 1;
    at += length;
  }
  return non_ascii;
}

std::size_t CharacterSteps::LengthAt(std::size_t at) const {
  // In UTF-8 a continuation byte also gives 0, and a loop adding that length would stand still.
  if (at >= text_.size()) return 0;
  return utf8_ ? Utf8Length(text_, at) : 1;
}

char32_t CharacterSteps::At(std::size_t at) const {
  if (at >= text_.size()) return 0;
  const auto byte = static_cast<unsigned char>(text_[at]);
  // Control bytes stay as they are here, because AppendShownLine must still recognise a CR; Glyph
  // turns the others into pictures later.
  if (!utf8_) return byte < 0x80 ? byte : Cp437ToUnicode(byte);
  return DecodeUtf8(text_, at, Utf8Length(text_, at));
}

std::size_t CharacterCount(std::string_view text) {
  if (AllAscii(text)) return text.size();
  const CharacterSteps steps(text);
  if (!steps.utf8()) return text.size();
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += steps.LengthAt(at)) ++count;
  return count;
}

std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  // A text never has more characters than bytes, so a count of at least its size keeps it whole
  // without a scan.
  if (count >= text.size() || AllAscii(text)) return text.substr(0, count);
  const CharacterSteps steps(text);
  if (!steps.utf8()) return text.substr(0, count);
  std::size_t at = 0;
  for (; at < text.size() && count > 0; --count) at += steps.LengthAt(at);
  return text.substr(0, at);
}

std::string_view CharactersFrom(std::string_view text, std::size_t from, std::size_t count) {
  if (from >= text.size()) return {};
  // The verdict comes from the whole text, because the part after `from` might be plain ASCII or
  // read differently alone.
  const CharacterSteps steps(text);
  if (!steps.utf8()) return text.substr(from, count);
  std::size_t at = from;
  for (; at < text.size() && count > 0; --count) at += steps.LengthAt(at);
  return text.substr(from, at - from);
}

std::size_t WholeCharacterBytes(std::string_view text, std::size_t from, std::size_t bytes) {
  if (from >= text.size()) return 0;
  // Comparing with the remaining size keeps `from + bytes` below from overflowing.
  if (bytes >= text.size() - from) return text.size() - from;
  const CharacterSteps steps(text);
  if (!steps.utf8()) return bytes;
  // From 0, 3 bytes of "Cr\xC3\xA8me" would end before A8, so the end moves on and 4 is returned.
  std::size_t end = from + bytes;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - from;
}

// Finds the last lead byte and compares the length it announces with the bytes left. "caf\xC3"
// gives 3, as C3 needs two bytes and has one; "caf\xC3\xA9" stays 5.
std::size_t WithoutCutCharacter(std::string_view text) {
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const std::size_t at = text.size() - back;
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? at : text.size();
  }
  return text.size();
}

char32_t Glyph(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return Cp437ToUnicode(static_cast<unsigned char>(ch));
  // In ShownText these values arise only from UTF-8 input, since At has already turned high code
  // page 437 bytes into their glyphs.
  if (ch >= 0x80 && ch <= 0x9F) return U'\uFFFD';
  return ch;
}

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    AppendShownLine(out, text.substr(0, end));
    if (end == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace vellumark
