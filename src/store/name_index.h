// The folder's entries by match key, for the position store: each entry's
// small fixed record, key and name side by side in blocks that never move,
// and an open-addressing table of the keys, so a listing is taken in in one
// pass, touching each byte it keeps once, and each key finds its entries
// without walking anything. A key that is its name in capitals, as most are,
// is not kept apart: a listing's first run touches fresh memory, and every
// byte an entry costs is a page fault in a large folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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
    for (std::uint32_t id = slots_[FindKey(key, Hash(key))].head; id != kNone; id = At(id).next) {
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

  // Stands at the start of an entry, followed by its key, then its name; a
  // key that is the name in capitals is not written out.
  struct Record {
    std::uint32_t next = kNone;  // the next entry of the same key
    std::uint32_t hash = 0;
    std::uint16_t name_size = 0;
    std::uint8_t key_size = 0;
    bool capitals = false;  // the key is the name in ASCII capitals
  };

  // Entries are laid one after another in a block; a block of its own holds
  // one that is larger than a block.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::uint32_t size = 0;
    std::uint32_t used = 0;
  };

  // Where an entry lies: its block and its offset there, in units of the
  // records' alignment.
  static constexpr std::size_t kUnit = alignof(Record);
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  static constexpr std::uint32_t kUnitsPerBlock = kBlockBytes / kUnit;

  static std::uint32_t Hash(std::string_view key);
  static std::size_t EntryBytes(std::size_t kept_key_size, std::size_t name_size) {
    return (sizeof(Record) + kept_key_size + name_size + kUnit - 1) / kUnit * kUnit;
  }
  static std::size_t EntryBytes(const Record& record) {
    return EntryBytes(record.capitals ? 0 : record.key_size, record.name_size);
  }
  static char* BytesIn(const std::vector<Block>& blocks, std::uint32_t id) {
    return blocks[id / kUnitsPerBlock].bytes.get() + std::size_t{id % kUnitsPerBlock} * kUnit;
  }
  char* BytesAt(std::uint32_t id) const { return BytesIn(blocks_, id); }
  Record& At(std::uint32_t id) const {
    return *std::launder(reinterpret_cast<Record*>(BytesAt(id)));
  }
  std::string_view NameAt(std::uint32_t id) const {
    const Record& record = At(id);
    return std::string_view(BytesAt(id) + sizeof(Record) + (record.capitals ? 0 : record.key_size),
                            record.name_size);
  }
  // Whether the entry `id` has the key `key`.
  bool HasKey(std::uint32_t id, std::string_view key) const;
  // The key of the entry `id`, written out into `spelled` where it is not kept.
  std::string_view SpelledKey(std::uint32_t id, std::string& spelled) const;
  // The first slot where the entries of a key of `hash` may stand; the table
  // has any size, so that it costs every listing the same bytes an entry.
  std::size_t Home(std::uint32_t hash) const {
    return static_cast<std::size_t>((std::uint64_t{hash} * slots_.size()) >> 32);
  }
  // The slot of `key`, or the free slot where it belongs.
  std::size_t FindKey(std::string_view key, std::uint32_t hash) const;
  // The slot of the key of entry `id`, or the free slot where it belongs.
  std::size_t FindKeyOf(std::uint32_t id) const;
  // An empty table for a listing of `keys`.
  void Clear(std::size_t keys);
  // Room for `keys` at most half full, keeping what the table holds.
  void Grow(std::size_t keys);
  // Puts the entry `id` under its key; false, and nothing changes, when the
  // key already holds that name.
  bool Place(std::uint32_t id);
  // Lays down a new entry, not yet findable; kNone when no room is left.
  std::uint32_t NewId(std::string_view key, std::string_view entry, std::uint32_t hash);
  void Release(std::uint32_t id);
  void Free(std::size_t slot);
  // Moves the live entries together once removed ones hold most of the bytes.
  void CompactIfWasteful();

  KeyOf key_of_;
  // Blocks [0, filling_) hold entries; the rest are kept from an earlier
  // listing for the next to fill.
  std::vector<Block> blocks_;
  std::size_t filling_ = 0;
  std::size_t used_bytes_ = 0;  // of all entries laid down since the last listing
  std::size_t dead_bytes_ = 0;  // of removed entries among them
  std::size_t listed_ = 0;      // entries taken in since the listing began
  std::vector<Slot> slots_;
  std::size_t keys_used_ = 0;
  std::size_t count_ = 0;
};

}  // namespace vellumark
