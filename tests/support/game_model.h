// Whole games played at random over small worlds and the example world,
// checked against what must hold whatever is typed: no new position file
// appears, the stored start always loads, and no item is lost or doubled.
// The same model serves the test suite (seeded) and a fuzz target (driven by
// the fuzzer's bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vellumark::testing {

// Where the model's random choices come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number below `n` (n > 0).
  virtual unsigned Pick(unsigned n) = 0;
  // False once the source has nothing more to say; the model then ends its
  // games soon, in one of the ordinary ways.
  virtual bool More() const { return true; }
};

class SeededChoices : public Choices {
 public:
  explicit SeededChoices(std::uint64_t seed) : random_(seed) {}
  unsigned Pick(unsigned n) override {
    return static_cast<unsigned>(std::uniform_int_distribution<unsigned>(0, n - 1)(random_));
  }

 private:
  std::mt19937_64 random_;
};

class ByteChoices : public Choices {
 public:
  ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Pick(unsigned n) override {
    if (next_ >= size_) return 0;
    unsigned value = data_[next_++];
    if (n > 256 && next_ < size_) value = value * 256 + data_[next_++];
    return value % n;
  }
  bool More() const override { return next_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

// Plays a few runs in a row on one world chosen by `choices`. Empty when
// every invariant held; otherwise what broke, with the end of the run's
// transcript.
std::string PlayModelGames(Choices& choices);

}  // namespace vellumark::testing
