#include "store/name_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace vellumark {
namespace {

constexpr std::size_t kLongestName = UINT16_MAX;
// How many entries ahead of its turn an entry's slot is fetched while a
// listing is taken in: enough to keep several fetches from memory in flight.
constexpr std::uint32_t kFetchAhead = 8;
// Bytes of removed entries tolerated before the live ones are taken in anew.
constexpr std::size_t kToleratedDeadBytes = 4096;

}  // namespace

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

void NameIndex::Clear(std::size_t keys) {
  slots_.assign(std::bit_ceil(std::max<std::size_t>(16, keys * 2)), Slot{});
  keys_used_ = 0;
}

void NameIndex::Grow(std::size_t keys) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, keys * 2));
  if (wanted <= slots_.size()) return;
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(wanted));
  const std::size_t mask = wanted - 1;
  for (const Slot& slot : old) {
    if (slot.head == kNone) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].head != kNone) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void NameIndex::Assign(const std::vector<std::string>& names) {
  Begin();
  for (const std::string& name : names) Take(name);
  End();
}

void NameIndex::Begin() {
  bytes_.clear();
  dead_bytes_ = 0;
  entries_.clear();
  free_.clear();
  slots_.clear();
  keys_used_ = 0;
  count_ = 0;
}

// The keys first, one entry after another, while the names are at hand;
// then, at the end, the table.
void NameIndex::Take(std::string_view name) {
  if (name.size() > kLongestName) return;
  const std::optional<std::string> key = key_of_(name);
  if (key) NewId(*key, name, Hash(*key));
}

// Each entry's slot is fetched a few entries ahead of its turn: a large
// folder's table does not fit the processor's caches, and taking the slots
// in one by one would wait on memory at every entry.
void NameIndex::End() {
  Clear(entries_.size());
  const auto listed = static_cast<std::uint32_t>(entries_.size());
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t id = 0; id < listed; ++id) {
    if (id + kFetchAhead < listed) {
      __builtin_prefetch(&slots_[entries_[id + kFetchAhead].hash & mask]);
    }
    if (!Place(id)) Release(id);
  }
}

std::uint32_t NameIndex::NewId(std::string_view key, std::string_view entry, std::uint32_t hash) {
  Entry record;
  record.at = static_cast<std::uint32_t>(bytes_.size());
  record.hash = hash;
  record.key_size = static_cast<std::uint8_t>(key.size());
  record.name_size = static_cast<std::uint16_t>(entry.size());
  bytes_ += key;
  bytes_ += entry;
  if (!free_.empty()) {
    const std::uint32_t id = free_.back();
    free_.pop_back();
    entries_[id] = record;
    return id;
  }
  entries_.push_back(record);
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

bool NameIndex::Place(std::uint32_t id) {
  Entry& entry = entries_[id];
  const std::size_t slot = Find(KeyAt(id), entry.hash);
  const std::uint32_t head = slots_[slot].head;
  const std::string_view name = NameAt(id);
  for (std::uint32_t other = head; other != kNone; other = entries_[other].next) {
    if (NameAt(other) == name) return false;
  }
  entry.next = head;
  entry.live = true;
  slots_[slot] = {id, entry.hash};
  if (head == kNone) ++keys_used_;
  ++count_;
  return true;
}

// An entry's bytes stay in the block until the next listing or compaction:
// the changes between listings are few.
void NameIndex::Release(std::uint32_t id) {
  Entry& entry = entries_[id];
  entry.live = false;
  entry.next = kNone;
  dead_bytes_ += entry.key_size + entry.name_size;
  free_.push_back(id);
}

void NameIndex::Add(std::string_view key, std::string_view entry) {
  if (entry.size() > kLongestName) return;
  Grow(keys_used_ + 1);
  const std::uint32_t hash = Hash(key);
  for (std::uint32_t id = slots_[Find(key, hash)].head; id != kNone; id = entries_[id].next) {
    if (NameAt(id) == entry) return;
  }
  Place(NewId(key, entry, hash));
}

void NameIndex::Remove(std::string_view key, std::string_view entry) {
  if (slots_.empty()) return;
  const std::size_t slot = Find(key, Hash(key));
  std::uint32_t* link = &slots_[slot].head;
  while (*link != kNone && NameAt(*link) != entry) link = &entries_[*link].next;
  if (*link == kNone) return;
  const std::uint32_t id = *link;
  *link = entries_[id].next;
  Release(id);
  --count_;
  if (slots_[slot].head == kNone) Free(slot);
  CompactIfWasteful();
}

void NameIndex::CompactIfWasteful() {
  if (dead_bytes_ <= kToleratedDeadBytes || dead_bytes_ * 2 <= bytes_.size()) return;
  std::string bytes;
  bytes.reserve(bytes_.size() - dead_bytes_);
  for (Entry& entry : entries_) {
    if (!entry.live) continue;
    const std::size_t at = bytes.size();
    bytes.append(bytes_, entry.at, entry.key_size + entry.name_size);
    entry.at = static_cast<std::uint32_t>(at);
  }
  bytes_ = std::move(bytes);
  dead_bytes_ = 0;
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
