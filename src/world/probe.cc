#include "world/probe.h"

#include "host/run_end.h"
#include "location/display.h"
#include "location/room.h"

namespace vellumark::world {
namespace {

// A position text no link can produce: marks a load that found no file.
constexpr std::string_view kNowhere = "\x01nowhere\x01";

}  // namespace

// The game is built from platform_, so the class must declare platform_ before game_: members are
// initialised in the order of their declaration.
GameProbe::GameProbe(Disk& disk)
    : disk_(disk),
      platform_{console_, speaker_, clock_, disk_, runner_, {}},
      game_(std::make_unique<Game>(platform_)) {}

std::string GameProbe::Target(std::string_view line1, void (*extractor)(Game&)) {
  Game& g = game();
  g.Line(1) = line1;
  extractor(g);
  return g.Position.str();
}

std::string GameProbe::ReadTarget(std::string_view line1) { return Target(line1, ReadLinkTarget); }
std::string GameProbe::LookTarget(std::string_view line1) { return Target(line1, LookLinkTarget); }
std::string GameProbe::BackTarget(std::string_view line1) { return Target(line1, BackLinkTarget); }

std::string GameProbe::Keyword(std::string_view line1) {
  Game& g = game();
  g.Line(1) = line1;
  ExtractKeyword(g);
  return g.Keyword.str();
}

std::optional<bool> GameProbe::ColorTagKnown(std::string_view line1) {
  Game& g = game();
  g.DebugOn = false;
  g.Line(1) = line1;
  g.ColorNumber = -1;  // a tag naming no colour leaves it so
  AtColor(g);
  if (!g.ChangeColor) return std::nullopt;
  return g.ColorNumber != -1;
}

std::optional<std::string> GameProbe::Load(std::string_view name) {
  Game& g = game();
  g.DebugOn = false;
  g.Oldposition = kNowhere;
  g.Position = name;
  try {
    GetRoom(g, name);
  } catch (const RunEnd&) {  // an empty name ends a real run
    return std::nullopt;
  }
  // Position still holding the text put into Oldposition means that no file was found for the
  // name.
  if (g.Position == kNowhere) return std::nullopt;
  return disk_.last_opened();
}

std::optional<std::string> GameProbe::EntryOf(std::string_view name) {
  if (!PositionLoads(game(), name)) return std::nullopt;
  return disk_.last_opened();
}

}  // namespace vellumark::world
