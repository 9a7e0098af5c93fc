/*
 * Feeds a probed game its input: queued lines first, then whatever when_exhausted answers, and an
 * InputStopped exception once neither has anything.
 */
#include "world/probe_console.h"

#include "host/run_end.h"

namespace vellumark::world {

std::string ProbeConsole::Next() {
  if (!input_.empty()) {
    std::string line = std::move(input_.front());
    input_.pop_front();
    return line;
  }
  std::optional<std::string> answer;
  if (when_exhausted) answer = when_exhausted();
  if (!answer) throw InputStopped{0};
  return std::move(*answer);
}

std::string ProbeConsole::ReadLine() {
  std::string line = Next();
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  return line;
}

char ProbeConsole::ReadKey() {
  // Key reads use up a whole line; an empty one counts as CR.
  const std::string line = Next();
  return line.empty() ? '\r' : line[0];
}

}  // namespace vellumark::world
