// The names of the files a world folder holds: the configuration, the log
// and the start position by name, every other position by its type.
#pragma once

#include <string_view>

namespace vellumark {

inline constexpr std::string_view kConfigName = "VelCFG.wpd";
inline constexpr std::string_view kLogName = "VelLOG.wpd";
// The spelling a first run creates the log with; by the 8.3 rules it is the
// same file as kLogName.
inline constexpr std::string_view kFirstLogName = "Vellog.wpd";
inline constexpr std::string_view kStartName = "Start.wpd";

// True for an entry the game takes as a position file: its 8.3 name is of
// type .WPD and it is neither the configuration nor the log file (in any
// spelling that matches them).
bool IsPositionEntry(std::string_view entry);

// True for a name that ends in ".wpd" in any letter case: the files of a
// world, positions, configuration and log alike, as a published page
// carries them.
bool NamedAsWorldFile(std::string_view name);

}  // namespace vellumark
