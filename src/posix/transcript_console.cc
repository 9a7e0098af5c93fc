#include "posix/transcript_console.h"

#include <unistd.h>

#include "console/cp437.h"
#include "posix/fd_write.h"
#include "console/run_end.h"
#include "console/screen.h"

namespace vellumark {
namespace {

constexpr std::size_t kBufferBytes = 8192;

}  // namespace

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
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Printable ASCII is its own UTF-8: a run of it is copied at once.
    std::size_t end = i;
    while (end < text.size() && text[end] >= 32 && text[end] < 127) ++end;
    if (end > i) {
      pending_.append(text.substr(i, end - i));
      line_has_text_ = true;
      i = end;
      if (i == text.size()) break;
    }
    const char c = text[i];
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
  // A turn's output goes out in one write, at the next read or Flush. The
  // run flushes before it changes any file, so an output nobody reads any
  // more is still noticed before the command it echoes changes the world.
  if (pending_.size() >= kBufferBytes) Flush();
}

void TranscriptConsole::Flush() {
  if (pending_.empty()) return;
  try {
    WriteToFd(out_fd_, pending_);
    pending_.clear();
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
