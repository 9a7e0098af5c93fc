/*
 * Finds a name in a text by comparing characters instead of bytes, so that case and encoding do
 * not matter. Both sides are decoded separately into code points and folded by CapitalOf, while
 * byte offsets are kept so that a match can be reported as a range of the original text. Pure
 * ASCII input skips the decoding. NameInFormOf works the other way, re-encoding a name to suit the
 * file it will be written into.
 */
#include "text/name_match.h"

#include <vector>

#include "text/characters.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

// In blocks where capital and small letters alternate, which of a pair is
// the capital: the even code point, or the odd one.
char32_t PairCapital(char32_t ch, bool capital_even) {
  // The capital comes first in its pair, so a small letter is one above it: with even capitals
  // 0x101 gives 0x100, with odd ones 0x13A gives 0x139.
  return (ch % 2 == 0) == capital_even ? ch : ch - 1;
}

struct Character {
  char32_t capital;
  std::size_t at;
  std::size_t length;
};

std::vector<Character> Characters(std::string_view text) {
  std::vector<Character> out;
  // A character takes at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  const CharacterSteps steps(text);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = steps.LengthAt(at);
    out.push_back({CapitalOf(steps.At(at)), at, length});
    at += length;
  }
  return out;
}

char AsciiCapital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

char32_t CapitalOf(char32_t ch) {
  if (ch < 0x80) return ch >= 'a' && ch <= 'z' ? ch - 0x20 : ch;
  // Latin-1: à to þ less ÷; ÿ has its capital far away.
  if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return ch - 0x20;
  if (ch == 0xFF) return 0x178;
  // Latin Extended-A pairs; ı, ĸ, ŉ and ſ have no capital of their own here.
  if ((ch >= 0x100 && ch <= 0x12F) || (ch >= 0x132 && ch <= 0x137) ||
      (ch >= 0x14A && ch <= 0x177)) {
    return PairCapital(ch, true);
  }
  // Here the capitals are odd: ž (0x17E) gives 0x17D. 0x178 lies in neither group of ranges and so
  // stays itself, as the capital of ÿ must.
  if ((ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E)) return PairCapital(ch, false);
  // Greek.
  if (ch == 0x3C2) return 0x3A3;  // final sigma
  if ((ch >= 0x3B1 && ch <= 0x3C1) || (ch >= 0x3C3 && ch <= 0x3CB)) return ch - 0x20;
  // The accented vowels lie at uneven distances from their capitals (0x26 for 0x3AC, 0x25 for
  // 0x3AD), so each is listed.
  switch (ch) {
    case 0x3AC:
      return 0x386;
    case 0x3AD:
      return 0x388;
    case 0x3AE:
      return 0x389;
    case 0x3AF:
      return 0x38A;
    case 0x3CC:
      return 0x38C;
    case 0x3CD:
      return 0x38E;
    case 0x3CE:
      return 0x38F;
    default:
      break;
  }
  // Cyrillic.
  if (ch >= 0x430 && ch <= 0x44F) return ch - 0x20;
  if (ch >= 0x450 && ch <= 0x45F) return ch - 0x50;
  if ((ch >= 0x460 && ch <= 0x481) || (ch >= 0x48A && ch <= 0x4BF) ||
      (ch >= 0x4D0 && ch <= 0x52F)) {
    return PairCapital(ch, true);
  }
  // 0x4C0 has its small letter at 0x4CF, not next to it, which leaves the pairs between with odd
  // capitals.
  if (ch >= 0x4C1 && ch <= 0x4CE) return PairCapital(ch, false);
  if (ch == 0x4CF) return 0x4C0;
  return ch;
}

std::optional<NameAt> FindName(std::string_view text, std::string_view name, std::size_t from) {
  if (text.empty() || from > text.size()) return std::nullopt;
  if (name.empty()) return NameAt{from, 0};
  if (IsAsciiText(text) && IsAsciiText(name)) {
    // The sum on the left avoids a subtraction that would wrap when the name is longer than the
    // text.
    for (std::size_t at = from; at + name.size() <= text.size(); ++at) {
      std::size_t i = 0;
      while (i < name.size() && AsciiCapital(text[at + i]) == AsciiCapital(name[i])) ++i;
      if (i == name.size()) return NameAt{at, name.size()};
    }
    return std::nullopt;
  }
  const std::vector<Character> hay = Characters(text);
  const std::vector<Character> needle = Characters(name);
  for (std::size_t start = 0; start + needle.size() <= hay.size(); ++start) {
    // The text is decoded from its start, so a `from` inside a character moves on to the next
    // whole one.
    if (hay[start].at < from) continue;
    std::size_t i = 0;
    while (i < needle.size() && hay[start + i].capital == needle[i].capital) ++i;
    if (i < needle.size()) continue;
    const Character& last = hay[start + needle.size() - 1];
    // The length is counted in the text's bytes, not the name's: "café" in UTF-8 "LAMP CAFÉ"
    // starts at 5, its last character is at 8 with 2 bytes, so 8 + 2 - 5 = 5.
    return NameAt{hay[start].at, last.at + last.length - hay[start].at};
  }
  return std::nullopt;
}

std::string NameInFormOf(std::string_view file, std::string_view name) {
  // ASCII bytes read the same in both forms, so there is nothing to convert or no form to follow.
  if (IsAsciiText(name) || IsAsciiText(file)) return std::string(name);
  const bool file_utf8 = IsUtf8Text(file);
  if (file_utf8 == IsUtf8Text(name)) return std::string(name);
  if (file_utf8) return Cp437ToUtf8(name);
  // Into code page 437 only when every character has its byte there.
  std::string out;
  const CharacterSteps steps(name);
  for (std::size_t at = 0; at < name.size(); at += steps.LengthAt(at)) {
    const char32_t ch = steps.At(at);
    const unsigned char byte = ch < 0x80 ? static_cast<unsigned char>(ch) : UnicodeToCp437(ch);
    // A '?' that did not come from a '?' marks a character without a byte there. The whole name is
    // then returned unchanged, never half converted.
    if (byte == '?' && ch != U'?') return std::string(name);
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace vellumark
