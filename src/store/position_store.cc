#include "store/position_store.h"

#include "text/characters.h"

namespace vellumark {
namespace {

struct NameParts {
  std::string_view name;
  std::string_view extension;  // after the last dot; empty without one
  bool dotted = false;
};

NameParts Split(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return {file_name, {}, false};
  return {file_name.substr(0, dot), file_name.substr(dot + 1), true};
}

// The significant part of one field: its first `width` characters, trailing
// blanks dropped.
std::string_view Field(std::string_view text, std::size_t width) {
  text = FirstCharacters(text, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A name the 8.3 rules hold whole: a file manager's copy ("Kitchen (copy).wpd")
// or an editor's backup ("Kitchen.wpd~") matches the same name but is not one.
bool IsShortName(std::string_view file_name) {
  const NameParts parts = Split(file_name);
  return CharacterCount(parts.name) <= 8 && CharacterCount(parts.extension) <= 3;
}

char* CopyUpper(char* out, std::string_view text) {
  for (char c : text) *out++ = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

}  // namespace

PositionStore::PositionStore(Disk& disk) : disk_(disk) {}

std::optional<std::string> PositionStore::MatchKey(std::string_view file_name) {
  const NameParts parts = Split(file_name);
  const std::string_view name = Field(parts.name, 8);
  if (name.empty()) return std::nullopt;
  const std::string_view extension = Field(parts.extension, 3);
  std::string key(name.size() + 1 + extension.size(), '.');
  CopyUpper(CopyUpper(key.data(), name) + 1, extension);
  return key;
}

bool PositionStore::HasMatchKey(std::string_view file_name) {
  // A name part that begins with anything but a blank keeps that character;
  // only one that begins with blanks needs its key worked out.
  const std::string_view name = Split(file_name).name;
  if (!name.empty() && name.front() != ' ') return true;
  return MatchKey(file_name).has_value();
}

void PositionStore::Refresh(bool force) {
  if (indexed_ && watched_) {
    const FolderChanges changes = disk_.Changes();
    if (changes.watched && !changes.overflowed) {
      for (const EntryChange& change : changes.entries) {
        if (const auto key = MatchKey(change.name)) {
          change.present ? index_.Add(*key, change.name) : index_.Remove(*key, change.name);
        }
      }
      return;
    }
    // Events were lost, or the watch has ended: list the folder again.
  } else if (indexed_ && !force && disk_.Generation() == generation_) {
    return;
  }
  List();
}

void PositionStore::List() {
  // What the watch saw so far is in the listing; what it sees from now on is
  // applied to it.
  watched_ = disk_.Changes().watched;
  const std::uint64_t generation = watched_ ? 0 : disk_.Generation();
  // Asked before listing: a change after a settled moment shows in Generation.
  const bool settled = watched_ || disk_.Settled();
  struct IntoIndex : EntrySink {
    explicit IntoIndex(NameIndex& index) : index(index) {}
    void Take(std::string_view name) override { index.Take(name); }
    NameIndex& index;
  } into(index_);
  // A listing cut short leaves the index to be listed again.
  indexed_ = false;
  index_.Begin();
  disk_.ListInto(into);
  index_.End();
  generation_ = generation;
  indexed_ = true;
  complete_ = settled;
}

std::optional<std::string> PositionStore::Lookup(const std::string& key,
                                                 std::string_view file_name) const {
  std::optional<std::string_view> exact, first, first_short;
  std::size_t count = 0;
  index_.ForEach(key, [&](std::string_view entry) {
    ++count;
    if (entry == file_name) exact = entry;
    if (!first || entry < *first) first = entry;
  });
  if (count == 0) return std::nullopt;
  if (exact || count == 1) return std::string(exact ? *exact : *first);
  // Only among several spellings does it matter which are 8.3 names.
  index_.ForEach(key, [&](std::string_view entry) {
    if ((!first_short || entry < *first_short) && IsShortName(entry)) first_short = entry;
  });
  return std::string(first_short ? *first_short : *first);
}

std::optional<std::string> PositionStore::Resolve(std::string_view file_name) {
  if (!IsPlainEntryName(file_name)) return std::nullopt;
  const auto key = MatchKey(file_name);
  if (!key) return std::nullopt;
  Refresh(false);
  auto entry = Lookup(*key, file_name);
  if (!entry && !complete_) {
    Refresh(true);
    entry = Lookup(*key, file_name);
  }
  return entry;
}

std::unique_ptr<ByteSource> PositionStore::OpenRead(std::string_view file_name) {
  if (!IsPlainEntryName(file_name) || !HasMatchKey(file_name)) return nullptr;
  Refresh(false);
  // The exact spelling wins whenever the folder holds it. While the names
  // asked for are spelled as the files are, the file is opened by its name
  // at once: the index of a large folder lies mostly outside the processor's
  // caches, and asking it costs more than the open.
  if (exact_first_) {
    if (auto source = disk_.OpenRead(std::string(file_name))) return source;
  }
  const auto key = MatchKey(file_name);
  if (!key) return nullptr;
  auto entry = Lookup(*key, file_name);
  if (!entry && !complete_) {
    Refresh(true);
    entry = Lookup(*key, file_name);
  }
  if (!entry) return nullptr;
  exact_first_ = *entry == file_name;
  if (auto source = disk_.OpenRead(*entry)) return source;
  // Someone else may have removed or renamed it since the folder was listed
  // (under a watch, its events tell; without one, a new listing does).
  Refresh(true);
  entry = Lookup(*key, file_name);
  return entry ? disk_.OpenRead(*entry) : nullptr;
}

void PositionStore::StopWatching() {
  if (watched_ && indexed_) {
    // Read before the watch's last events: a change after that moment shows
    // as a new generation.
    const std::uint64_t generation = disk_.Generation();
    Refresh(false);
    generation_ = generation;
  }
  watched_ = false;
  disk_.StopWatching();
}

std::string PositionStore::NewEntryName(std::string_view file_name) const {
  const NameParts parts = Split(file_name);
  std::string name(Field(parts.name, 8));
  if (parts.dotted) {
    name += '.';
    name += Field(parts.extension, 3);
  }
  return name;
}

void PositionStore::AfterOwnWrite(bool synced) {
  if (watched_ || !synced) return;
  generation_ = disk_.Generation();
  // The new generation also covers whatever another program changed while
  // the write was in flight: the index may lack a name it made then, so a
  // miss is not trusted until the folder is listed again.
  complete_ = false;
}

bool PositionStore::WriteEntry(std::string_view file_name, std::string_view content,
                               bool (Disk::*write)(const std::string&, std::string_view)) {
  if (!IsPlainEntryName(file_name)) return false;
  const auto key = MatchKey(file_name);
  if (!key) return false;
  const std::string entry = Resolve(file_name).value_or(NewEntryName(file_name));
  const bool synced = !watched_ && generation_ == disk_.Generation();
  if (!(disk_.*write)(entry, content)) return false;
  // The game's own write is taken into the index in place of a new listing
  // (under a watch, its events only confirm it).
  index_.Add(*key, entry);
  AfterOwnWrite(synced);
  return true;
}

bool PositionStore::Replace(std::string_view file_name, std::string_view content) {
  return WriteEntry(file_name, content, &Disk::Replace);
}

bool PositionStore::Append(std::string_view file_name, std::string_view content) {
  return WriteEntry(file_name, content, &Disk::Append);
}

Created PositionStore::Create(std::string_view file_name, std::string_view content) {
  if (!IsPlainEntryName(file_name)) return Created::kFailed;
  const auto key = MatchKey(file_name);
  if (!key) return Created::kFailed;
  if (Resolve(file_name)) return Created::kExisted;
  const std::string entry = NewEntryName(file_name);
  const bool synced = generation_ == disk_.Generation();
  const Created created = disk_.Create(entry, content);
  if (created != Created::kNew) return created;
  index_.Add(*key, entry);
  AfterOwnWrite(synced);
  return created;
}

}  // namespace vellumark
