// The ways on from one position that its file spells out: the six exits and
// the line-1 links (READ, keyword, diagonal, LOOK, BACK), with the targets as
// the game's own extractors form them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "location/markers.h"
#include "world/folder.h"
#include "world/probe.h"

namespace vellumark::world {

enum class LinkKind { kExit, kRead, kKeyword, kDiagonal, kLook, kBack };

struct Link {
  LinkKind kind;
  std::string label;   // "N" .. "D", "READ", the keyword, "NW" .., "LOOK", "BACK"
  int line;            // the file line that makes it
  std::string target;  // the position name as play forms it
  // The target is written in the file: an exit, or a line-1 link whose marker
  // is there (without it the game takes the first 8 characters of line 1).
  bool marked;
  std::optional<std::string> entry;  // the folder entry the target loads
};

// The diagonal markers, each with the blank that must follow it.
struct Diagonal {
  std::string_view word;    // "NW"
  std::string_view marker;  // "{NW} "
};
inline constexpr Diagonal kDiagonals[] = {
    {"NW", markers::kNW}, {"NE", markers::kNE}, {"SW", markers::kSW}, {"SE", markers::kSE}};

inline constexpr std::string_view kExitWords[] = {"N", "S", "E", "W", "U", "D"};
inline constexpr std::string_view kExitNames[] = {"North", "South", "East", "West", "Up", "Down"};

// Every link of `file`. LOOK and BACK are always there (they lead somewhere
// even without their marker); READ, the keyword and the diagonals only where
// line 1 offers them.
std::vector<Link> LinksOf(const PositionFile& file, GameProbe& probe);

}  // namespace vellumark::world
