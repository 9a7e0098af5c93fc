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

#include "text/bounded.h"
#include "host/disk.h"
#include "world/text_ids.h"

namespace vellumark::world {

// The files the game keeps beside the positions.
inline constexpr std::string_view kConfigName = "VelCFG.wpd";
inline constexpr std::string_view kLogName = "VelLOG.wpd";

struct PositionFile {
  std::string entry;  // the folder entry, e.g. "Fronhall.wpd"
  std::string key;    // its match key, e.g. "FRONHALL.WPD"
  // The whole file, the same text the world's disks hold.
  std::shared_ptr<const std::string> text;

  std::string_view bytes() const { return *text; }
  // Line n (1 to 12) as the game loads it.
  std::string_view Line(int n) const {
    const auto i = static_cast<std::size_t>(n - 1);
    return std::string_view(own_ ? *own_ : *text).substr(line_at_[i], line_size_[i]);
  }
  // Reads lines 1 to 12 of `text` as the game loads them.
  void LoadLines();
  // The entry without its extension, as a builder names the position.
  std::string Name() const;

 private:
  // Where each line's bytes stand in the text: a position costs no copy of
  // its lines. Should a line not stand there as it reads, all twelve are
  // copied, one after another, into own_ instead.
  std::array<std::uint32_t, 12> line_at_{};
  std::array<std::uint16_t, 12> line_size_{};
  std::unique_ptr<std::string> own_;
};

// A world copy frozen for the checks: every name is found in constant time,
// and writes report success but change nothing, since commands that rewrite
// a position file (TAKE) are played only to see what the game does.
class FrozenDisk : public Disk {
 public:
  void Put(const std::string& name, std::shared_ptr<const std::string> content);
  void Reserve(std::size_t entries);
  std::vector<std::string> List() override;
  std::uint64_t Generation() override { return 1; }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override;
  // The text of `name`; nullptr when it holds none.
  std::shared_ptr<const std::string> Text(const std::string& name) const;
  // Marks `name` as the position file of index `index` of its world.
  void SetPosition(const std::string& name, std::size_t index);
  // That index; nullopt for a file that is not a position file.
  std::optional<std::size_t> PositionOf(const std::string& name) const;
  bool Replace(const std::string&, std::string_view) override { return true; }
  bool Append(const std::string&, std::string_view) override { return true; }

 private:
  static constexpr std::uint32_t kNoPosition = UINT32_MAX;
  // By the number of the name: a position is looked up right after the game
  // opened it.
  TextIds names_;
  std::vector<std::shared_ptr<const std::string>> texts_;
  std::vector<std::uint32_t> positions_;
};

struct World {
  std::vector<PositionFile> positions;  // in order of their match keys
  std::optional<std::string> config;    // the configuration file's bytes
  std::string config_entry;             // its folder entry
  std::string log_entry;                // the log's folder entry; empty without one
  std::vector<std::string> unreadable;  // position files that cannot be read
  // Every readable file the game can open, frozen for the checks.
  std::shared_ptr<FrozenDisk> frozen;

  const PositionFile* Find(const std::string& entry) const;
  // A copy of the frozen files to play a walkthrough on, over the same texts.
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

// True for an entry the game takes as a position file (extension .wpd, not
// the configuration or log file).
bool IsPositionEntry(std::string_view entry);

}  // namespace vellumark::world
