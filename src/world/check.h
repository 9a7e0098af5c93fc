// Checking a world as a compiler checks a program: findings a line, each with
// the file and line that cause it, in words a builder understands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "world/folder.h"

namespace vellumark::world {

enum class Severity { kError, kWarning, kNote };

struct Finding {
  std::string file;  // the folder entry
  int line;
  Severity severity;
  std::string text;  // UTF-8
};

// Every finding about `world`, in the order of the files and their lines.
std::vector<Finding> CheckWorld(const World& world);

// "FILE:LINE: error: text", FILE inside `folder` ("." or empty: the file alone).
std::string FormatFinding(const Finding& finding, std::string_view folder);
// "32 positions: 3 errors, 1 warning, 0 notes".
std::string Summary(const std::vector<Finding>& findings, std::size_t positions);
bool HasError(const std::vector<Finding>& findings);

}  // namespace vellumark::world
