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
    const Slot& slot = slots_[i];
    if (slot.id == 0 || (slot.hash == hash && Text(slot.id - 1) == text)) return i;
  }
}

void TextIds::Grow(std::size_t texts) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, texts * 2));
  if (wanted <= slots_.size()) return;
  std::vector<Slot> old(wanted);
  old.swap(slots_);
  const std::size_t mask = wanted - 1;
  for (const Slot& slot : old) {
    if (slot.id == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].id != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void TextIds::Reserve(std::size_t texts, std::size_t bytes) {
  bytes_.reserve(bytes);
  starts_.reserve(texts + 1);
  Grow(texts);
}

std::pair<std::uint32_t, bool> TextIds::Intern(std::string_view text) {
  if ((size() + 1) * 2 > slots_.size()) Grow(size() + 1);
  const std::uint32_t hash = Hash(text);
  const std::size_t slot = SlotOf(text, hash);
  if (slots_[slot].id != 0) return {slots_[slot].id - 1, false};
  const auto id = static_cast<std::uint32_t>(size());
  bytes_ += text;
  starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  slots_[slot] = {id + 1, hash};
  return {id, true};
}

std::optional<std::uint32_t> TextIds::Find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t held = slots_[SlotOf(text, Hash(text))].id;
  if (held == 0) return std::nullopt;
  return held - 1;
}

}  // namespace vellumark::world
