// The program runner of a page.
#pragma once

#include <string_view>

#include "host/program_runner.h"

namespace vellumark::web {

// A page starts no programs: the one the game runs at its end is not there.
class NoPrograms : public ProgramRunner {
 public:
  int Run(std::string_view, std::string_view) override { return 0; }
};

}  // namespace vellumark::web
