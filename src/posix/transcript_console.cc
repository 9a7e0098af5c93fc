#include "posix/transcript_console.h"

#include <unistd.h>

#include "console/cp437.h"
#include "posix/fd_write.h"
#include "console/run_end.h"
#include "console/screen.h"

namespace vellumark {

TranscriptConsole::TranscriptConsole(int out_fd, int in_fd)
    : out_fd_(out_fd), input_(in_fd), terminal_echoes_(isatty(in_fd) == 1) {}

TranscriptConsole::~TranscriptConsole() {
  if (failed_) return;
  if (line_has_text_) pending_ += '\n';
  TryWriteToFd(out_fd_, pending_);
}

void TranscriptConsole::EndLine() {
  if (!line_has_text_) return;
  pending_ += '\n';
  line_has_text_ = false;
}

void TranscriptConsole::ClrScr() { EndLine(); }

void TranscriptConsole::GotoXY(int column, int row) {
  if (column < 1 || column > ScreenModel::kColumns || row < 1 || row > ScreenModel::kRows) return;
  EndLine();
}

void TranscriptConsole::Write(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\n':
        pending_ += '\n';
        line_has_text_ = false;
        break;
      case '\r':
      case '\b':
      case '\a':
        break;
      default:
        AppendUtf8(pending_, Cp437ToUnicode(static_cast<unsigned char>(c)));
        line_has_text_ = true;
    }
  }
  // Every write goes out at once: an output nobody reads any more is then
  // noticed at the write that fails, before the game goes on to change a
  // file (taking an item rewrites its location right after a line is shown).
  Flush();
}

void TranscriptConsole::Flush() {
  if (pending_.empty()) return;
  std::string bytes;
  bytes.swap(pending_);
  try {
    WriteToFd(out_fd_, bytes);
  } catch (const RuntimeError&) {
    failed_ = true;
    throw;
  }
}

std::string TranscriptConsole::ReadLine() {
  Flush();
  std::optional<std::string> line = input_.Next();
  if (!line) throw InputStopped{0};
  if (line->size() > kMaxLine) line->resize(kMaxLine);
  if (terminal_echoes_) {
    // The terminal showed the line as it was typed, and its Enter ended it.
    line_has_text_ = false;
  } else {
    Write(*line);
    Write("\r\n");
  }
  return *line;
}

char TranscriptConsole::ReadKey() {
  Flush();
  const std::optional<std::string> line = input_.Next();
  if (!line) throw InputStopped{0};
  return line->empty() ? '\r' : (*line)[0];
}

void TranscriptConsole::ReportFailure(std::string_view text) {
  std::string line(text);
  line += '\n';
  TryWriteToFd(STDERR_FILENO, line);
}

}  // namespace vellumark
