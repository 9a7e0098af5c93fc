/*
 * Sorts file names by two rules: the game's, which goes by the match key, and the plain ending of
 * the name.
 */
#include "files/world_files.h"

#include <optional>
#include <string>

#include "store/position_store.h"

namespace vellumark {

bool IsPositionEntry(std::string_view entry) {
  static const std::optional<std::string> config = PositionStore::MatchKey(kConfigName);
  static const std::optional<std::string> log = PositionStore::MatchKey(kLogName);
  const auto key = PositionStore::MatchKey(entry);
  if (!key || !key->ends_with(".WPD")) return false;
  return key != config && key != log;
}

bool NamedAsWorldFile(std::string_view name) {
  constexpr std::string_view kType = ".wpd";
  // Without this check the subtraction below would wrap for a name shorter than four characters.
  if (name.size() < kType.size()) return false;
  const std::string_view end = name.substr(name.size() - kType.size());
  for (std::size_t i = 0; i < kType.size(); ++i) {
    const char c = end[i];
    // Only A to Z are folded: 'W' is 87, and 87 + 32 gives 'w'.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != kType[i]) return false;
  }
  return true;
}

}  // namespace vellumark
