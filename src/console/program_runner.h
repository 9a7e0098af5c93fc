// Starting another program, as the game does once at its end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs `program` with `command_line` and waits for it; the outcome is ignored.
  virtual void Run(std::string_view program, std::string_view command_line) = 0;
};

class RecordingProgramRunner : public ProgramRunner {
 public:
  void Run(std::string_view program, std::string_view command_line) override {
    runs.push_back(std::string(program) + " " + std::string(command_line));
  }
  std::vector<std::string> runs;
};

}  // namespace vellumark
