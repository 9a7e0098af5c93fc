#include "store/name_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace vellumark {
namespace {

constexpr std::size_t kLongestName = UINT16_MAX;
constexpr std::size_t kLongestKey = UINT8_MAX;
// How many entries ahead of its turn an entry's slot is fetched while a
// listing is taken in: enough to keep several fetches from memory in flight.
constexpr std::size_t kFetchAhead = 8;
// Bytes of removed entries tolerated before the live ones are taken in anew.
constexpr std::size_t kToleratedDeadBytes = 4096;

char AsciiCapital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsCapitalsOf(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] != AsciiCapital(name[i])) return false;
  }
  return true;
}

}  // namespace

std::uint32_t NameIndex::Hash(std::string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}

bool NameIndex::HasKey(std::uint32_t id, std::string_view key) const {
  const Record& record = At(id);
  if (record.key_size != key.size()) return false;
  const char* bytes = BytesAt(id) + sizeof(Record);
  if (record.capitals) return IsCapitalsOf(key, std::string_view(bytes, record.name_size));
  return std::string_view(bytes, record.key_size) == key;
}

std::string_view NameIndex::SpelledKey(std::uint32_t id, std::string& spelled) const {
  const Record& record = At(id);
  if (!record.capitals) return std::string_view(BytesAt(id) + sizeof(Record), record.key_size);
  const std::string_view name = NameAt(id);
  spelled.resize(name.size());
  std::transform(name.begin(), name.end(), spelled.begin(), AsciiCapital);
  return spelled;
}

std::size_t NameIndex::FindKey(std::string_view key, std::uint32_t hash) const {
  for (std::size_t i = Home(hash);; i = i + 1 == slots_.size() ? 0 : i + 1) {
    const Slot& slot = slots_[i];
    if (slot.head == kNone || (slot.hash == hash && HasKey(slot.head, key))) return i;
  }
}

// Only keys of one hash are spelled out to be compared: in a listing, hardly
// any two.
std::size_t NameIndex::FindKeyOf(std::uint32_t id) const {
  const std::uint32_t hash = At(id).hash;
  std::string spelled;
  for (std::size_t i = Home(hash);; i = i + 1 == slots_.size() ? 0 : i + 1) {
    const Slot& slot = slots_[i];
    if (slot.head == kNone || (slot.hash == hash && HasKey(slot.head, SpelledKey(id, spelled)))) {
      return i;
    }
  }
}

// Room for an eighth more keys before the table is half full: the game's own
// writes and another program's add names to a folder just listed, and the
// first of them should not take the whole table in again.
void NameIndex::Clear(std::size_t keys) {
  slots_.assign(std::max<std::size_t>(16, (keys + keys / 8) * 2), Slot{});
  keys_used_ = 0;
}

void NameIndex::Grow(std::size_t keys) {
  if (keys * 2 <= slots_.size()) return;
  std::vector<Slot> old =
      std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, keys * 4)));
  for (const Slot& slot : old) {
    if (slot.head == kNone) continue;
    std::size_t i = Home(slot.hash);
    while (slots_[i].head != kNone) i = i + 1 == slots_.size() ? 0 : i + 1;
    slots_[i] = slot;
  }
}

void NameIndex::Assign(const std::vector<std::string>& names) {
  Begin();
  for (const std::string& name : names) Take(name);
  End();
}

// The blocks of the last listing are filled again: a folder listed anew
// touches no fresh memory.
void NameIndex::Begin() {
  filling_ = 0;
  used_bytes_ = 0;
  dead_bytes_ = 0;
  listed_ = 0;
  slots_.clear();
  keys_used_ = 0;
  count_ = 0;
}

// The entries first, one after another, while the names are at hand; then,
// at the end, the table, sized once for all of them.
void NameIndex::Take(std::string_view name) {
  if (name.size() > kLongestName) return;
  const std::optional<std::string> key = key_of_(name);
  if (key && NewId(*key, name, Hash(*key)) != kNone) ++listed_;
}

// Each entry's slot is fetched a few entries ahead of its turn: a large
// folder's table does not fit the processor's caches, and taking the slots
// in one by one would wait on memory at every entry. The entries are placed
// in the order they were listed, so of two with one name the first stays.
void NameIndex::End() {
  Clear(listed_);
  std::uint32_t waiting[kFetchAhead];
  std::size_t seen = 0;
  const auto take_in = [this](std::uint32_t id) {
    if (!Place(id)) Release(id);
  };
  for (std::size_t b = 0; b < filling_; ++b) {
    const Block& block = blocks_[b];
    for (std::uint32_t offset = 0; offset < block.used;) {
      const auto& record =
          *std::launder(reinterpret_cast<const Record*>(block.bytes.get() + offset));
      __builtin_prefetch(&slots_[Home(record.hash)]);
      std::uint32_t& turn = waiting[seen % kFetchAhead];
      if (seen >= kFetchAhead) take_in(turn);
      turn = static_cast<std::uint32_t>(b * kUnitsPerBlock + offset / kUnit);
      ++seen;
      offset += static_cast<std::uint32_t>(EntryBytes(record));
    }
  }
  for (std::size_t i = seen > kFetchAhead ? seen - kFetchAhead : 0; i < seen; ++i) {
    take_in(waiting[i % kFetchAhead]);
  }
  // What a larger folder needed before is given back.
  blocks_.resize(filling_);
}

