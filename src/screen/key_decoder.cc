#include "screen/key_decoder.h"

#include <string>

#include "text/characters.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEscape = 27;

Key Extended(unsigned char scan) { return Key{0, scan}; }

// The key of an SS3 sequence (ESC O final); 0 when unknown.
unsigned char Ss3Key(int final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<unsigned char>(scan::kF1 + (final - 'P'));
    default:
      return 0;
  }
}

// The key of a CSI sequence (ESC [ params final); 0 when unknown.
unsigned char CsiKey(const std::string& params, char final) {
  // The letter finals are those of SS3 (ESC [ 1 ; mod P and friends too).
  if (final == 'Z') return scan::kShiftTab;
  if (final != '~') return Ss3Key(final);
  const int number = params.empty() ? 0 : std::atoi(params.c_str());
  switch (number) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<unsigned char>(scan::kF1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<unsigned char>(scan::kF1 + 5 + number - 17);
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return 0;
  }
}

// A typed character as it is kept: the C1 controls, which a terminal acts
// on, become '?'.
char32_t KeptInput(char32_t ch) { return ch >= 0x80 && ch <= 0x9F ? U'?' : ch; }

}  // namespace

char KeyByte(const Key& key) {
  std::string bytes;
  AppendUtf8(bytes, key.ch);
  return bytes[0];
}

int KeyDecoder::Read(int timeout_ms) {
  if (!pushed_back_.empty()) {
    const int byte = pushed_back_.front();
    pushed_back_.pop_front();
    return byte;
  }
  return read_(timeout_ms);
}

std::optional<Key> KeyDecoder::Next() {
  for (;;) {
    const int byte = Read(-1);
    if (byte == kEndOfInput || byte == kNoByte) return std::nullopt;
    if (byte == kEscape) {
      if (std::optional<Key> key = AfterEscape()) return key;
      continue;  // a sequence of no key the PC has
    }
    if (byte == 0x7F || byte == kBackspace) return Key{kBackspace, 0};
    if (byte == '\n' || byte == '\r') return Key{kEnter, 0};
    if (byte == 0) return Extended(scan::kCtrl2);
    if (byte < 0x80) return Key{static_cast<unsigned char>(byte), 0};
    return Utf8(byte);
  }
}

std::optional<Key> KeyDecoder::AfterEscape() {
  const int next = Read(kSequenceWaitMs);
  if (next == kNoByte || next == kEndOfInput) {
    if (next == kEndOfInput) pushed_back_.push_back(next);
    return Key{kEscape, 0};
  }
  if (next == 'O') {
    const int final = Read(kSequenceWaitMs);
    if (final < 0) {
      // Alt-O, or Esc then O typed quickly.
      pushed_back_.push_back('O');
      if (final == kEndOfInput) pushed_back_.push_back(final);
      return Key{kEscape, 0};
    }
    if (const unsigned char code = Ss3Key(final)) return Extended(code);
    return std::nullopt;
  }
  if (next != '[') {
    pushed_back_.push_back(next);
    return Key{kEscape, 0};
  }
  // CSI: parameter bytes up to a final byte in 0x40-0x7E. The Linux console
  // sends ESC [ [ A to E for F1 to F5.
  std::string params;
  for (std::size_t length = 0; length < 16; ++length) {
    const int b = Read(kSequenceWaitMs);
    if (b < 0) {
      if (b == kEndOfInput) pushed_back_.push_back(b);
      return std::nullopt;
    }
    if (b == '[' && params.empty()) {
      const int f = Read(kSequenceWaitMs);
      if (f >= 'A' && f <= 'E') return Extended(static_cast<unsigned char>(scan::kF1 + (f - 'A')));
      return std::nullopt;
    }
    if (b >= 0x40 && b <= 0x7E) {
      // Only the first parameter names the key; the rest are modifiers.
      const std::string first = params.substr(0, params.find(';'));
      if (const unsigned char code = CsiKey(first, static_cast<char>(b))) return Extended(code);
      return std::nullopt;
    }
    params += static_cast<char>(b);
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::Utf8(int lead) {
  int extra = 0;
  char32_t ch = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    ch = static_cast<char32_t>(lead & 0x1F);
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    ch = static_cast<char32_t>(lead & 0x0F);
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    ch = static_cast<char32_t>(lead & 0x07);
  } else {
    return Key{'?', 0};
  }
  for (int k = 0; k < extra; ++k) {
    const int b = Read(kSequenceWaitMs);
    if (b < 0 || (b & 0xC0) != 0x80) {
      if (b != kNoByte) pushed_back_.push_back(b);
      return Key{'?', 0};
    }
    ch = (ch << 6) | static_cast<char32_t>(b & 0x3F);
  }
  // Overlong forms and surrogates are broken sequences too.
  std::string bytes;
  AppendUtf8(bytes, ch);
  if (!IsUtf8Text(bytes) || bytes.size() != static_cast<std::size_t>(extra) + 1) return Key{'?', 0};
  return Key{KeptInput(ch), 0};
}

}  // namespace vellumark
