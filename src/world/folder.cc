#include "world/folder.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/run_end.h"
#include "console/text_file.h"
#include "console/position_store.h"

namespace vellumark::world {
namespace {

std::optional<std::string> ReadAll(Disk& disk, const std::string& entry) {
  std::unique_ptr<ByteSource> source = disk.OpenRead(entry);
  if (!source) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  try {
    for (std::size_t n; (n = source->Read(buffer, sizeof buffer)) != 0;) bytes.append(buffer, n);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::size_t StringSource::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, text_.size());
  std::copy_n(text_.data(), n, buffer);
  text_.remove_prefix(n);
  return n;
}

std::vector<std::string> GameLines(std::string_view bytes) {
  StringSource source(bytes);
  TextReader reader(source);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine(bytes.size()));
  return lines;
}

void FrozenDisk::Put(const std::string& name, std::string content) {
  if (contents_.insert_or_assign(name, std::move(content)).second) names_.push_back(name);
}

std::unique_ptr<ByteSource> FrozenDisk::OpenRead(const std::string& name) {
  const auto found = contents_.find(name);
  if (found == contents_.end()) return nullptr;
  return std::make_unique<StringSource>(found->second);
}

namespace {

bool CleanUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string DisplayName(std::string_view entry) {
  return CleanUtf8(entry) ? std::string(entry) : Cp437ToUtf8(entry);
}

std::string PositionFile::Name() const {
  const std::size_t dot = entry.rfind('.');
  return dot == std::string::npos ? entry : entry.substr(0, dot);
}

const PositionFile* World::Find(std::string_view entry) const {
  const auto found = by_entry.find(entry);
  return found == by_entry.end() ? nullptr : &positions[found->second];
}

bool IsPositionEntry(std::string_view entry) {
  const auto key = PositionStore::MatchKey(entry);
  if (!key || !key->ends_with(".WPD")) return false;
  return key != PositionStore::MatchKey(kConfigName) && key != PositionStore::MatchKey(kLogName);
}

World ReadWorld(Disk& disk) {
  World world;
  world.copy = std::make_shared<MemoryDisk>();
  world.frozen = std::make_shared<FrozenDisk>();
  std::vector<std::string> entries = disk.List();
  std::sort(entries.begin(), entries.end());
  const auto config_key = PositionStore::MatchKey(kConfigName);
  for (const std::string& entry : entries) {
    const auto key = PositionStore::MatchKey(entry);
    if (!key) continue;
    std::optional<std::string> bytes = ReadAll(disk, entry);
    const bool position = IsPositionEntry(entry);
    if (!bytes) {
      if (position) world.unreadable.push_back(entry);
      continue;
    }
    world.copy->Put(entry, *bytes);
    world.frozen->Put(entry, *bytes);
    if (key == config_key) {
      // Several spellings: the one the game opens is the one the store picks.
      if (!world.config || entry == kConfigName) {
        world.config = *bytes;
        world.config_entry = entry;
      }
      continue;
    }
    if (!position) continue;
    PositionFile file;
    file.entry = entry;
    file.key = *key;
    file.bytes = std::move(*bytes);
    StringSource source(file.bytes);
    TextReader reader(source);
    for (Str<100>& line : file.lines) reader.ReadLine(line);
    world.positions.push_back(std::move(file));
  }
  std::stable_sort(world.positions.begin(), world.positions.end(),
                   [](const PositionFile& a, const PositionFile& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < world.positions.size(); ++i) {
    world.by_entry.emplace(world.positions[i].entry, i);
  }
  return world;
}

}  // namespace vellumark::world
