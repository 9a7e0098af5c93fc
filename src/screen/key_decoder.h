// The keyboard: bytes from a terminal decoded into PC keys.
#pragma once

#include <deque>
#include <functional>
#include <optional>

namespace vellumark {

// A key as the PC keyboard gives it: a character (Unicode, as typed), or 0
// and the scan code of an extended key (arrows, function keys, ...).
struct Key {
  char32_t ch = 0;
  unsigned char scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr unsigned char kShiftTab = 15, kF1 = 59, kF10 = 68, kHome = 71, kUp = 72,
                               kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                               kPageDown = 81, kInsert = 82, kDelete = 83, kF11 = 133, kF12 = 134,
                               kCtrl2 = 3;
}  // namespace scan

// The key as a one-key read gives it: 0 for an extended key, the first byte
// of its UTF-8 for a character beyond ASCII (as a line's first key is).
char KeyByte(const Key& key);

// A byte of input, or one of these.
inline constexpr int kNoByte = -1;      // none arrived in the time given
inline constexpr int kEndOfInput = -2;  // the input is closed
// Gives the next byte, waiting at most `timeout_ms` (-1: as long as it takes).
using ByteReader = std::function<int(int timeout_ms)>;

// Turns terminal bytes into keys: escape sequences of the common terminals
// into extended keys, Delete/Backspace into 8, LF into CR, UTF-8 into its
// characters ('?' for a broken sequence or a C1 control).
class KeyDecoder {
 public:
  // How long the rest of an escape sequence or a UTF-8 character may take
  // to arrive; an Esc alone is a key of its own.
  static constexpr int kSequenceWaitMs = 50;

  explicit KeyDecoder(ByteReader read) : read_(std::move(read)) {}
  // The next key; nothing at end of input.
  std::optional<Key> Next();

 private:
  int Read(int timeout_ms);
  std::optional<Key> AfterEscape();
  std::optional<Key> Utf8(int lead);

  ByteReader read_;
  std::deque<int> pushed_back_;
};

}  // namespace vellumark
