// Texts numbered in the order they are first seen, each kept once: the world
// tools key their tables by these numbers rather than by strings, so a world
// of 100,000 positions holds each name once, in one block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumark::world {

class TextIds {
 public:
  // The number of `text`, and whether it is new.
  std::pair<std::uint32_t, bool> Intern(std::string_view text);
  std::optional<std::uint32_t> Find(std::string_view text) const;
  // Valid until the next new text.
  std::string_view Text(std::uint32_t id) const {
    return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
  }
  std::size_t size() const { return starts_.size() - 1; }
  // Room for `texts` texts of `bytes` bytes in all.
  void Reserve(std::size_t texts, std::size_t bytes = 0);

 private:
  // A text's hash beside its number: a probe that meets another text mostly
  // tells so without reading that text.
  struct Slot {
    std::uint32_t id = 0;  // number + 1, 0 when free
    std::uint32_t hash = 0;
  };

  static std::uint32_t Hash(std::string_view text);
  // The slot holding `text`, or the free one where it belongs.
  std::size_t SlotOf(std::string_view text, std::uint32_t hash) const;
  void Grow(std::size_t texts);

  std::string bytes_;                     // every text, one after another
  std::vector<std::uint32_t> starts_{0};  // where text i starts; one more at the end
  std::vector<Slot> slots_;               // a power of two of them
};

}  // namespace vellumark::world
