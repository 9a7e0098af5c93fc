#include "posix/front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "posix/history_file.h"
#include "posix/signals.h"
#include "posix/system_clock.h"
#include "posix/system_speaker.h"
#include "posix/terminal_capabilities.h"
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

// The screen is drawn only on a terminal that can place the cursor; a dumb
// one gets the plain transcript, as a pipe does.
bool DrawableTerminal() {
  if (!isatty(STDOUT_FILENO)) return false;
  return TerminalCanAddressCursor(
      std::getenv("TERM"),
      TerminfoFolders(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")));
}

// NO_COLOR set to anything but the empty text turns colour codes off.
bool ColoursWanted() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color == nullptr || *no_color == '\0';
}

}  // namespace

FrontEnd OpenFrontEnd() {
  ReserveStandardDescriptors();
  InstallSignalHandling();
  FrontEnd f;
  if (DrawableTerminal()) {
    auto terminal = std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO, ColoursWanted());
    f.release_terminal = [console = terminal.get()] { console->ReleaseTerminal(); };
    // Only the game's own line editor has a history to keep.
    if (auto folder = HistoryFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"))) {
      terminal->UseHistory(std::make_unique<HistoryFile>(*folder));
    }
    f.console = std::move(terminal);
    f.clock = std::make_unique<SystemClock>();
    f.speaker = MakeSystemSpeaker();
  } else {
    f.console = std::make_unique<TranscriptConsole>(STDOUT_FILENO, STDIN_FILENO);
    f.clock = std::make_unique<NoWaitClock>();
    f.speaker = std::make_unique<SilentSpeaker>(*f.clock);
  }
  return f;
}

}  // namespace vellumark