std::uint32_t NameIndex::NewId(std::string_view key, std::string_view entry, std::uint32_t hash) {
  if (key.size() > kLongestKey || entry.size() > kLongestName) return kNone;
  const bool capitals = IsCapitalsOf(key, entry);
  const std::size_t kept_key_size = capitals ? 0 : key.size();
  const std::size_t size = EntryBytes(kept_key_size, entry.size());
  // An entry starts within a block's first kBlockBytes, so that its offset
  // fits its id, and lies whole in the block.
  const auto fits = [size](const Block& block) {
    return block.used < kBlockBytes && block.used + size <= block.size;
  };
  if (filling_ == 0 || !fits(blocks_[filling_ - 1])) {
    if (filling_ >= kNone / kUnitsPerBlock) return kNone;
    if (filling_ == blocks_.size() || blocks_[filling_].size < size) {
      Block block;
      block.size = static_cast<std::uint32_t>(std::max(kBlockBytes, size));
      block.bytes.reset(new char[block.size]);  // left unset: each entry writes its own
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(filling_), std::move(block));
    }
    blocks_[filling_++].used = 0;
  }
  Block& block = blocks_[filling_ - 1];
  const auto id = static_cast<std::uint32_t>((filling_ - 1) * kUnitsPerBlock + block.used / kUnit);
  char* at = block.bytes.get() + block.used;
  ::new (at) Record{kNone, hash, static_cast<std::uint16_t>(entry.size()),
                    static_cast<std::uint8_t>(key.size()), capitals};
  std::memcpy(at + sizeof(Record), key.data(), kept_key_size);
  std::memcpy(at + sizeof(Record) + kept_key_size, entry.data(), entry.size());
  block.used += static_cast<std::uint32_t>(size);
  used_bytes_ += size;
  return id;
}

bool NameIndex::Place(std::uint32_t id) {
  Record& record = At(id);
  const std::size_t slot = FindKeyOf(id);
  const std::uint32_t head = slots_[slot].head;
  const std::string_view name = NameAt(id);
  for (std::uint32_t other = head; other != kNone; other = At(other).next) {
    if (NameAt(other) == name) return false;
  }
  record.next = head;
  slots_[slot] = {id, record.hash};
  if (head == kNone) ++keys_used_;
  ++count_;
  return true;
}

// An entry's bytes stay in its block until the next listing or compaction:
// the changes between listings are few.
void NameIndex::Release(std::uint32_t id) {
  Record& record = At(id);
  record.next = kNone;
  dead_bytes_ += EntryBytes(record);
}

void NameIndex::Add(std::string_view key, std::string_view entry) {
  if (entry.size() > kLongestName) return;
  Grow(keys_used_ + 1);
  const std::uint32_t hash = Hash(key);
  for (std::uint32_t id = slots_[FindKey(key, hash)].head; id != kNone; id = At(id).next) {
    if (NameAt(id) == entry) return;
  }
  if (const std::uint32_t id = NewId(key, entry, hash); id != kNone) Place(id);
}

void NameIndex::Remove(std::string_view key, std::string_view entry) {
  if (slots_.empty()) return;
  const std::size_t slot = FindKey(key, Hash(key));
  std::uint32_t* link = &slots_[slot].head;
  while (*link != kNone && NameAt(*link) != entry) link = &At(*link).next;
  if (*link == kNone) return;
  const std::uint32_t id = *link;
  *link = At(id).next;
  Release(id);
  --count_;
  if (slots_[slot].head == kNone) Free(slot);
  CompactIfWasteful();
}

// Each key's entries move into fresh blocks in the order of its chain; the
// table keeps its slots, which now name the moved entries.
void NameIndex::CompactIfWasteful() {
  if (dead_bytes_ <= kToleratedDeadBytes || dead_bytes_ * 2 <= used_bytes_) return;
  const std::vector<Block> old = std::exchange(blocks_, {});
  filling_ = 0;
  used_bytes_ = 0;
  dead_bytes_ = 0;
  std::string spelled;
  for (Slot& slot : slots_) {
    std::uint32_t* link = &slot.head;
    for (std::uint32_t id = slot.head; id != kNone;) {
      const char* from = BytesIn(old, id);
      const Record record = *std::launder(reinterpret_cast<const Record*>(from));
      const std::string_view kept(from + sizeof(Record), record.capitals ? 0 : record.key_size);
      const std::string_view name(kept.data() + kept.size(), record.name_size);
      std::string_view key = kept;
      if (record.capitals) {
        spelled.resize(name.size());
        std::transform(name.begin(), name.end(), spelled.begin(), AsciiCapital);
        key = spelled;
      }
      // Never kNone: the live entries need fewer bytes than they held.
      const std::uint32_t moved = NewId(key, name, record.hash);
      *link = moved;
      link = &At(moved).next;
      id = record.next;
    }
  }
}

// Linear probing without tombstones: the slots after a freed one that
// belong at or before it move back into the gap.
void NameIndex::Free(std::size_t slot) {
  const auto next = [this](std::size_t i) { return i + 1 == slots_.size() ? 0 : i + 1; };
  std::size_t gap = slot;
  slots_[gap].head = kNone;
  --keys_used_;
  for (std::size_t i = next(gap); slots_[i].head != kNone; i = next(i)) {
    const std::size_t home = Home(slots_[i].hash);
    // Stays where it is when its home lies after the gap, up to i itself.
    const bool stays = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
    if (stays) continue;
    slots_[gap] = slots_[i];
    slots_[i].head = kNone;
    gap = i;
  }
}

}  // namespace vellumark
