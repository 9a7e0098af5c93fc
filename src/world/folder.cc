#include "world/folder.h"

#include <algorithm>
#include <stdexcept>

#include "host/memory_disk.h"
#include "host/run_end.h"
#include "store/position_store.h"
#include "text/cp437.h"
#include "text/text_file.h"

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

std::string_view FrozenDisk::Keep(std::string_view bytes) {
  // Most files are a few hundred bytes; one too big to share a block gets
  // one of its own, so no block is left mostly empty.
  constexpr std::size_t kBlock = std::size_t{16} << 10;
  // Empty, but still pointing somewhere: a reader may copy zero bytes from it.
  if (bytes.empty()) return std::string_view("", 0);
  char* at;
  if (bytes.size() > kBlock / 4) {
    at = blocks_.emplace_back(new char[bytes.size()]).get();
  } else {
    if (bytes.size() > free_size_) {
      free_ = blocks_.emplace_back(new char[kBlock]).get();
      free_size_ = kBlock;
    }
    at = free_;
    free_ += bytes.size();
    free_size_ -= bytes.size();
  }
  std::copy(bytes.begin(), bytes.end(), at);
  return std::string_view(at, bytes.size());
}

FrozenDisk::Kept FrozenDisk::Put(const std::string& name, std::string_view content) {
  if (content.size() > UINT32_MAX) throw std::length_error("a file too big to keep");
  const std::string_view kept = Keep(content);
  const auto [id, added] = names_.Intern(name);
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    name_bytes_[byte / 64] |= std::uint64_t{1} << (byte % 64);
  }
  if (added) {
    entries_.push_back({kept.data(), static_cast<std::uint32_t>(kept.size()), kNoPosition});
  } else {
    entries_[id] = {kept.data(), static_cast<std::uint32_t>(kept.size()), kNoPosition};
  }
  return {id, kept};
}

void FrozenDisk::ListInto(EntrySink& sink) {
  for (std::uint32_t id = 0; id < names_.size(); ++id) sink.Take(names_.Text(id));
}

std::vector<std::string> FrozenDisk::List() {
  std::vector<std::string> names;
  names.reserve(names_.size());
  for (std::uint32_t id = 0; id < names_.size(); ++id) names.emplace_back(names_.Text(id));
  return names;
}

bool FrozenDisk::BytesKnown(std::string_view name) const {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((name_bytes_[byte / 64] >> (byte % 64) & 1) == 0) return false;
  }
  return true;
}

std::optional<std::uint32_t> FrozenDisk::IdOf(std::string_view name) const {
  for (const std::uint32_t opened : opened_) {
    if (opened != kNone && names_.Text(opened) == name) return opened;
  }
  if (!BytesKnown(name)) return std::nullopt;
  return names_.Find(name);
}

void FrozenDisk::AtHand(std::uint32_t id) {
  if (opened_[0] == id) return;
  std::copy_backward(opened_.begin(), opened_.end() - 1, opened_.end());
  opened_[0] = id;
}

std::optional<std::size_t> FrozenDisk::PositionOf(const std::string& name) const {
  const auto id = IdOf(name);
  if (!id || entries_[*id].position == kNoPosition) return std::nullopt;
  return entries_[*id].position;
}

void FrozenDisk::Reserve(std::size_t entries, std::size_t name_bytes) {
  names_.Reserve(entries, name_bytes);
  entries_.reserve(entries);
}

std::unique_ptr<ByteSource> FrozenDisk::OpenRead(const std::string& name) {
  const auto id = IdOf(name);
  if (!id) return nullptr;
  AtHand(*id);
  return std::make_unique<MemorySource>(entries_[*id].text());
}

std::optional<std::string_view> FrozenDisk::Text(const std::string& name) const {
  if (!BytesKnown(name)) return std::nullopt;
  const auto id = names_.Find(name);
  if (!id) return std::nullopt;
  return entries_[*id].text();
}

