/*
 * Answers the command-line questions that need no game, and prepares the arguments for one that
 * does. InformationRequest returns a text to print, or nullopt when play should go on;
 * SplitAtBlanks then gives the switch reader its words. Nothing here prints or keeps state.
 */
#include "play/information.h"

#include <algorithm>

#ifndef VELLUMARK_VERSION
// Used when the build defines no version; a definition must be a quoted string, as VersionNumber
// returns it as text.
#define VELLUMARK_VERSION "unknown"
#endif

namespace vellumark {
namespace {

constexpr const char* kHelp =
    "Usage: vellumark [/?] [/DEBUG] [/Pname] [--no-sound]\n"
    "\n"
    "Vellumark plays and builds text adventures in a terminal. The world is the\n"
    "folder it is started in: one .wpd text file per location, which any text\n"
    "editor can change. Started for the first time in an empty folder, it\n"
    "writes a small example world there and stops; start it again to play.\n"
    "Type H in the game for its commands, Q to quit.\n"
    "\n"
    "  /?         show the usage box and end (only as the first argument)\n"
    "  /DEBUG     show trace lines while playing\n"
    "  /Pname     start at position name (at most 8 characters), e.g. /PHEAVEN7\n"
    "  --no-sound play no tunes, so nothing waits for them\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Switches may be typed in any mixture of capitals and small letters.\n"
    "Without a terminal, Vellumark reads one command per input line and writes a\n"
    "plain transcript. vellumark-world checks a world, draws its map and plays\n"
    "walkthroughs.\n"
    "\n"
    "More: man vellumark, man vellumark-world, /usr/share/doc/vellumark/\n";

}  // namespace

std::string VersionNumber() { return VELLUMARK_VERSION; }

std::string VersionText() { return "vellumark " + VersionNumber() + "\n"; }

std::optional<std::string> InformationRequest(const std::vector<std::string>& args) {
  // Tested first, so --help wins over --version in any order. Only a whole argument matches:
  // "-help" starts a game.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) return kHelp;
  if (std::find(args.begin(), args.end(), "--version") != args.end()) return VersionText();
  return std::nullopt;
}

std::vector<std::string> SplitAtBlanks(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    std::size_t at = 0;
    while (at < arg.size()) {
      // With no blank left, find gives npos, and min turns that into the end of the argument.
      const std::size_t blank = std::min(arg.find(' ', at), arg.size());
      // For "a  b", blank is 1, 2, then 4: "a" is stored, the empty piece at 2 is dropped, "b" is
      // stored, and at becomes 5, which ends the loop. Tabs do not split.
      if (blank > at) words.push_back(arg.substr(at, blank - at));
      at = blank + 1;
    }
  }
  return words;
}

}  // namespace vellumark
