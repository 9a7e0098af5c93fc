#include "posix/terminal_console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/run_end.h"
#include "posix/fd_write.h"
#include "posix/signals.h"
#include "screen/screen_painter.h"
#include "text/characters.h"

namespace vellumark {

TerminalConsole::TerminalConsole(int in_fd, int out_fd, bool colours)
    : in_fd_(in_fd), out_fd_(out_fd) {
  painter_.SetColours(colours);
  painter_.Resize(QuerySize(out_fd_));
  painter_.StartPage();
  termios cooked{};
  if (isatty(in_fd_) && tcgetattr(in_fd_, &cooked) == 0) {
    termios raw = cooked;
    // Keys one by one without echo. ISIG stays, so Ctrl-C and Ctrl-Z still
    // signal; no flow control, so Ctrl-S cannot freeze the game.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw.c_lflag |= ISIG;
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    EnterTerminalMode(in_fd_, cooked, raw);
    raw_ = true;
    keys_ = std::make_unique<KeyDecoder>([this](int timeout_ms) { return ReadByte(timeout_ms); });
  } else {
    lines_ = std::make_unique<LineSource>(in_fd_);
  }
  SetSuspendText(out_fd_, painter_.Leave(screen_));
}

TerminalConsole::~TerminalConsole() { Restore(); }

TerminalSize TerminalConsole::QuerySize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return {size.ws_col, size.ws_row};
  }
  return {};
}

void TerminalConsole::ClrScr() {
  // Every screen the game clears goes into the scrollback as it stood, even
  // one never flushed: on the PC each write showed at once, and the flush is
  // only how this console batches its output. The bytes go out with the
  // next flush, together with the cleared screen.
  if (!restored_) TakeTerminalChanges();
  ClearScreen(!restored_);
}

void TerminalConsole::RedrawIfAsked() {
  bool redraw = false;
  if (TakeResized()) {
    painter_.Resize(QuerySize(out_fd_));
    redraw = true;
  }
  if (TakeResumed()) {
    painter_.StartPage();
    redraw = true;
  }
  if (redraw) Flush();
}

void TerminalConsole::TakeTerminalChanges() {
  if (TakeResized()) painter_.Resize(QuerySize(out_fd_));
  if (TakeResumed()) painter_.StartPage();
}

void TerminalConsole::Flush() {
  if (restored_) return;
  TakeTerminalChanges();
  const std::string out = TakeOutput();
  if (!out.empty() && !output_lost_) {
    const SuspendGuard guard;
    if (!TryWriteToFd(out_fd_, out)) {
      // Whatever comes later goes unshown: the run ends, and ending it in
      // order (the carried item put down) must not fail on this again. A
      // terminal that hangs up fails its writes as the SIGHUP arrives: the
      // run is already ending in order then, and ends with the signal's code.
      output_lost_ = true;
      if (PendingStopSignal() == 0) throw RuntimeError{101, "Write", true};
    }
  }
  SetSuspendText(out_fd_, painter_.Leave(screen_));
}

int TerminalConsole::ReadByte(int timeout_ms) {
  if (const int signal = PendingStopSignal()) throw InputStopped{signal};
  if (input_pos_ < input_.size()) return static_cast<unsigned char>(input_[input_pos_++]);
  for (;;) {
    if (!WaitReadable(in_fd_, timeout_ms, [this] { RedrawIfAsked(); })) return kNoByte;
    char buffer[256];
    const ssize_t n = read(in_fd_, buffer, sizeof buffer);
    if (n > 0) {
      input_.assign(buffer, static_cast<std::size_t>(n));
      input_pos_ = 1;
      return static_cast<unsigned char>(input_[0]);
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return kEndOfInput;  // the terminal hung up
  }
}

std::string TerminalConsole::ReadLine() {
  Flush();
  if (!raw_) {
    ForgetOwedScan();
    std::optional<std::string> line = lines_->Next();
    if (!line) throw InputStopped{0};
    *line = std::string(FirstCharacters(*line, kMaxLine));
    screen_.Write(*line);
    screen_.Write("\r\n");
    return *line;
  }
  return EditLine(*keys_);
}

char TerminalConsole::ReadKey() {
  Flush();
  if (const int signal = PendingStopSignal()) throw InputStopped{signal};
  if (const auto scan = TakeOwedScan()) return *scan;
  if (!raw_) {
    const std::optional<std::string> line = lines_->Next();
    if (!line) throw InputStopped{0};
    return line->empty() ? '\r' : (*line)[0];
  }
  return NextKey(*keys_);
}

void TerminalConsole::Restore() {
  if (restored_) return;
  try {
    Flush();  // the last screen stays on the terminal
  } catch (const RuntimeError&) {
  }
  restored_ = true;
  ClearSuspendText();
  {
    const SuspendGuard guard;
    if (!output_lost_) TryWriteToFd(out_fd_, painter_.Leave(screen_));
  }
  if (raw_) LeaveTerminalMode();
}

void TerminalConsole::ReportFailure(std::string_view text) {
  Restore();
  std::string line(text);
  line += '\n';
  TryWriteToFd(STDERR_FILENO, line);
}

}  // namespace vellumark
