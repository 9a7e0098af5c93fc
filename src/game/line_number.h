// The number of a line of the room record, 1 to 12. A constant outside that
// range does not compile; a number worked out while running becomes one only
// through Checked, so every index into the record is in range.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>

namespace vellumark {

class LineNumber {
 public:
  static constexpr int kFirst = 1;
  static constexpr int kLast = 12;

  consteval LineNumber(int n) : n_(n) {  // NOLINT: implicit, so Line(12) reads as Line12
    if (n < kFirst || n > kLast) throw "a room record has the lines 1 to 12";
  }
  // nullopt outside 1..12.
  static constexpr std::optional<LineNumber> Checked(int n) {
    if (n < kFirst || n > kLast) return std::nullopt;
    return LineNumber(Unchecked{}, n);
  }

  constexpr int number() const { return n_; }
  constexpr std::size_t index() const { return static_cast<std::size_t>(n_ - kFirst); }

  friend constexpr auto operator<=>(LineNumber, LineNumber) = default;

 private:
  friend class LineRange;
  struct Unchecked {};
  constexpr LineNumber(Unchecked, int n) : n_(n) {}

  int n_;
};

// The lines first to last of the record, in order:
//   for (LineNumber n : Lines(1, 12)) ...
class LineRange {
 public:
  class iterator {
   public:
    constexpr explicit iterator(int n) : n_(n) {}
    constexpr LineNumber operator*() const { return LineNumber(LineNumber::Unchecked{}, n_); }
    constexpr iterator& operator++() {
      ++n_;
      return *this;
    }
    friend constexpr bool operator==(iterator, iterator) = default;

   private:
    int n_;
  };

  constexpr LineRange(LineNumber first, LineNumber last) : first_(first), last_(last) {}
  constexpr iterator begin() const { return iterator(first_.number()); }
  constexpr iterator end() const {
    return iterator(last_ < first_ ? first_.number() : last_.number() + 1);
  }

 private:
  LineNumber first_;
  LineNumber last_;
};

constexpr LineRange Lines(LineNumber first, LineNumber last) { return {first, last}; }

}  // namespace vellumark
