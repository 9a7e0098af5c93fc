// Runs build/vellumark in a real terminal: an 80x25 tmux pane on a private
// tmux server, so tests can type keys and read the screen as a player sees
// it. The program runs as a job of a job-control shell, as it would from a
// terminal. Each session has its own server socket and is killed on
// destruction.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vellumark::testing {

// True when the tmux program can be run; tests skip themselves otherwise.
bool TmuxAvailable();

// One character cell of a captured pane. Colours are ANSI numbers: 0-7 for
// SGR 30-37 / 40-47, 8-15 for 90-97 / 100-107, 16-255 for 38;5;n and
// 48;5;n, -1 for the terminal's default.
struct PaneCell {
  std::string ch = " ";  // UTF-8
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool bold = false;
};

class TmuxSession {
 public:
  // Starts `program` with `args` in `folder`. The program's exit status is
  // kept, and the terminal's mode (`stty -g`) is noted just before it
  // starts and just after it ends; the pane then stays open showing its last
  // screen until the session is destroyed.
  // The program's XDG_STATE_HOME is `state`, or a folder of the session's
  // own, so no test reaches the history of the user who runs it.
  TmuxSession(const std::filesystem::path& folder, const std::vector<std::string>& args,
              const std::string& program = VELLUMARK_BINARY,
              const std::filesystem::path& state = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Key names as tmux knows them: "Enter", "Escape", "BSpace", "Up", "C-c", "F1".
  void SendKeys(const std::vector<std::string>& keys);
  // Types text literally (UTF-8).
  void Type(const std::string& text);
  // Types a line and presses Enter.
  void TypeLine(const std::string& text);

  // The 25 rows of the pane as text (trailing blanks removed).
  std::vector<std::string> Rows();
  std::string Screen();  // the rows joined with '\n'
  // The pane's scrollback, oldest line first, followed by its 25 rows: the
  // lines as text (trailing blanks removed).
  std::vector<std::string> ScrollbackAndRows();
  // The pane with its escape sequences, as tmux `capture-pane -p -e` gives it.
  std::string ScreenWithColours();
  // The pane parsed into cells: cells[row][column], both counted from 0.
  std::vector<std::vector<PaneCell>> Cells();
  // Cursor position, counted from 1.
  int CursorColumn();
  int CursorRow();

  // Waits until `text` is on the screen; false after the timeout.
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `text` is no longer on the screen; false after the timeout.
  bool WaitForTextGone(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the program has ended and gives its exit status (128 + n
  // when a signal n killed it); nothing after the timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool Exited();

  // The program's process id (0 until it has started).
  int Pid();
  // Sends a signal to the program itself.
  void Signal(int signal);
  // Sends a signal to the terminal's foreground process group, as the
  // terminal does for Ctrl-C.
  void SignalGroup(int signal);

  // Waits until the program has stopped (Ctrl-Z) and the shell has the
  // terminal back; then continues it in the foreground, as `fg` does.
  bool WaitForStop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Resume();
  // `stty -g` when the shell found the program stopped.
  std::string ModeWhenStopped();

  // `stty -g` of the pane's terminal right now, and before and after the run.
  std::string TerminalMode();
  std::string ModeBefore();
  std::string ModeAfter();  // empty until the program has ended

  // Resizes the pane (the program gets SIGWINCH).
  void Resize(int columns, int rows);

 private:
  std::string Tmux(const std::vector<std::string>& args, int* status = nullptr);
  std::string ReadControlFile(const std::string& name) const;

  TempDir control_;  // socket, start script, status files
  std::string socket_;
  std::string target_;
  std::string tty_;
  int shell_pid_ = 0;
};

}  // namespace vellumark::testing
