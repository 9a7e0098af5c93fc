/*
 * Chooses the console, clock and speaker by whether standard output is a terminal.
 */
#include "console/front_end.h"

#include <unistd.h>

#include "console/signals.h"
#include "console/system_speaker.h"
#include "console/terminal_console.h"
#include "console/transcript_console.h"

namespace vellumark {
namespace {

// Real dates and times, but no waiting: a transcript is not watched live.
class NoWaitClock : public SystemClock {
 public:
  void Sleep(std::chrono::microseconds) override {}
};

}  // namespace

FrontEnd OpenFrontEnd() {
  InstallSignalHandling();
  FrontEnd f;
  // Input plays no part: piped input with a terminal for output still gets the terminal console.
  if (isatty(STDOUT_FILENO)) {
    f.console = std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO);
    f.clock = std::make_unique<SystemClock>();
    // The speaker is given the clock itself, so the clock must be created first.
    f.speaker = MakeSystemSpeaker(*f.clock);
  } else {
    // The output descriptor comes first here, unlike in TerminalConsole.
    f.console = std::make_unique<TranscriptConsole>(STDOUT_FILENO, STDIN_FILENO);
    f.clock = std::make_unique<NoWaitClock>();
    f.speaker = std::make_unique<SilentSpeaker>(*f.clock);
  }
  return f;
}

}  // namespace vellumark
