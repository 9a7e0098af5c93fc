// What the program tells about itself without starting a game: --help and
// --version read and write no file, so they are safe in any folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

// Turns the tunes off, with their waits; anywhere on the command line.
inline constexpr std::string_view kNoSoundSwitch = "--no-sound";

// The version of this build, e.g. "8.6.0".
std::string VersionNumber();
// What --version prints: "vellumark ", the version and a line end.
std::string VersionText();

// The text of --help (anywhere on the command line) or --version; nullopt
// for a command line that starts a game.
std::optional<std::string> InformationRequest(const std::vector<std::string>& args);

// The command line as the game sees it: every argument split at its blanks,
// so "/P heaven" typed as one argument is /P and heaven.
std::vector<std::string> SplitAtBlanks(const std::vector<std::string>& args);

}  // namespace vellumark
