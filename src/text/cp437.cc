/*
 * Translates between code page 437 bytes, Unicode and UTF-8. Two tables and a few rules give the
 * character of each byte, and the map for the other direction is built from that same function on
 * first use, so a changed table entry reaches both directions. The string conversions go one
 * character at a time through these lookups, with '?' standing for whatever cannot be converted.
 */
#include "text/cp437.h"

#include <array>
#include <unordered_map>

namespace vellumark {
namespace {

// Indexed by the byte itself, so the order of the entries is the mapping. Entry 0 is a plain
// space, the same character as byte 32.
constexpr std::array<char32_t, 32> kLow = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Indexed by the byte less 128: 0x82 takes entry 2, U+00E9.
constexpr std::array<char32_t, 128> kHigh = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

const std::unordered_map<char32_t, unsigned char>& ReverseTable() {
  // Built once, on the first call, and never freed, so it stays usable while other static objects
  // are destroyed at exit.
  static const auto* table = [] {
    auto* t = new std::unordered_map<char32_t, unsigned char>();
    // Counting down lets the lower byte win should two share a character. Byte 0 is left out
    // because its space belongs to 32.
    for (int b = 255; b >= 1; --b) {
      (*t)[Cp437ToUnicode(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
    }
    for (int b = 32; b < 127; ++b) (*t)[static_cast<char32_t>(b)] = static_cast<unsigned char>(b);
    (*t)[U'\u03B2'] = 225;  // Greek beta is commonly typed for the sharp s glyph
    return t;
  }();
  return *table;
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char byte) {
  if (byte < 32) return kLow[byte];
  // This must come before the next test, which would return 127 as the DEL control instead of its
  // glyph.
  if (byte == 127) return U'\u2302';
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

// A result of '?' is ambiguous, as a real question mark gives it too. Control characters such as
// LF are not in the table and also end up as '?'.
unsigned char UnicodeToCp437(char32_t ch) {
  const auto& table = ReverseTable();
  const auto it = table.find(ch);
  return it == table.end() ? '?' : it->second;
}

// `ch` must be a valid code point, as neither surrogates nor values above U+10FFFF are refused.
// U+2502 takes the three-byte branch and becomes E2 94 82.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// Line ends do not survive this: an LF becomes the glyph U+25D9, where ShownText would keep it.
std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // `extra` is the number of continuation bytes the lead announces, and `ch` starts with the
    // lead's payload bits. For C3 A9 that is 1 and 3; the loop then makes U+00E9, which is written
    // as 0x82.
    int extra = 0;
    char32_t ch = 0;
    if (lead < 0x80) {
      ch = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      ch = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      ch = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      ch = lead & 0x07;
    } else {
      out += '?';
      ++i;
      continue;
    }
    // The last byte of the sequence must lie inside the text before the loop may read it.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
      } else {
        ch = (ch << 6) | (next & 0x3F);
      }
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    // ASCII goes around the table, which would turn LF and other controls into '?'.
    out += lead < 0x80 ? static_cast<char>(lead) : static_cast<char>(UnicodeToCp437(ch));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace vellumark
