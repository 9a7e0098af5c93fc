// FNV-1a over bytes, 64 bits: the same value on every machine and in every
// build, so it may be kept (a published world's identity names the place its
// saved state lives in the browser).
#pragma once

#include <cstdint>
#include <string_view>

namespace vellumark {

class FnvHash {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) value_ = (value_ ^ static_cast<unsigned char>(c)) * kPrime;
  }
  // The eight bytes of `word`, lowest first.
  void Add(std::uint64_t word) {
    for (int i = 0; i < 8; ++i, word >>= 8) value_ = (value_ ^ (word & 0xFF)) * kPrime;
  }
  std::uint64_t value() const { return value_; }

 private:
  static constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t value_ = 14695981039346656037ull;
};

}  // namespace vellumark
