// The console of the world tools' probes: commands come from a queue, and
// nothing written is kept, since a probe looks only at where the game goes.
// (A screen model and a log would cost more than the command itself.)
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "host/console.h"

namespace vellumark::world {

class ProbeConsole : public Console {
 public:
  // Queues an input line; a key read takes its first character, or CR.
  void AddInput(std::string line) { input_.push_back(std::move(line)); }
  // Answers reads once the queue is used up; without it, input ends there.
  std::function<std::optional<std::string>()> when_exhausted;
  std::size_t pending_input() const { return input_.size(); }
  void DropInput() { input_.clear(); }

  void ClrScr() override {}
  void GotoXY(int, int) override {}
  void TextColor(int) override {}
  void TextBackground(int) override {}
  void Write(std::string_view) override {}
  void Flush() override {}
  std::string ReadLine() override;
  char ReadKey() override;
  void ReportFailure(std::string_view) override {}

 private:
  std::string Next();
  std::deque<std::string> input_;
};

}  // namespace vellumark::world
