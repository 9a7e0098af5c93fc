#include "store/name_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace vellumark {

std::uint32_t NameIndex::Hash(std::string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}

std::size_t NameIndex::Find(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.head == kNone || (slot.hash == hash && KeyAt(slot.head) == key)) return i;
  }
}

void NameIndex::Size(std::size_t entries) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, entries * 2));
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(wanted));
  const std::size_t mask = wanted - 1;
  for (const Slot& slot : old) {
    if (slot.head == kNone) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].head != kNone) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void NameIndex::Assign(std::vector<std::string> names) {
  names_.clear();
  key_bytes_.clear();
  key_at_.clear();
  key_size_.clear();
  next_.clear();
  free_.clear();
  slots_.clear();
  keys_used_ = 0;
  count_ = 0;
  names_.reserve(names.size());
  key_at_.reserve(names.size());
  key_size_.reserve(names.size());
  next_.reserve(names.size());
  Size(names.size());
  for (std::string& name : names) {
    std::optional<std::string> key = key_of_(name);
    if (!key) continue;
    const std::uint32_t hash = Hash(*key);
    Insert(*key, std::move(name), hash);
  }
}

std::uint32_t NameIndex::NewId(std::string_view key, std::string entry) {
  // A freed entry's key stays in the block until the next listing: the
  // game's own changes between listings are few.
  const auto key_at = static_cast<std::uint32_t>(key_bytes_.size());
  key_bytes_ += key;
  if (!free_.empty()) {
    const std::uint32_t id = free_.back();
    free_.pop_back();
    names_[id] = std::move(entry);
    key_at_[id] = key_at;
    key_size_[id] = static_cast<std::uint8_t>(key.size());
    next_[id] = kNone;
    return id;
  }
  names_.push_back(std::move(entry));
  key_at_.push_back(key_at);
  key_size_.push_back(static_cast<std::uint8_t>(key.size()));
  next_.push_back(kNone);
  return static_cast<std::uint32_t>(names_.size() - 1);
}

void NameIndex::Insert(std::string_view key, std::string entry, std::uint32_t hash) {
  const std::size_t slot = Find(key, hash);
  const std::uint32_t head = slots_[slot].head;
  for (std::uint32_t id = head; id != kNone; id = next_[id]) {
    if (names_[id] == entry) return;
  }
  const std::uint32_t id = NewId(key, std::move(entry));
  next_[id] = head;
  slots_[slot] = {id, hash};
  if (head == kNone) ++keys_used_;
  ++count_;
}

void NameIndex::Add(std::string_view key, std::string_view entry) {
  if ((keys_used_ + 1) * 2 > slots_.size()) Size(keys_used_ + 1);
  Insert(key, std::string(entry), Hash(key));
}

void NameIndex::Remove(std::string_view key, std::string_view entry) {
  if (slots_.empty()) return;
  const std::size_t slot = Find(key, Hash(key));
  std::uint32_t* link = &slots_[slot].head;
  while (*link != kNone && names_[*link] != entry) link = &next_[*link];
  if (*link == kNone) return;
  const std::uint32_t id = *link;
  *link = next_[id];
  names_[id] = std::string();
  free_.push_back(id);
  --count_;
  if (slots_[slot].head == kNone) Free(slot);
}

// Linear probing without tombstones: the slots after a freed one that
// belong at or before it move back into the gap.
void NameIndex::Free(std::size_t slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t gap = slot;
  slots_[gap].head = kNone;
  --keys_used_;
  for (std::size_t i = (gap + 1) & mask; slots_[i].head != kNone; i = (i + 1) & mask) {
    const std::size_t home = slots_[i].hash & mask;
    // Stays where it is when its home lies after the gap, up to i itself.
    const bool stays = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
    if (stays) continue;
    slots_[gap] = slots_[i];
    slots_[i].head = kNone;
    gap = i;
  }
}

}  // namespace vellumark
