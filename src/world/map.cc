/*
 * Draws a world as DOT text in two passes. The first writes a node for each position and gathers
 * the links into one map of arrows and one of missing names; the second writes the missing nodes
 * and then the arrows. Gathering first lets links that join the same two places share an arrow.
 * Reachability is computed beforehand with the configured objects and decides which nodes are
 * grey.
 */
#include "world/map.h"

#include <map>
#include <optional>
#include <vector>

#include "files/config.h"
#include "host/memory_disk.h"
#include "location/markers.h"
#include "text/characters.h"
#include "world/links.h"
#include "world/probe.h"
#include "world/reach.h"

namespace vellumark::world {
namespace {

// A DOT string literal.
std::string Dot(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote or backslash gets its backslash here and is then added below like any other
    // character.
    if (c == '"' || c == '\\') out += '\\';
    // A line end becomes a backslash and the letter n, which DOT reads as a line break within a
    // label.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string_view RightTrimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Key under which links are merged. An exit and a line-1 link between the same places stay apart,
// because only the second is dashed; the exit sorts first, as false comes before true.
struct Arrow {
  std::string from;
  std::string to;
  bool line_one;  // a line-1 link (dashed), or an exit
  bool operator<(const Arrow& o) const {
    return std::tie(from, to, line_one) < std::tie(o.from, o.to, o.line_one);
  }
};

// The label of a line-1 link on the map.
std::string LinkLabel(const Link& link) {
  if (link.kind == LinkKind::kKeyword) {
    // The quotes set a keyword apart from the fixed words, so a keyword READ cannot be taken for
    // the READ link.
    return link.label.empty() ? std::string("keyword (empty)") : "\"" + link.label + "\"";
  }
  return link.label;
}

// Lets the game's own reader take in the configuration, from a disk that holds nothing else. With
// no configuration, or when reading it throws anything at all, the result is nullopt and the map
// is still drawn.
std::optional<Objects> ConfiguredObjects(const World& world) {
  if (!world.config) return std::nullopt;
  MemoryDisk config;
  config.Put(world.config_entry, *world.config);
  GameProbe probe(config);
  try {
    GetConfig(probe.game());
  } catch (...) {
    return std::nullopt;
  }
  return Objects{probe.game().WinOBJ.str(), probe.game().LoseOBJ.str()};
}

}  // namespace

std::string MapWorld(const World& world) {
  GameProbe probe(*world.frozen);
  const Reach reach = ReachFromStart(world, ConfiguredObjects(world));

  std::string out = "digraph world {\n";
  out += "  graph [label=" +
         Dot("Dashed: links of line 1. Red: names that find no file. Grey: not reached from "
             "Start.\nFrom everywhere: XYZZY, CURSE and DAMN lead to Hell, PLUGH to Building, "
             "GO HOME to Start, PRAY to HEAVEN or HELL.") +
         ", labelloc=b, fontname=Helvetica, fontsize=10];\n";
  out += "  node [shape=box, style=rounded, fontname=Helvetica];\n";
  out += "  edge [fontname=Helvetica, fontsize=10];\n";

  std::map<Arrow, std::vector<std::string>> arrows;
  std::map<std::string, std::string> missing;  // node id -> label
  for (const PositionFile& file : world.positions) {
    std::vector<std::string> attributes{
        "label=" +
        Dot(DisplayName(file.Name()) +
            (Contains(file.Line(1), markers::kFinish) ? std::string("\nFINISH") : std::string()))};
    if (file.Key() == "START.WPD") attributes.push_back("shape=house, penwidth=2");
    if (Contains(file.Line(1), markers::kFinish)) {
      attributes.push_back("shape=doubleoctagon, color=goldenrod, penwidth=2");
    }
    // Without a start there is nothing to measure reach from, so no node is greyed.
    if (reach.start_found && !reach.Loads(world, file.entry)) {
      attributes.push_back("style=\"rounded,filled\", fillcolor=gray90, fontcolor=gray40");
    }
    out += "  " + Dot(DisplayName(file.entry)) + " [";
    for (std::size_t i = 0; i < attributes.size(); ++i) out += (i ? ", " : "") + attributes[i];
    out += "];\n";

    for (const Link& link : LinksOf(file, probe)) {
      const bool line_one = link.kind != LinkKind::kExit;
      // Without its marker a line-1 link follows line 1's own first 8
      // characters: worth an arrow only where that leads somewhere else.
      if (!link.marked && (!link.entry || *link.entry == file.entry)) continue;
      // Blanks at the end go first, so a target of blanks alone draws nothing and padded spellings
      // of a missing name share a node.
      const std::string_view shown = RightTrimmed(link.target);
      if (shown.empty()) continue;
      std::string to;
      if (link.entry) {
        to = *link.entry;
      } else {
        // The id is in upper case, so Cellar and CELLAR meet in one red node; emplace keeps the
        // label of the spelling that came first.
        to = "missing: " + ShownText(UpperCase(shown));
        missing.emplace(to, ShownText(shown));
      }
      // Labels pile up in the order LinksOf gives, so exits S and W to one place read "S, W".
      arrows[{file.entry, to, line_one}].push_back(line_one ? LinkLabel(link) : link.label);
    }
  }
  for (const auto& [id, label] : missing) {
    out += "  " + Dot(id) + " [label=" + Dot(label) +
           ", color=red, fontcolor=red, style=\"rounded,dashed\"];\n";
  }
  for (const auto& [arrow, labels] : arrows) {
    std::string label;
    for (const std::string& l : labels) label += (label.empty() ? "" : ", ") + l;
    // A missing id is already shown text and goes out unchanged. It must equal the id of the red
    // node above, or Graphviz would add a second, plain node for it.
    out += "  " + Dot(DisplayName(arrow.from)) + " -> " +
           Dot(arrow.to.starts_with("missing: ") ? arrow.to : DisplayName(arrow.to)) +
           " [label=" + Dot(ShownText(label));
    if (arrow.line_one) out += ", style=dashed";
    if (arrow.to.starts_with("missing: ")) out += ", color=red";
    out += "];\n";
  }
  out += "}\n";
  return out;
}

}  // namespace vellumark::world
