#include "posix/front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix/signals.h"
#include "posix/system_clock.h"
#include "posix/system_speaker.h"
#include "posix/terminal_console.h"
#include "posix/transcript_console.h"

namespace vellumark {
namespace {

// Real dates and times, but no waiting: a transcript is not watched live.
class NoWaitClock : public SystemClock {
 public:
  void Sleep(std::chrono::microseconds) override {}
};

// A closed standard descriptor would be handed to the next file the program
// opens (its signal pipe, the world folder), which would then serve as its
// input or output. Each is taken by the null device first; standard output
// gets it for reading only, so writing fails as to a closed output does.
void ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

FrontEnd OpenFrontEnd() {
  ReserveStandardDescriptors();
  InstallSignalHandling();
  FrontEnd f;
  if (isatty(STDOUT_FILENO)) {
    f.console = std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO);
    f.clock = std::make_unique<SystemClock>();
    f.speaker = MakeSystemSpeaker(*f.clock);
  } else {
    f.console = std::make_unique<TranscriptConsole>(STDOUT_FILENO, STDIN_FILENO);
    f.clock = std::make_unique<NoWaitClock>();
    f.speaker = std::make_unique<SilentSpeaker>(*f.clock);
  }
  return f;
}

}  // namespace vellumark
