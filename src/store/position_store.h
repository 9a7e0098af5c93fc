// The position store: finds the file a name means by the 8.3 matching rules
// (letters without regard to case, trailing blanks of the name part ignored,
// 8 significant characters of the name part and 3 of the extension) and reads
// and rewrites files safely inside the world folder.
//
// Lookups go through an index of the folder's names, so their cost does not
// grow with the number of files. Where the disk watches its folder, the index
// follows the changes the watch reports and is listed anew only when events
// were lost; elsewhere it is rebuilt whenever the folder's generation changes,
// and a miss lists again while the folder may hide a change.
// Contents are never cached. When several files match one name, the exact
// spelling wins, then a name that is itself 8.3 (name part at most 8
// characters, extension at most 3), then the first name in byte order. A new file gets the name
// as typed, its name part cut to 8 characters without trailing blanks and its
// extension cut to 3.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk.h"
#include "store/name_index.h"

namespace vellumark {

class PositionStore {
 public:
  explicit PositionStore(Disk& disk);

  // The match key of a file name ("NAME.EXT" in capitals, 8.3 significant),
  // or nullopt for a name that finds no file (empty name part).
  static std::optional<std::string> MatchKey(std::string_view file_name);
  // Whether MatchKey(file_name) has a value, without making the key.
  static bool HasMatchKey(std::string_view file_name);

  // The folder entry that `file_name` matches, if any.
  std::optional<std::string> Resolve(std::string_view file_name);
  // Opens the matched entry; nullptr when there is none or it cannot be read.
  std::unique_ptr<ByteSource> OpenRead(std::string_view file_name);
  // Rewrites the matched entry safely, or creates the name's 8.3 form. False
  // on any failure (the old file then stays as it was).
  bool Replace(std::string_view file_name, std::string_view content);
  // Appends to the matched entry, or creates it. False on any failure.
  bool Append(std::string_view file_name, std::string_view content);
  // Creates the name's 8.3 form only when no entry matches the name; one
  // that matches keeps every byte.
  Created Create(std::string_view file_name, std::string_view content);

  // The run has made its last move: the disk's watch is taken down, so that
  // the kernel frees it while the last files are written instead of when
  // the run ends. What the watch saw until now is kept; later changes show
  // in the folder's generation, as on a disk without a watch.
  void StopWatching();

 private:
  // Brings the index up to date with the folder (`force`: without a watch,
  // list it anyway).
  void Refresh(bool force);
  void List();
  // The entry for `key`: the exact spelling `file_name` when it is there,
  // otherwise the first 8.3 name among the matches in byte order, otherwise
  // the first of them.
  std::optional<std::string> Lookup(const std::string& key, std::string_view file_name) const;
  // Writes through `write` (the disk's Replace or Append) to the entry that
  // `file_name` matches, or to its new 8.3 name, and keeps the index current.
  bool WriteEntry(std::string_view file_name, std::string_view content,
                  bool (Disk::*write)(const std::string&, std::string_view));
  std::string NewEntryName(std::string_view file_name) const;
  // Without a watch: the folder's generation after the game's own write
  // (`synced`: the index was current just before it).
  void AfterOwnWrite(bool synced);

  Disk& disk_;
  NameIndex index_{&MatchKey};
  std::uint64_t generation_ = 0;
  bool indexed_ = false;
  // The last listing was made while the folder was settled, or the folder
  // is watched, so a miss can be trusted without listing again.
  bool complete_ = false;
  // The disk watches the folder: its changes come from Changes().
  bool watched_ = false;
  // The last name opened through the index was its own entry's spelling, so
  // the next is tried by its own name before the index is asked.
  bool exact_first_ = true;
};

}  // namespace vellumark
