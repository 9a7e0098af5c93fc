/*
 * Numbers distinct strings through an open-addressing hash table whose slots point into one byte
 * block. Intern probes for the text and, on a miss, appends its header and text and fills the free
 * slot the probe ended on; Find and Prefetch start from the same masked hash. Probing stops only
 * at a match or a free slot, so Intern keeps the table at most half full.
 */
#include "world/text_ids.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace vellumark::world {

std::uint32_t TextIds::Hash(std::string_view text) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
}

std::uint32_t TextIds::Field(std::uint32_t at) const {
  std::uint32_t value;
  std::memcpy(&value, bytes_.data() + at, sizeof value);
  return value;
}

std::size_t TextIds::SlotOf(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.at == 0 || (slot.hash == hash && TextAt(slot.at) == text)) return i;
  }
}

void TextIds::Grow(std::size_t texts) {
  // At least twice as many slots as texts, rounded up to a power of two so that the mask works: 9
  // texts need 18, which gives 32.
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, texts * 2));
  if (wanted <= slots_.size()) return;
  std::vector<Slot> old(wanted);
  old.swap(slots_);
  const std::size_t mask = wanted - 1;
  for (const Slot& slot : old) {
    if (slot.at == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].at != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void TextIds::Reserve(std::size_t texts, std::size_t bytes) {
  bytes_.reserve(bytes + texts * kHeader);
  starts_.reserve(texts);
  Grow(texts);
}

std::pair<std::uint32_t, bool> TextIds::Intern(std::string_view text) {
  // Growing comes before the probe, since it moves slots and would make a found index stale.
  if ((size() + 1) * 2 > slots_.size()) Grow(size() + 1);
  const std::uint32_t hash = Hash(text);
  const std::size_t slot = SlotOf(text, hash);
  if (slots_[slot].at != 0) return {IdAt(slots_[slot].at), false};
  const auto id = static_cast<std::uint32_t>(size());
  const auto size = static_cast<std::uint32_t>(text.size());
  char header[kHeader];
  std::memcpy(header, &id, sizeof id);
  std::memcpy(header + sizeof id, &size, sizeof size);
  bytes_.append(header, kHeader);
  // Taken after the header, so the first text starts at 8 and 0 can mean a free slot.
  const auto at = static_cast<std::uint32_t>(bytes_.size());
  bytes_ += text;
  starts_.push_back(at);
  slots_[slot] = {at, hash};
  return {id, true};
}

void TextIds::Prefetch(std::string_view text) const {
  if (slots_.empty()) return;
  __builtin_prefetch(&slots_[Hash(text) & (slots_.size() - 1)]);
}

std::optional<std::uint32_t> TextIds::Find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t at = slots_[SlotOf(text, Hash(text))].at;
  if (at == 0) return std::nullopt;
  return IdAt(at);
}

}  // namespace vellumark::world
