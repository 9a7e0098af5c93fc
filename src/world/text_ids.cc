#include "world/text_ids.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace vellumark::world {

std::uint32_t TextIds::Hash(std::string_view text) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
}

std::size_t TextIds::SlotOf(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t held = slots_[i];
    if (held == 0 || (hashes_[held - 1] == hash && Text(held - 1) == text)) return i;
  }
}

void TextIds::Grow(std::size_t texts) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, texts * 2));
  if (wanted <= slots_.size()) return;
  slots_.assign(wanted, 0);
  const std::size_t mask = wanted - 1;
  for (std::uint32_t id = 0; id < hashes_.size(); ++id) {
    std::size_t i = hashes_[id] & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = id + 1;
  }
}

void TextIds::Reserve(std::size_t texts, std::size_t bytes) {
  bytes_.reserve(bytes);
  starts_.reserve(texts + 1);
  hashes_.reserve(texts);
  Grow(texts);
}

std::pair<std::uint32_t, bool> TextIds::Intern(std::string_view text) {
  if ((size() + 1) * 2 > slots_.size()) Grow(size() + 1);
  const std::uint32_t hash = Hash(text);
  const std::size_t slot = SlotOf(text, hash);
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  const auto id = static_cast<std::uint32_t>(size());
  bytes_ += text;
  starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  hashes_.push_back(hash);
  slots_[slot] = id + 1;
  return {id, true};
}

std::optional<std::uint32_t> TextIds::Find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t held = slots_[SlotOf(text, Hash(text))];
  if (held == 0) return std::nullopt;
  return held - 1;
}

}  // namespace vellumark::world
