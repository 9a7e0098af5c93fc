/*
 * Answers as a store that holds nothing: lookups come back empty, OpenRead gives a null source,
 * and Replace and Append return false without using the disk given to the constructor, so callers
 * must test each result.
 */
#include "location/store.h"

namespace vellumark {

PositionStore::PositionStore(Disk& disk) : disk_(disk) {}

std::optional<std::string> PositionStore::MatchKey(std::string_view) { return std::nullopt; }
bool PositionStore::Holdable(std::string_view) { return false; }
std::optional<std::string> PositionStore::Resolve(std::string_view) { return std::nullopt; }
std::unique_ptr<ByteSource> PositionStore::OpenRead(std::string_view) { return nullptr; }
bool PositionStore::Replace(std::string_view, std::string_view) { return false; }
bool PositionStore::Append(std::string_view, std::string_view) { return false; }
void PositionStore::Refresh(bool) {}
std::string PositionStore::NewEntryName(std::string_view) const { return {}; }

}  // namespace vellumark
