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
  // `text` will be asked for soon: its slot is fetched into the processor's
  // caches meanwhile, so that several texts' slots come from memory at once
  // rather than one after another.
  void Prefetch(std::string_view text) const;
  // Valid until the next new text.
  std::string_view Text(std::uint32_t id) const { return TextAt(starts_[id]); }
  std::size_t size() const { return starts_.size(); }
  // Room for `texts` texts of `bytes` bytes in all.
  void Reserve(std::size_t texts, std::size_t bytes = 0);

 private:
  // Each text is kept after its number and size, so a lookup reads the
  // slot and then one place in the block, not a table of starts as well.
  static constexpr std::size_t kHeader = 2 * sizeof(std::uint32_t);
  // A text's hash beside where it is kept: a probe that meets another text
  // mostly tells so without reading that text.
  struct Slot {
    std::uint32_t at = 0;  // where the text starts in bytes_; 0 when free
    std::uint32_t hash = 0;
  };

  static std::uint32_t Hash(std::string_view text);
  std::uint32_t Field(std::uint32_t at) const;
  std::uint32_t IdAt(std::uint32_t at) const { return Field(at - kHeader); }
  std::string_view TextAt(std::uint32_t at) const {
    return std::string_view(bytes_).substr(at, Field(at - sizeof(std::uint32_t)));
  }
  // The slot holding `text`, or the free one where it belongs.
  std::size_t SlotOf(std::string_view text, std::uint32_t hash) const;
  void Grow(std::size_t texts);

  std::string bytes_;                  // number, size and text of each, one after another
  std::vector<std::uint32_t> starts_;  // where text i starts
  std::vector<Slot> slots_;            // a power of two of them
};

}  // namespace vellumark::world
