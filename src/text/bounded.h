// Bounded texts and the small text rules every part of the game shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/characters.h"

namespace vellumark {

// A text of at most N characters. Characters are read as text/characters.h
// says: a UTF-8 text counts its UTF-8 characters, any other text its bytes.
// Every assignment and every append keeps the first N characters and never
// splits one, so no routine can ever hold more.
template <std::size_t N>
class Str {
  static_assert(N >= 1 && N <= 255, "bounded strings hold 1 to 255 characters");
  // A character is at most 4 bytes.
  static constexpr std::size_t kBytes = 4 * N;

 public:
  // The room is left unset (even by Str{}): only the bytes in use are ever
  // read or copied, and a text's room is mostly far larger than the text.
  Str() {}  // NOLINT(modernize-use-equals-default): = default would zero-fill on Str{}
  Str(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  Str(const char* text) : Str(std::string_view(text)) {}
  Str(const std::string& text) : Str(std::string_view(text)) {}
  template <std::size_t M>
  Str(const Str<M>& other) : Str(other.view()) {}
  // Only the bytes in use are copied: a whole game state is copied and put
  // back this way.
  Str(const Str& other) : size_(other.size_) {
    std::memcpy(data_.data(), other.data_.data(), size_);
  }
  Str& operator=(const Str& other) {
    if (this != &other) {
      size_ = other.size_;
      std::memcpy(data_.data(), other.data_.data(), size_);
    }
    return *this;
  }

  Str& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  Str& operator=(const char* text) { return *this = std::string_view(text); }
  Str& operator=(const std::string& text) { return *this = std::string_view(text); }
  template <std::size_t M>
  Str& operator=(const Str<M>& other) {
    Assign(other.view());
    return *this;
  }

  // The text is judged as a whole, the appended part on its own: each of
  // them keeps whole characters, and at most N are kept.
  Str& operator+=(std::string_view text) {
    // No more bytes than N: they are at most N characters, all kept.
    if (size_ + text.size() <= N) {
      if (!text.empty()) std::memmove(data_.data() + size_, text.data(), text.size());
      size_ = static_cast<std::uint16_t>(size_ + text.size());
      return *this;
    }
    const std::size_t held = size_ == 0 ? 0 : CharacterCount(view());
    if (held >= N) return *this;
    text = FirstCharacters(text, N - held);
    const std::size_t n = text.size() < kBytes - size_ ? text.size() : kBytes - size_;
    // The text may be a part of this one (s = s.view().substr(3)).
    if (n > 0) std::memmove(data_.data() + size_, text.data(), n);
    size_ = static_cast<std::uint16_t>(size_ + n);
    return *this;
  }
  Str& operator+=(char c) { return *this += std::string_view(&c, 1); }
  template <std::size_t M>
  Str& operator+=(const Str<M>& other) {
    return *this += other.view();
  }

  std::string_view view() const { return std::string_view(data_.data(), size_); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  // In bytes, as positions in the text count.
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  static constexpr std::size_t capacity() { return N; }
  // The most bytes its N characters can take.
  static constexpr std::size_t max_bytes() { return kBytes; }
  // 1-based character, as the routines count; 0 outside the text.
  char at(std::size_t pos) const { return pos >= 1 && pos <= size_ ? data_[pos - 1] : '\0'; }

  friend bool operator==(const Str& a, std::string_view b) { return a.view() == b; }
  template <std::size_t M>
  friend bool operator==(const Str& a, const Str<M>& b) {
    return a.view() == b.view();
  }

 private:
  void Assign(std::string_view text) {
    size_ = 0;
    *this += text;
  }

  std::array<char, kBytes> data_;  // bytes [0, size_) in use
  std::uint16_t size_ = 0;
};

// Joining texts keeps at most 255 characters.
using Text = Str<255>;

// 1-based position of the first occurrence of `pattern` in `text`, 0 when
// absent. An empty pattern is at 1 of a non-empty text and absent in an empty one.
inline std::size_t Pos(std::string_view pattern, std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : at + 1;
}
inline bool Contains(std::string_view text, std::string_view pattern) {
  return Pos(pattern, text) != 0;
}
inline bool BeginsWith(std::string_view text, std::string_view pattern) {
  // As Pos(pattern, text) == 1; the first letters are compared before the
  // rest, since most texts asked about differ there.
  if (text.empty()) return false;
  return pattern.empty() || (text[0] == pattern[0] && text.starts_with(pattern));
}

// Part of a text: `count` characters from the 1-based `start`, counted in
// bytes as positions are; a part that would end inside a UTF-8 character
// keeps that whole character.
inline std::string_view Copy(std::string_view text, long start, long count) {
  if (start < 1) start = 1;
  if (count <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  const std::size_t from = static_cast<std::size_t>(start - 1);
  return text.substr(from, WholeCharacterBytes(text, from, static_cast<std::size_t>(count)));
}

// A copy with a to z made capitals; every other character (and byte) stays.
inline Text UpperCase(std::string_view text) {
  const auto upper = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  // A text that fits a Text's room, as nearly every one does, is made
  // capitals on the stack; a longer one is cut by the same rules from a copy.
  char fits[Text::max_bytes()];
  if (text.size() <= sizeof fits) {
    for (std::size_t i = 0; i < text.size(); ++i) fits[i] = upper(text[i]);
    return Text(std::string_view(fits, text.size()));
  }
  std::string out(text);
  for (char& c : out) c = upper(c);
  return Text(out);
}

// Decimal text of a whole number, no padding.
inline std::string IntText(long value) { return std::to_string(value); }

inline const char* FlagText(bool flag) { return flag ? "TRUE" : "FALSE"; }

// 16-bit signed arithmetic that wraps as the counters of the game do
// (32767 + 1 is -32768), with no undefined behaviour.
inline std::int16_t Wrap16(long value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace vellumark
