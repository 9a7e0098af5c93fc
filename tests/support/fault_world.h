// A small world on disk for the tests that run the real program: a
// configuration naming Start, Start with a LAMP, North beside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"  // ReadBytes, which the tests of this world use

namespace vellumark::testing {

// Writes each line followed by CR LF.
void WriteCrLf(const std::filesystem::path& file, const std::vector<std::string>& lines);

// VelCFG.wpd (run 1, Start, no pause), Start.wpd (north to North, a LAMP)
// and North.wpd (south to Start, nothing lying there).
void MakeSmallWorld(const std::filesystem::path& folder);

// The twelve lines of a position file.
std::vector<std::string> PositionLines(const std::string& line1, const std::string& north,
                                       const std::string& south, const std::string& items,
                                       const std::string& description = "");

// How often `item` stands as a word in line 12 of the folder's position files.
int ItemCount(const std::filesystem::path& folder, const std::string& item);

// Names of the store's temporary files left in the folder.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder);

}  // namespace vellumark::testing
