#include "posix/transcript_console.h"

#include <unistd.h>

#include <optional>

#include "host/run_end.h"
#include "posix/fd_write.h"
#include "text/characters.h"

namespace vellumark {

TranscriptConsole::TranscriptConsole(int out_fd, int in_fd)
    : out_fd_(out_fd),
      gathers_(isatty(out_fd) != 1),
      input_(in_fd),
      terminal_echoes_(isatty(in_fd) == 1 && isatty(out_fd) == 1) {}

TranscriptConsole::~TranscriptConsole() {
  if (failed_) return;
  text_.EndLine();
  TryWriteToFd(out_fd_, text_.pending());
}

void TranscriptConsole::ClrScr() { text_.ClrScr(); }

void TranscriptConsole::GotoXY(int column, int row) { text_.GotoXY(column, row); }

void TranscriptConsole::Write(std::string_view text) {
  text_.Write(text);
  // Output goes out at a read that has to wait, or at a Flush. The run
  // flushes before it changes any file, waits or runs a program, so an
  // output nobody reads any more is still noticed before the command it
  // echoes changes the world.
  if (text_.pending().size() >= kBufferBytes) Flush();
}

void TranscriptConsole::Flush() {
  if (text_.pending().empty()) return;
  // Once the output has failed (its reader gone), the rest of the run goes
  // unshown: the failure was reported once, and ending the run in order
  // (the carried item put down) must not fail on it again.
  if (failed_) return text_.Clear();
  try {
    WriteToFd(out_fd_, text_.pending());
    text_.Clear();
  } catch (const RuntimeError&) {
    failed_ = true;
    text_.Clear();
    throw;
  }
}

void TranscriptConsole::FlushBeforeRead() {
  if (!gathers_ || !input_.LineAtHand()) Flush();
}

std::string TranscriptConsole::ReadLine() {
  FlushBeforeRead();
  std::optional<std::string> line = input_.Next();
  if (!line) throw InputStopped{0};
  line->resize(FirstCharacters(*line, kMaxLine).size());
  if (terminal_echoes_) {
    // The terminal showed the line as it was typed, and its Enter ended it.
    text_.LineEndedElsewhere();
  } else {
    Write(*line);
    Write("\r\n");
  }
  return *line;
}

char TranscriptConsole::ReadKey() {
  FlushBeforeRead();
  const std::optional<std::string> line = input_.Next();
  if (!line) throw InputStopped{0};
  return line->empty() ? '\r' : (*line)[0];
}

void TranscriptConsole::ReportFailure(std::string_view text) {
  if (!failed_ && !text_.pending().empty()) {
    failed_ = !TryWriteToFd(out_fd_, text_.pending());
    text_.Clear();
  }
  std::string line(text);
  line += '\n';
  TryWriteToFd(STDERR_FILENO, line);
}

}  // namespace vellumark
