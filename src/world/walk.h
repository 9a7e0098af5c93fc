// Walkthroughs: a game played from a script against a scratch copy of a
// world, with the texts that must appear and the way the run must end.
//
//   ! /PHEAVEN7        the run's command line (first line only)
//   > take lamp        one input line; a bare ">" is an empty one (a key)
//   ? You are holding  a text shown since the previous input
//   = win              how the run ends: win, lose or quit
//   # a comment        (a line whose first non-blank character is "#")
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/folder.h"

namespace vellumark::world {

struct Walkthrough {
  enum class End { kAny, kWin, kLose, kQuit };
  struct Step {
    bool input;        // an input line, or a text expected
    std::string text;  // an input as typed; a text expected as shown, in UTF-8
    int line;          // in the walkthrough file
  };
  std::vector<std::string> args;
  std::vector<Step> steps;
  End end = End::kAny;
  int end_line = 0;
};

// The walkthrough in `text` (UTF-8), or nullopt with `error` set to
// "LINE: what is wrong".
std::optional<Walkthrough> ParseWalkthrough(std::string_view text, std::string& error);

struct WalkResult {
  bool holds = false;
  std::string report;  // UTF-8, one or more lines
};

// Plays `walk` through the game's own code on a copy of `world`; `name` is
// the walkthrough's file name for the report.
WalkResult RunWalkthrough(const World& world, const Walkthrough& walk, std::string_view name);

}  // namespace vellumark::world
