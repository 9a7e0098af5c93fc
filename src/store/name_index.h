// The folder's entries by match key, for the position store: one vector of
// names, their keys one after another in one block, and an open-addressing
// table of the keys, so a listing is taken in in one pass into storage sized
// once, and each key finds its entries without walking anything.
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
  // it held.
  void Assign(std::vector<std::string> names);
  // `entry`, whose key is `key`, is in the folder (again).
  void Add(std::string_view key, std::string_view entry);
  // `entry`, whose key is `key`, is no longer in the folder.
  void Remove(std::string_view key, std::string_view entry);
  // Calls `visit` with each entry of `key`, in no particular order.
  template <typename Visit>
  void ForEach(std::string_view key, Visit visit) const {
    if (slots_.empty()) return;
    for (std::uint32_t id = slots_[Find(key, Hash(key))].head; id != kNone; id = next_[id]) {
      visit(std::string_view(names_[id]));
    }
  }

  std::size_t size() const { return count_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  struct Slot {
    std::uint32_t head = kNone;  // the first entry of the key, kNone when free
    std::uint32_t hash = 0;
  };

  static std::uint32_t Hash(std::string_view key);
  // The slot of `key`, or the free slot where it belongs.
  std::size_t Find(std::string_view key, std::uint32_t hash) const;
  // Room for `entries` at most half full.
  void Size(std::size_t entries);
  void Insert(std::string_view key, std::string entry, std::uint32_t hash);
  std::uint32_t NewId(std::string_view key, std::string entry);
  std::string_view KeyAt(std::uint32_t id) const {
    return std::string_view(key_bytes_).substr(key_at_[id], key_size_[id]);
  }
  void Free(std::size_t slot);

  KeyOf key_of_;
  // By entry id; a freed id has an empty name and waits in free_.
  std::vector<std::string> names_;
  // Each entry's key at key_bytes_[key_at_[id]]; a key is at most 45 bytes.
  std::string key_bytes_;
  std::vector<std::uint32_t> key_at_;
  std::vector<std::uint8_t> key_size_;
  std::vector<std::uint32_t> next_;  // the next entry of the same key
  std::vector<std::uint32_t> free_;
  std::vector<Slot> slots_;  // a power of two of them
  std::size_t keys_used_ = 0;
  std::size_t count_ = 0;
};

}  // namespace vellumark
