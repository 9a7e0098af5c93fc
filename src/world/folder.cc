#include "world/folder.h"

#include <algorithm>

#include "text/cp437.h"
#include "host/run_end.h"
#include "text/text_file.h"
#include "store/position_store.h"

namespace vellumark::world {
namespace {

// The game reads at most twelve lines of a file, each read taking at most
// TextReader::kMaxTakenPerRead bytes: a copy of this much of a file reads
// exactly as the file itself, however big the file is.
constexpr std::size_t kMaxCopied = 12 * TextReader::kMaxTakenPerRead + 4096;

}  // namespace

std::optional<std::string> ReadAsFarAsTheGame(Disk& disk, const std::string& entry) {
  std::unique_ptr<ByteSource> source = disk.OpenRead(entry);
  if (!source) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  try {
    while (bytes.size() < kMaxCopied) {
      const std::size_t n =
          source->Read(buffer, std::min(sizeof buffer, kMaxCopied - bytes.size()));
      if (n == 0) break;
      bytes.append(buffer, n);
    }
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
  return bytes;
}

namespace {

// A name the game can open: its extension is "wpd" or, for a position name
// of 17 or more characters, what is left of it after the cut to 20.
bool GameCanOpen(const std::string& key) {
  return std::string_view("WPD").starts_with(std::string_view(key).substr(key.rfind('.') + 1));
}

}  // namespace

std::vector<std::string> GameLines(std::string_view bytes) {
  MemorySource source(bytes);
  TextReader reader(source);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine(bytes.size()));
  return lines;
}

void FrozenDisk::Put(const std::string& name, std::shared_ptr<const std::string> content) {
  const auto [id, added] = names_.Intern(name);
  if (added) {
    texts_.push_back(std::move(content));
    positions_.push_back(kNoPosition);
  } else {
    texts_[id] = std::move(content);
    positions_[id] = kNoPosition;
  }
}

std::vector<std::string> FrozenDisk::List() {
  std::vector<std::string> names;
  names.reserve(names_.size());
  for (std::uint32_t id = 0; id < names_.size(); ++id) names.emplace_back(names_.Text(id));
  return names;
}

void FrozenDisk::SetPosition(const std::string& name, std::size_t index) {
  if (const auto id = names_.Find(name)) positions_[*id] = static_cast<std::uint32_t>(index);
}

std::optional<std::size_t> FrozenDisk::PositionOf(const std::string& name) const {
  const auto id = names_.Find(name);
  if (!id || positions_[*id] == kNoPosition) return std::nullopt;
  return positions_[*id];
}

void FrozenDisk::Reserve(std::size_t entries) {
  names_.Reserve(entries);
  texts_.reserve(entries);
  positions_.reserve(entries);
}

std::unique_ptr<ByteSource> FrozenDisk::OpenRead(const std::string& name) {
  const auto id = names_.Find(name);
  if (!id) return nullptr;
  return std::make_unique<MemorySource>(*texts_[*id]);
}

std::shared_ptr<const std::string> FrozenDisk::Text(const std::string& name) const {
  const auto id = names_.Find(name);
  return id ? texts_[*id] : nullptr;
}

namespace {

// Well-formed UTF-8 (shortest forms only, no surrogates) without a C0 or C1
// control or DEL: a terminal shows every character of it as a character.
bool CleanUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t ch = length == 1 ? c : c & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      ch = (ch << 6) | (next & 0x3f);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kShortest[length] || ch > 0x10ffff || (ch >= 0xd800 && ch <= 0xdfff)) return false;
    if (ch < 0x20 || (ch >= 0x7f && ch <= 0x9f)) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string DisplayName(std::string_view entry) {
  return CleanUtf8(entry) ? std::string(entry) : Cp437ToUtf8(entry);
}

void PositionFile::LoadLines() {
  own_.reset();
  MemorySource source(*text);
  TextReader reader(source);
  std::array<Str<100>, 12> lines;
  for (Str<100>& line : lines) reader.ReadLine(line);
  // Each line is the start of its line of the file, so its bytes stand in the
  // text at or after the end of the line before.
  const std::string_view bytes = *text;
  std::size_t from = 0;
  bool found = true;
  for (std::size_t i = 0; i < 12 && found; ++i) {
    const std::size_t at = bytes.find(lines[i].view(), from);
    found = at != std::string_view::npos;
    line_at_[i] = static_cast<std::uint32_t>(found ? at : 0);
    line_size_[i] = static_cast<std::uint16_t>(lines[i].size());
    from = at + lines[i].size();
  }
  if (found) return;
  own_ = std::make_unique<std::string>();
  for (std::size_t i = 0; i < 12; ++i) {
    line_at_[i] = static_cast<std::uint32_t>(own_->size());
    *own_ += lines[i].view();
  }
}

std::string PositionFile::Name() const {
  const std::size_t dot = entry.rfind('.');
  return dot == std::string::npos ? entry : entry.substr(0, dot);
}

const PositionFile* World::Find(const std::string& entry) const {
  const auto index = frozen->PositionOf(entry);
  return index ? &positions[*index] : nullptr;
}

MemoryDisk World::ScratchCopy() const {
  MemoryDisk disk;
  for (const std::string& name : frozen->List()) disk.Put(name, frozen->Text(name));
  return disk;
}

bool IsPositionEntry(std::string_view entry) {
  static const std::optional<std::string> config = PositionStore::MatchKey(kConfigName);
  static const std::optional<std::string> log = PositionStore::MatchKey(kLogName);
  const auto key = PositionStore::MatchKey(entry);
  if (!key || !key->ends_with(".WPD")) return false;
  return key != config && key != log;
}

World ReadWorld(Disk& disk) {
  World world;
  world.frozen = std::make_shared<FrozenDisk>();
  std::vector<std::string> entries = disk.List();
  std::sort(entries.begin(), entries.end());
  world.frozen->Reserve(entries.size());
  world.positions.reserve(entries.size());
  const auto config_key = PositionStore::MatchKey(kConfigName);
  const auto log_key = PositionStore::MatchKey(kLogName);
  for (const std::string& entry : entries) {
    const auto key = PositionStore::MatchKey(entry);
    // Nothing else is read: a film beside the world costs nothing.
    if (!key || !GameCanOpen(*key)) continue;
    std::optional<std::string> bytes = ReadAsFarAsTheGame(disk, entry);
    const bool position = IsPositionEntry(entry);
    if (!bytes) {
      if (position) world.unreadable.push_back(entry);
      continue;
    }
    auto text = std::make_shared<const std::string>(std::move(*bytes));
    world.frozen->Put(entry, text);
    if (key == config_key) {
      // Several spellings: the one the game opens is the one the store picks.
      if (!world.config || entry == kConfigName) {
        world.config = *text;
        world.config_entry = entry;
      }
      continue;
    }
    if (key == log_key && (world.log_entry.empty() || entry == kLogName)) world.log_entry = entry;
    if (!position) continue;
    PositionFile file;
    file.entry = entry;
    file.key = *key;
    file.text = std::move(text);
    file.LoadLines();
    world.positions.push_back(std::move(file));
  }
  const auto by_key = [](const PositionFile& a, const PositionFile& b) { return a.key < b.key; };
  // The entries came in byte order, which is mostly the order of their keys.
  if (!std::is_sorted(world.positions.begin(), world.positions.end(), by_key)) {
    std::stable_sort(world.positions.begin(), world.positions.end(), by_key);
  }
  for (std::size_t i = 0; i < world.positions.size(); ++i) {
    world.frozen->SetPosition(world.positions[i].entry, i);
  }
  return world;
}

}  // namespace vellumark::world