namespace {

// Well-formed UTF-8 (shortest forms only, no surrogates) without a C0 or C1
// control or DEL: a terminal shows every character of it as a character.
bool CleanUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80           ? 1
                               : (c >> 5) == 0x6  ? 2
                               : (c >> 4) == 0xe  ? 3
                               : (c >> 3) == 0x1e ? 4
                                                  : 0;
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
  MemorySource source(text);
  TextReader reader(source);
  std::array<Str<100>, 12> lines;
  for (Str<100>& line : lines) reader.ReadLine(line);
  // Each line is the start of its line of the file, so its bytes stand in the
  // text at or after the end of the line before.
  constexpr std::size_t kMostAt = UINT16_MAX;
  std::size_t from = 0;
  bool found = true;
  for (std::size_t i = 0; i < 12 && found; ++i) {
    const std::size_t at = text.find(lines[i].view(), from);
    found = at != std::string_view::npos && at <= kMostAt;
    line_at_[i] = static_cast<std::uint16_t>(found ? at : 0);
    line_size_[i] = static_cast<std::uint16_t>(lines[i].size());
    from = at + lines[i].size();
  }
  if (found) return;
  // Twelve lines of at most 100 characters, each at most 4 bytes.
  own_ = std::make_unique<std::string>();
  for (std::size_t i = 0; i < 12; ++i) {
    line_at_[i] = static_cast<std::uint16_t>(own_->size());
    *own_ += lines[i].view();
  }
}

std::string PositionFile::Name() const {
  const std::size_t dot = entry.rfind('.');
  return dot == std::string::npos ? entry : entry.substr(0, dot);
}

std::string PositionFile::Key() const { return PositionStore::MatchKey(entry).value_or(entry); }

const PositionFile* World::Find(const std::string& entry) const {
  const auto index = frozen->PositionOf(entry);
  return index ? &positions[*index] : nullptr;
}

MemoryDisk World::ScratchCopy() const {
  MemoryDisk disk;
  for (const std::string& name : frozen->List()) disk.Put(name, std::string(*frozen->Text(name)));
  return disk;
}

World ReadWorld(Disk& disk) {
  World world;
  world.frozen = std::make_shared<FrozenDisk>();
  std::vector<std::string> entries = disk.List();
  std::sort(entries.begin(), entries.end());
  std::size_t name_bytes = 0;
  for (const std::string& entry : entries) name_bytes += entry.size();
  world.frozen->Reserve(entries.size(), name_bytes);
  world.positions.reserve(entries.size());
  const auto config_key = PositionStore::MatchKey(kConfigName);
  const auto log_key = PositionStore::MatchKey(kLogName);
  // The entries come in byte order, which is mostly the order of their keys.
  bool by_key = true;
  std::string last_key;
  std::vector<std::uint32_t> name_ids;  // of the positions, by index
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
    const auto [id, text] = world.frozen->Put(entry, *bytes);
    if (key == config_key) {
      // Several spellings: the one the game opens is the one the store picks.
      if (!world.config || entry == kConfigName) {
        world.config = std::string(text);
        world.config_entry = entry;
      }
      continue;
    }
    if (key == log_key && (world.log_entry.empty() || entry == kLogName)) world.log_entry = entry;
    if (!position) continue;
    if (*key < last_key) by_key = false;
    last_key = *key;
    PositionFile file;
    file.entry = entry;
    file.text = text;
    file.LoadLines();
    world.positions.push_back(std::move(file));
    name_ids.push_back(id);
  }
  if (!by_key) {
    std::vector<std::pair<std::string, std::size_t>> keyed;
    keyed.reserve(world.positions.size());
    for (std::size_t i = 0; i < world.positions.size(); ++i) {
      keyed.emplace_back(world.positions[i].Key(), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PositionFile> sorted;
    std::vector<std::uint32_t> sorted_ids;
    sorted.reserve(world.positions.size());
    sorted_ids.reserve(world.positions.size());
    for (const auto& [key, i] : keyed) {
      sorted.push_back(std::move(world.positions[i]));
      sorted_ids.push_back(name_ids[i]);
    }
    world.positions = std::move(sorted);
    name_ids = std::move(sorted_ids);
  }
  for (std::size_t i = 0; i < world.positions.size(); ++i) {
    world.frozen->SetPosition(name_ids[i], i);
  }
  world.name_ids = std::move(name_ids);
  return world;
}

}  // namespace vellumark::world
