#include "posix/terminal_console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/cp437.h"
#include "posix/fd_write.h"
#include "console/run_end.h"
#include "posix/signals.h"

namespace vellumark {
namespace {

constexpr int kColumns = ScreenModel::kColumns;
constexpr int kRows = ScreenModel::kRows;

int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }

std::string Cup(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// A row of spaces, whatever their colours, has nothing to reread.
bool SpacesOnly(const ScreenModel& model, int row) {
  for (int c = 1; c <= kColumns; ++c) {
    if (model.At(c, row).ch != ' ') return false;
  }
  return true;
}

}  // namespace

int AnsiColour(int pc) {
  // PC: black, blue, green, cyan, red, magenta, brown, light grey.
  // ANSI: black, red, green, yellow, blue, magenta, cyan, white.
  static constexpr int kNormal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  pc &= 15;
  return kNormal[pc & 7] + (pc & 8);
}

std::string SgrFor(const Cell& cell, bool colours) {
  if (!colours) return cell.blink ? "\x1b[0;5m" : "\x1b[0m";
  const int fg = AnsiColour(cell.fg);
  const int bg = AnsiColour(cell.bg & 7);
  std::string out = "\x1b[0;";
  out += std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
  out += ";";
  out += std::to_string(40 + bg);
  if (cell.blink) out += ";5";
  return out + "m";
}

void ScreenPainter::StartPage() {
  start_ = Start::kFreshPage;
  ForgetAll();
}

void ScreenPainter::Resize(TerminalSize size) {
  size_ = size;
  if (start_ == Start::kNone) start_ = Start::kClear;
  ForgetAll();
}

void ScreenPainter::ForgetAll() {
  known_.fill(false);
  cursor_column_ = cursor_row_ = 0;
  sgr_.reset();
  notice_shown_ = false;
}

int ScreenPainter::VisibleRows() const {
  if (!Small()) return kRows;
  return std::clamp(size_.rows - 1, 1, kRows);
}

int ScreenPainter::VisibleColumns() const { return std::clamp(size_.columns, 1, kColumns); }

void ScreenPainter::MoveTo(std::string& out, int column, int row) {
  if (column == cursor_column_ && row == cursor_row_) return;
  out += Cup(column, row);
  cursor_column_ = column;
  cursor_row_ = row;
}

void ScreenPainter::ScrollUp(std::string& out, int rows) {
  // The lines that leave the top go into the terminal's scrollback where the
  // terminal keeps one, as they would on a plain console. Below the rows
  // that show the model (a notice, or a taller terminal's spare rows)
  // nothing moves.
  const int band = VisibleRows();
  const bool region = band != size_.rows;
  if (region) out += "\x1b[1;" + std::to_string(band) + "r";
  out += Cup(1, band);
  out.append(static_cast<std::size_t>(rows), '\n');
  if (region) out += "\x1b[r";
  const auto offset = static_cast<std::ptrdiff_t>(rows) * kColumns;
  std::move(shown_.begin() + offset, shown_.end(), shown_.begin());
  std::move(known_.begin() + offset, known_.end(), known_.begin());
  std::fill(known_.end() - offset, known_.end(), false);
  if (!region && Small()) notice_shown_ = false;  // a one-row terminal scrolled it away
  cursor_column_ = cursor_row_ = 0;
}

std::string ScreenPainter::Notice(TerminalSize size) {
  return "This terminal is " + std::to_string(size.columns) + "x" + std::to_string(size.rows) +
         "; the game needs 80x25.";
}

void ScreenPainter::BeginPage(std::string& out) {
  if (start_ == Start::kFreshPage) {
    // Newlines from wherever the cursor is push the lines above it into the
    // scrollback and leave a blank page: nothing of the terminal is lost.
    out += "\x1b[0m";
    for (int i = 0; i < size_.rows; ++i) out += "\r\n";
    out += "\x1b[H";
    ForgetAll();
    cursor_column_ = cursor_row_ = 1;
    top_ = 0;
  } else if (start_ == Start::kClear) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    ForgetAll();
    cursor_column_ = cursor_row_ = 1;
  }
  start_ = Start::kNone;
}

void ScreenPainter::DrawRow(std::string& out, int row, const Cell* cells) {
  const int first = Index(1, row + top_);
  const int columns = VisibleColumns();
  // Most rows show what they should already: one quick look settles them.
  const auto shown = shown_.begin() + first;
  const auto known = known_.begin() + first;
  if (std::equal(cells, cells + columns, shown) &&
      std::all_of(known, known + columns, [](bool k) { return k; })) {
    return;
  }
  for (int c = 1; c <= columns; ++c) {
    const Cell& cell = cells[c - 1];
    const int i = first + c - 1;
    if (known_[i] && shown_[i] == cell) continue;
    MoveTo(out, c, row);
    const Cell colours = colours_ ? Cell{' ', cell.fg, cell.blink, cell.bg}
                                  : Cell{' ', 7, cell.blink, 0};
    if (!sgr_ || *sgr_ != colours) {
      out += SgrFor(cell, colours_);
      sgr_ = colours;
    }
    AppendUtf8(out, Cp437ToUnicode(cell.ch));
    shown_[i] = cell;
    known_[i] = true;
    if (c >= size_.columns) {
      cursor_column_ = cursor_row_ = 0;  // at the right edge the terminal may wrap
    } else {
      ++cursor_column_;
    }
  }
}

