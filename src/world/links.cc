/*
 * Collects the links of one position in a fixed order: the filled exits first, then READ, the
 * keyword, the diagonals, LOOK and BACK. Exits carry their target as written, while line-1 targets
 * come from the probe's extractors. One helper then attaches the folder entry that the target
 * loads, if there is one.
 */
#include "world/links.h"

#include "location/markers.h"

namespace vellumark::world {

std::vector<Link> LinksOf(const PositionFile& file, GameProbe& probe) {
  std::vector<Link> links;
  auto add = [&](LinkKind kind, std::string label, int line, std::string target, bool marked) {
    // The line-1 links without their markers often share one target.
    std::optional<std::string> entry = !links.empty() && links.back().target == target
                                           ? links.back().entry
                                           : probe.EntryOf(target);
    // The entry is worked out in a statement of its own, since target is moved away here.
    links.push_back({kind, std::move(label), line, std::move(target), marked, std::move(entry)});
  };
  for (int i = 0; i < 6; ++i) {
    const std::string_view exit = file.Line(6 + i);
    if (!exit.empty())
      add(LinkKind::kExit, std::string(kExitWords[i]), 6 + i, std::string(exit), true);
  }
  const std::string_view line1 = file.Line(1);
  const bool starred = Contains(line1, "*");
  if (Contains(UpperCase(line1), markers::kRead)) {
    add(LinkKind::kRead, "READ", 1, probe.ReadTarget(line1), starred);
  }
  if (Contains(line1, "&")) {
    add(LinkKind::kKeyword, probe.Keyword(line1), 1, probe.ReadTarget(line1), starred);
  }
  for (const Diagonal& d : kDiagonals) {
    if (Contains(line1, d.marker)) {
      add(LinkKind::kDiagonal, std::string(d.word), 1, probe.ReadTarget(line1), starred);
    }
  }
  add(LinkKind::kLook, "LOOK", 1, probe.LookTarget(line1), Contains(line1, "?"));
  add(LinkKind::kBack, "BACK", 1, probe.BackTarget(line1), Contains(line1, "@"));
  return links;
}

}  // namespace vellumark::world
