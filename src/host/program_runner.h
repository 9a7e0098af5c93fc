// Starting another program, as the game does once at its end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs `program` with `command_line` and waits for it; its outcome is
  // ignored. The stop signal that came for this process by the time it
  // ended, 0 when none did.
  virtual int Run(std::string_view program, std::string_view command_line) = 0;
};

class RecordingProgramRunner : public ProgramRunner {
 public:
  int Run(std::string_view program, std::string_view command_line) override {
    runs.push_back(std::string(program) + " " + std::string(command_line));
    return 0;
  }
  std::vector<std::string> runs;
};

}  // namespace vellumark