std::string ScreenPainter::Paint(const ScreenModel& model, int scrolled) {
  std::string out;
  if (start_ != Start::kNone) {
    BeginPage(out);
  } else if (scrolled > 0 && scrolled < kRows && !Small() && top_ == 0) {
    ScrollUp(out, scrolled);
  }

  const int rows = VisibleRows();
  const int columns = VisibleColumns();
  const int top = model.CursorRow() > rows ? model.CursorRow() - rows : 0;
  if (top != top_) {
    top_ = top;
    known_.fill(false);
  }
  for (int r = 1; r <= rows; ++r) DrawRow(out, r, &model.At(1, r + top_));
  if (Small() && !notice_shown_) {
    MoveTo(out, 1, size_.rows);
    std::string notice = Notice(size_);
    if (static_cast<int>(notice.size()) >= size_.columns) {
      notice.resize(static_cast<std::size_t>(std::max(size_.columns - 1, 0)));
    }
    out += "\x1b[0;7m" + notice + "\x1b[0m\x1b[K";
    sgr_.reset();
    cursor_column_ = cursor_row_ = 0;
    notice_shown_ = true;
  }
  MoveTo(out, std::min(model.CursorColumn(), columns), model.CursorRow() - top_);
  return out;
}

std::string ScreenPainter::KeepInScrollback(const ScreenModel& model) {
  // The rows are drawn one under the other from the top of the terminal and
  // scrolled off it, as many at a time as the terminal shows. What the
  // terminal shows already costs nothing to draw again, so a screen whose
  // text starts at the top goes out as little more than newlines.
  std::string out;
  BeginPage(out);
  const int band = VisibleRows();
  int drawn = 0;
  for (int r = 1; r <= kRows; ++r) {
    if (SpacesOnly(model, r)) continue;
    DrawRow(out, ++drawn, &model.At(1, r));
    if (drawn == band) {
      ScrollUp(out, drawn);
      drawn = 0;
    }
  }
  if (drawn > 0) ScrollUp(out, drawn);
  return out;
}

std::string ScreenPainter::Leave(const ScreenModel& model) const {
  std::string out = "\x1b[0m";
  if (Small()) out += Cup(1, size_.rows) + "\x1b[2K";
  int last = model.CursorColumn() > 1 ? model.CursorRow() : 0;
  for (int r = kRows; r > last; --r) {
    bool written = false;
    for (int c = 1; c <= kColumns && !written; ++c) written = model.At(c, r).ch != ' ';
    if (written) last = r;
  }
  const int row = std::clamp(last - top_, 0, VisibleRows());
  if (row == 0) return out + Cup(1, 1);
  return out + Cup(1, row) + "\r\n";
}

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
  if (!restored_) {
    TakeTerminalChanges();
    pending_ += painter_.KeepInScrollback(screen_);
  }
  screen_.Clear();
  cleared_ = true;
}

void TerminalConsole::GotoXY(int column, int row) { screen_.GotoXY(column, row); }
void TerminalConsole::TextColor(int n) { screen_.SetTextColor(n); }
void TerminalConsole::TextBackground(int n) { screen_.SetBackground(n); }
void TerminalConsole::Write(std::string_view text) { screen_.Write(text); }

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
  const int scrolled = cleared_ ? -1 : screen_.scrolled() - last_scrolled_;
  cleared_ = false;
  last_scrolled_ = screen_.scrolled();
  std::string out;
  out.swap(pending_);
  out += painter_.Paint(screen_, scrolled);
  if (screen_.bells() != last_bells_) {
    last_bells_ = screen_.bells();
    out += '\a';
  }
  if (!out.empty() && !output_lost_) {
    const SuspendGuard guard;
    if (!TryWriteToFd(out_fd_, out)) {
      // A terminal that hangs up fails its writes as the SIGHUP arrives: the
      // run is already ending in order then, and ends with the signal's code.
      if (PendingStopSignal() == 0) throw RuntimeError{101, "Write", true};
      output_lost_ = true;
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
  pending_scan_.reset();
  if (!raw_) {
    std::optional<std::string> line = lines_->Next();
    if (!line) throw InputStopped{0};
    if (line->size() > kMaxLine) line->resize(kMaxLine);
    screen_.Write(*line);
    screen_.Write("\r\n");
    return *line;
  }
  editor_.Start();
  for (;;) {
    const std::optional<Key> key = keys_->Next();
    if (!key) throw InputStopped{0};
    const LineEditor::Result result = editor_.Apply(*key);
    if (result == LineEditor::Result::kEndOfInput) throw InputStopped{0};
    Flush();
    if (result == LineEditor::Result::kDone) return editor_.line();
  }
}

char TerminalConsole::ReadKey() {
  Flush();
  if (const int signal = PendingStopSignal()) throw InputStopped{signal};
  if (pending_scan_) {
    const unsigned char code = *pending_scan_;
    pending_scan_.reset();
    return static_cast<char>(code);
  }
  if (!raw_) {
    const std::optional<std::string> line = lines_->Next();
    if (!line) throw InputStopped{0};
    return line->empty() ? '\r' : (*line)[0];
  }
  const std::optional<Key> key = keys_->Next();
  if (!key) throw InputStopped{0};
  if (key->extended()) pending_scan_ = key->scan;
  return static_cast<char>(key->ch);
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
