/*
 * Running a program here does nothing and returns at once.
 */
#include "console/program_runner.h"

namespace vellumark {

void PathProgramRunner::Run(std::string_view, std::string_view) {}

}  // namespace vellumark
