// Small worlds for the world tools' tests, held in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "files/example_world.h"
#include "host/disk.h"
#include "host/memory_disk.h"
#include "world/probe.h"

namespace vellumark::world::testing {

using Files = std::map<std::string, std::string>;

// A position file: line 1, the six exits, line 12, each line ended by CR LF.
inline std::string RoomText(const std::string& line1, const std::vector<std::string>& exits = {},
                            const std::string& items = "") {
  std::vector<std::string> lines(12);
  lines[0] = line1;
  lines[1] = "A room of the fixture world.";
  for (std::size_t i = 0; i < exits.size() && i < 6; ++i) lines[5 + i] = exits[i];
  lines[11] = items;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string ConfigText(const std::string& position = "Start",
                              const std::string& win = "CROWN", const std::string& lose = "SKULL") {
  return "1\r\n" + position + "\r\n0\r\n" + win + "\r\n" + lose + "\r\n";
}

// A world with nothing to find: Start, a hall holding the two objects, the
// FINISH location behind it, and an attic above Start.
inline Files CleanWorld() {
  return {
      {"Start.wpd", RoomText("Start", {"Hall", "", "", "", "Attic", ""})},
      {"Hall.wpd", RoomText("Hall", {"Goal", "Start"}, "CROWN SKULL LAMP")},
      {"Goal.wpd", RoomText("Goal FINISH", {"", "Hall"})},
      {"Attic.wpd", RoomText("Attic", {"", "", "", "", "", "Start"})},
      {"VelCFG.wpd", ConfigText()},
  };
}

// side x side rooms, each linked to its four neighbours and holding a STONE;
// the objects lie in the far corner, the FINISH location next to Start.
inline Files Grid(int side) {
  Files files;
  auto name = [side](int row, int column) -> std::string {
    if (row < 0 || column < 0 || row >= side || column >= side) return {};
    return row == 0 && column == 0 ? "Start" : "R" + std::to_string(row * side + column);
  };
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const std::string here = name(row, column);
      const bool corner = row == side - 1 && column == side - 1;
      const std::string line1 = here + (row == 0 && column == 1 ? " FINISH" : "");
      files[here + ".wpd"] = RoomText(line1,
                                      {name(row - 1, column), name(row + 1, column),
                                       name(row, column + 1), name(row, column - 1)},
                                      corner ? "CROWN SKULL" : "STONE");
    }
  }
  files["VelCFG.wpd"] = ConfigText();
  return files;
}

inline void PutAll(MemoryDisk& disk, const Files& files) {
  for (const auto& [name, content] : files) disk.Put(name, content);
}

// The example world as the game's first run writes it.
inline void WriteExampleWorld(MemoryDisk& disk) {
  GameProbe writer(disk);
  writer.game().FirstRun = true;
  MakeDummy(writer.game());
}

}  // namespace vellumark::world::testing
