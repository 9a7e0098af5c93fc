// Starting a program found on PATH.
#pragma once

#include <string_view>

#include "console/program_runner.h"

namespace vellumark {

// Finds the program through the absolute folders of PATH only: never the
// current folder (it holds world files other people write) and never a
// relative or empty PATH entry.
class PathProgramRunner : public ProgramRunner {
 public:
  void Run(std::string_view program, std::string_view command_line) override;
};

}  // namespace vellumark
