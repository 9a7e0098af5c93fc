/*
 * Writes a two-room world into a real folder and inspects what a run has left there, by counting
 * items and listing leftover temporary files.
 */
#include "support/fault_world.h"

#include <fstream>

#include "support/child_process.h"
#include "support/harness.h"

namespace vellumark::testing {

void WriteCrLf(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  // Binary mode keeps CR LF as two bytes where text mode would translate the line end.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << "\r\n";
}

std::vector<std::string> PositionLines(const std::string& line1, const std::string& north,
                                       const std::string& south, const std::string& items,
                                       const std::string& description) {
  return {line1, description, "", "", "", north, south, "", "", "", "", items};
}

void MakeSmallWorld(const std::filesystem::path& folder) {
  WriteCrLf(folder / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  WriteCrLf(folder / "Start.wpd", PositionLines("Start", "North", "", "LAMP", "At the start."));
  WriteCrLf(folder / "North.wpd", PositionLines("North", "", "Start", "", "A cold wind."));
}

int ItemCount(const std::filesystem::path& folder, const std::string& item) {
  // Leaves the counting to the overload that takes file contents by name.
  return ItemCount(Snapshot(folder), item);
}

std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Searching backwards from 0 can match only at the start, so this tests for a prefix.
    if (name.rfind(".vm-tmp-", 0) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace vellumark::testing
