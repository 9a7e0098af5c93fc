// A world folder as the world tools see it: its position files, read line by
// line as the game reads them, and an in-memory copy of the whole folder on
// which the game's own code runs, so the folder itself is never written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/world_files.h"
#include "host/disk.h"
#include "host/memory_disk.h"
#include "text/bounded.h"
#include "world/text_ids.h"

namespace vellumark::world {

struct PositionFile {
  std::string entry;  // the folder entry, e.g. "Fronhall.wpd"
  // The whole file, the same text the world's disks hold (the world's frozen
  // disk keeps the bytes).
  std::string_view text;

  std::string_view bytes() const { return text; }
  // Line n (1 to 12) as the game loads it.
  std::string_view Line(int n) const {
    const auto i = static_cast<std::size_t>(n - 1);
    return (own_ ? std::string_view(*own_) : text).substr(line_at_[i], line_size_[i]);
  }
  // Reads lines 1 to 12 of `text` as the game loads them.
  void LoadLines();
  // The entry without its extension, as a builder names the position.
  std::string Name() const;
  // Its match key, e.g. "FRONHALL.WPD".
  std::string Key() const;

 private:
  // Where each line's bytes stand in the text: a position costs no copy of
  // its lines. Should a line not stand there as it reads, or stand beyond
  // what an offset here can hold, all twelve are copied, one after another,
  // into own_ instead.
  std::array<std::uint16_t, 12> line_at_{};
  std::array<std::uint16_t, 12> line_size_{};
  std::unique_ptr<std::string> own_;
};

// A world copy frozen for the checks: every name is found in constant time,
// and writes report success but change nothing, since commands that rewrite
// a position file (TAKE) are played only to see what the game does.
class FrozenDisk : public Disk {
 public:
  struct Kept {
    std::uint32_t id;       // the number of the name
    std::string_view text;  // the copy, which lives as long as the disk
  };
  // Keeps a copy of `content` as the entry `name`.
  Kept Put(const std::string& name, std::string_view content);
  // Room for `entries` names of `name_bytes` bytes in all.
  void Reserve(std::size_t entries, std::size_t name_bytes);
  std::vector<std::string> List() override;
  void ListInto(EntrySink& sink) override;
  std::uint64_t Generation() override { return 1; }
  // Nothing ever changes here: a watch that sees no change is the truth, and
  // lets the store trust its one listing even after a write.
  FolderChanges Changes() override {
    FolderChanges none;
    none.watched = true;
    return none;
  }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override;
  // The text of `name`; nullopt when it holds none.
  std::optional<std::string_view> Text(const std::string& name) const;
  // Marks the name of number `id` as the position file of index `index` of
  // its world.
  void SetPosition(std::uint32_t id, std::size_t index) {
    entries_[id].position = static_cast<std::uint32_t>(index);
  }
  // That index; nullopt for a file that is not a position file.
  std::optional<std::size_t> PositionOf(const std::string& name) const;
  // The name of number `id` is about to be asked for: a check asks after
  // the file it checks, whose links (LOOK and BACK of a short line 1) mostly
  // lead back to it.
  void AtHand(std::uint32_t id);
  // The game will soon open the file `name`.
  void Expect(std::string_view name) const {
    if (BytesKnown(name)) names_.Prefetch(name);
  }
  bool Replace(const std::string&, std::string_view) override { return true; }
  bool Append(const std::string&, std::string_view) override { return true; }

 private:
  static constexpr std::uint32_t kNoPosition = UINT32_MAX;
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // The bytes of the files, one after another in blocks that never move, so
  // a file costs no block of its own.
  std::string_view Keep(std::string_view bytes);
  // The number of `name`: the game mostly opens, and asks after, a file it
  // has just opened (a link back to the location itself, Start), which is
  // found without hashing.
  std::optional<std::uint32_t> IdOf(std::string_view name) const;
  // Whether every byte of `name` stands in some name here: a name the game
  // pads with blanks, where no file's name holds one, is missed at once.
  bool BytesKnown(std::string_view name) const;

  TextIds names_;
  // By the number of the name, its copy and its position's index side by
  // side: a position is looked up right after the game opened its file.
  struct Entry {
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t position = kNoPosition;
    std::string_view text() const { return std::string_view(data, size); }
  };
  std::vector<Entry> entries_;
  // The numbers of the names the game opened last, the latest first.
  std::array<std::uint32_t, 4> opened_{kNone, kNone, kNone, kNone};
  std::array<std::uint64_t, 4> name_bytes_{};  // a bit for each byte value in a name
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t free_size_ = 0;
};

struct World {
  std::vector<PositionFile> positions;  // in order of their match keys
  std::vector<std::uint32_t> name_ids;  // the frozen disk's number of each one's name
  std::optional<std::string> config;    // the configuration file's bytes
  std::string config_entry;             // its folder entry
  std::string log_entry;                // the log's folder entry; empty without one
  std::vector<std::string> unreadable;  // position files that cannot be read
  // Every readable file the game can open, frozen for the checks.
  std::shared_ptr<FrozenDisk> frozen;

  const PositionFile* Find(const std::string& entry) const;
  // A copy of the frozen files to play a walkthrough on.
  MemoryDisk ScratchCopy() const;
};

// The lines of `bytes` as the game reads them, at their full length: what
// TextReader gives until the text ends.
std::vector<std::string> GameLines(std::string_view bytes);

// The first bytes of an entry, as many as the game can ever read of it: a
// copy of them reads exactly as the file does, however big the file is.
// nullopt when it cannot be read.
std::optional<std::string> ReadAsFarAsTheGame(Disk& disk, const std::string& entry);

// A folder entry as it may be shown: itself when it is clean UTF-8, its
// code page 437 glyphs otherwise (the game's own character set).
std::string DisplayName(std::string_view entry);

// Reads every position file and the configuration file of `disk`, each as
// far as the game would read it. Writes nothing.
World ReadWorld(Disk& disk);

}  // namespace vellumark::world
