#include "files/example_world.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "files/config_text.h"
#include "files/example_world_data.h"
#include "files/world_files.h"
#include "host/run_end.h"
#include "text/text_file.h"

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

// True when `entry` holds exactly `expected`; reads at most one byte more.
bool Holds(Disk& disk, const std::string& entry, std::string_view expected) {
  const std::unique_ptr<ByteSource> file = disk.OpenRead(entry);
  if (!file) return false;
  std::string bytes(expected.size() + 1, '\0');
  std::size_t got = 0;
  try {
    while (got < bytes.size()) {
      const std::size_t n = file->Read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
  } catch (const RuntimeError&) {
    return false;
  }
  return std::string_view(bytes.data(), got) == expected;
}

}  // namespace

bool HoldsAWorld(Game& g) {
  std::unordered_map<std::string, const ExampleRoom*> example;
  for (const ExampleRoom& room : ExampleWorld())
    example[*PositionStore::MatchKey(room.file)] = &room;
  for (const std::string& entry : g.disk.List()) {
    if (!IsPositionEntry(entry)) continue;
    const auto key = PositionStore::MatchKey(entry);
    // A file of the example that holds the example's bytes was written by a
    // first run that did not finish; any other file is somebody's own.
    const auto room = example.find(*key);
    if (room == example.end() || !Holds(g.disk, entry, PositionText(g, *room->second))) {
      return true;
    }
  }
  return false;
}

bool MakeDummy(Game& g) {
  if (g.FirstRun) {
    g.WinOBJ = "ANGELFEATHER";
    g.LoseOBJ = "BROOMSTICK";
  }
  // Asked first: the log and the configuration are no position files.
  const bool world_here = HoldsAWorld(g);
  // The log is created as kFirstLogName; by the matching rules that is the
  // same file as kLogName, so a log of any spelling is kept.
  if (g.store.Create(kFirstLogName, TextWriter().Line("New Start").text()) == Created::kFailed) {
    throw RuntimeError{101, "MakeDummy"};
  }
  // A world someone wrote is never mixed with the example. A file of the
  // example that is there already (written before, or saved by someone
  // meanwhile) keeps its bytes.
  if (!world_here) {
    for (const ExampleRoom& room : ExampleWorld()) {
      Trace(g, "MakeDummy");
      g.FileName = room.file;
      if (g.store.Create(room.file, PositionText(g, room)) == Created::kFailed) {
        WriteLn(g, "Error in Opening File " + ShownAs(room));
        throw RunEnd{4};
      }
    }
  }
  // Written last: until it is there, the next run is a first run again and
  // writes what this one did not.
  if (g.store.Create(kConfigName, FirstConfigText(g)) == Created::kFailed) {
    throw RuntimeError{101, "MakeDummy"};
  }
  return !world_here;
}

}  // namespace vellumark
