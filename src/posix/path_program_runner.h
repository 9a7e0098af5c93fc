// Starting a program found on PATH.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "host/program_runner.h"

namespace vellumark {

// Finds the program through the absolute folders of PATH only: never the
// current folder (it holds world files other people write) and never a
// relative or empty PATH entry.
// `before_start` runs just before the program starts: the front end gives
// the terminal back in its normal mode there, so the program never inherits
// the game's raw keyboard. The program runs in a process group of its own:
// after a stop signal of this process the group gets the signal once and
// `grace` to end; then, or once the program has ended, what is left of the
// group is killed. A program stopped for the terminal is killed at once.
class PathProgramRunner : public ProgramRunner {
 public:
  explicit PathProgramRunner(std::function<void()> before_start = {},
                             std::chrono::milliseconds grace = std::chrono::seconds(2))
      : before_start_(std::move(before_start)), grace_(grace) {}
  int Run(std::string_view program, std::string_view command_line) override;

 private:
  void RunAndWait(std::string_view program, std::string_view command_line);

  std::function<void()> before_start_;
  std::chrono::milliseconds grace_;
};

}  // namespace vellumark
