#include "files/example_world.h"

#include <string>

#include "console/run_end.h"
#include "console/text_file.h"
#include "files/config.h"
#include "files/example_world_data.h"

namespace vellumark {
namespace {

std::string Items(const Game& g, const ExampleRoom& room) {
  switch (room.items_kind) {
    case ExampleRoom::kTrapdoorAndLoseObject:
      return "TRAPDOOR " + g.LoseOBJ.str();
    case ExampleRoom::kWinObject:
      return g.WinOBJ.str();
    case ExampleRoom::kFixed:
      break;
  }
  return room.items;
}

std::string PositionText(const Game& g, const ExampleRoom& room) {
  TextWriter w;
  w.Line(room.line1);
  for (const char* line : room.description) w.Line(line);
  for (const char* exit : room.exits) w.Line(exit);
  w.Line(Items(g, room));
  return w.text();
}

std::string ShownAs(const ExampleRoom& room) {
  if (room.shown_as != nullptr) return room.shown_as;
  std::string name = room.file;
  return name.substr(0, name.size() - 4);
}

}  // namespace

bool HoldsPositionFiles(PositionStore& store) {
  const auto config = PositionStore::MatchKey("VelCFG.wpd");
  const auto log = PositionStore::MatchKey("VelLOG.wpd");
  for (const std::string& entry : store.disk().List()) {
    const auto key = PositionStore::MatchKey(entry);
    if (key && key->ends_with(".WPD") && key != config && key != log) return true;
  }
  return false;
}

bool MakeDummy(Game& g) {
  if (g.FirstRun) {
    g.WinOBJ = "ANGELFEATHER";
    g.LoseOBJ = "BROOMSTICK";
  }
  // Asked first: the configuration and the log are no position files.
  const bool world_here = HoldsPositionFiles(g.store);
  if (g.store.Create("VelCFG.wpd", FirstConfigText(g)) == Created::kFailed) {
    throw RuntimeError{101, "MakeDummy"};
  }
  // The log is created as "Vellog.wpd"; by the matching rules that is the
  // same file as "VelLOG.wpd", so a log of any spelling is kept.
  if (g.store.Create("Vellog.wpd", TextWriter().Line("New Start").text()) == Created::kFailed) {
    throw RuntimeError{101, "MakeDummy"};
  }
  // A world someone wrote is never mixed with the example.
  if (world_here) return false;
  for (const ExampleRoom& room : ExampleWorld()) {
    Trace(g, "MakeDummy");
    g.FileName = room.file;
    if (g.store.Create(room.file, PositionText(g, room)) == Created::kFailed) {
      WriteLn(g, "Error in Opening File " + ShownAs(room));
      throw RunEnd{4};
    }
  }
  return true;
}

}  // namespace vellumark
