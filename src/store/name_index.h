// The folder's entries by match key, for the position store: each entry's
// key and name side by side in one block of bytes, a small fixed record per
// entry, and an open-addressing table of the keys, so a listing is taken in
// in one pass into storage sized once, and each key finds its entries
// without walking anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

class NameIndex {
 public:
  // The match key of an entry; nullopt for one that matches no name.
  using KeyOf = std::optional<std::string> (*)(std::string_view entry);

  explicit NameIndex(KeyOf key_of) : key_of_(key_of) {}

  // Holds exactly the entries of `names` that have a key, in place of what
  // it held. A name longer than any file system holds (64 KiB) is left out.
  void Assign(const std::vector<std::string>& names);
  // The same in steps, as a listing is read: Begin empties the index, Take
  // takes in one name, End makes the names taken findable.
  void Begin();
  void Take(std::string_view name);
  void End();
  // `entry`, whose key is `key`, is in the folder (again).
  void Add(std::string_view key, std::string_view entry);
  // `entry`, whose key is `key`, is no longer in the folder.
  void Remove(std::string_view key, std::string_view entry);
  // Calls `visit` with each entry of `key`, in no particular order.
  template <typename Visit>
  void ForEach(std::string_view key, Visit visit) const {
    if (slots_.empty()) return;
    for (std::uint32_t id = slots_[Find(key, Hash(key))].head; id != kNone;
         id = entries_[id].next) {
      visit(NameAt(id));
    }
  }

  std::size_t size() const { return count_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  struct Slot {
    std::uint32_t head = kNone;  // the first entry of the key, kNone when free
    std::uint32_t hash = 0;
  };

  // An entry's key, then its name, at bytes_[at].
  struct Entry {
    std::uint32_t at = 0;
    std::uint32_t next = kNone;  // the next entry of the same key
    std::uint32_t hash = 0;
    std::uint16_t name_size = 0;
    std::uint8_t key_size = 0;  // a key is at most 45 bytes
    bool live = false;
  };

  static std::uint32_t Hash(std::string_view key);
  // The slot of `key`, or the free slot where it belongs.
  std::size_t Find(std::string_view key, std::uint32_t hash) const;
  // An empty table with room for `keys` at most half full.
  void Clear(std::size_t keys);
  // Room for `keys` at most half full, keeping what the table holds.
  void Grow(std::size_t keys);
  // Puts the entry `id` (with its key and hash already stored) under its key;
  // false, and nothing changes, when the key already holds that name.
  bool Place(std::uint32_t id);
  std::uint32_t NewId(std::string_view key, std::string_view entry, std::uint32_t hash);
  void Release(std::uint32_t id);
  std::string_view KeyAt(std::uint32_t id) const {
    return std::string_view(bytes_).substr(entries_[id].at, entries_[id].key_size);
  }
  std::string_view NameAt(std::uint32_t id) const {
    const Entry& entry = entries_[id];
    return std::string_view(bytes_).substr(entry.at + entry.key_size, entry.name_size);
  }
  void Free(std::size_t slot);
  // Moves the live entries' bytes together once removed ones hold most of them.
  void CompactIfWasteful();

  KeyOf key_of_;
  std::string bytes_;
  std::size_t dead_bytes_ = 0;  // of removed entries, until the next listing
  std::vector<Entry> entries_;  // by entry id
  std::vector<std::uint32_t> free_;
  std::vector<Slot> slots_;  // a power of two of them
  std::size_t keys_used_ = 0;
  std::size_t count_ = 0;
};

}  // namespace vellumark
