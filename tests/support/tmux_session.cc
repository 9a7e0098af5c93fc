/*
 * Runs a program in a detached 80 by 25 tmux pane and lets a test type into it, read its screen
 * and send it signals. The constructor writes a tmux configuration and a shell script into a
 * private control folder, then starts a tmux server on a socket there. From then on the script and
 * this class talk through small files in that folder: the script reports the process id, terminal
 * modes, stops and exit status, and the class answers with a resume file. Waiting is done by
 * polling those files or the captured screen until a deadline.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vellumark::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kPollStep{20};

// Runs a program found through PATH and gives what it wrote (standard output
// and standard error together) and its exit status.
std::string RunCapture(const std::vector<std::string>& argv, int* status) {
  int pipe_fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child, which gets just the copies
  // made on 1 and 2.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  std::vector<char*> args;
  // The array borrows the strings of argv, which outlive the spawn call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its writing end, or the read loop below would never see end of file.
  close(pipe_fds[1]);
  std::string out;
  if (rc == 0) {
    char buffer[4096];
    // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit.
    for (;;) {
      const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
      if (n > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  close(pipe_fds[0]);
  int wstatus = 0;
  if (rc == 0) {
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
  }
  // Follows the shell's convention: 127 when the program could not be started, the exit code after
  // a normal end, and 128 plus the signal number otherwise, so SIGKILL (9) gives 137.
  if (status != nullptr) {
    *status = rc != 0 ? 127 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  return out;
}

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Applies the parameters of one SGR sequence to a cell's attributes.
void ApplySgr(const std::string& params, PaneCell& attrs) {
  std::vector<int> values;
  std::string number;
  // The added semicolon flushes the last number: "1;31" gives 1 and 31. An empty parameter counts
  // as 0, so an empty sequence resets everything.
  for (char c : params + ";") {
    if (c == ';' || c == ':') {
      values.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    } else {
      number += c;
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      attrs = PaneCell{};
    } else if (v == 1) {
      attrs.bold = true;
    } else if (v == 22) {
      attrs.bold = false;
    } else if (v == 5) {
      attrs.blink = true;
    } else if (v == 25) {
      attrs.blink = false;
    } else if (v >= 30 && v <= 37) {
      attrs.fg = v - 30;
    } else if (v == 39) {
      attrs.fg = -1;
    } else if (v >= 40 && v <= 47) {
      attrs.bg = v - 40;
    } else if (v == 49) {
      attrs.bg = -1;
    } else if (v >= 90 && v <= 97) {
      // Bright colours follow the eight plain ones, so 90 to 97 become 8 to 15.
      attrs.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      attrs.bg = v - 100 + 8;
    } else if ((v == 38 || v == 48) && i + 1 < values.size()) {
      if (values[i + 1] == 5 && i + 2 < values.size()) {
        (v == 38 ? attrs.fg : attrs.bg) = values[i + 2];
        // Steps over the palette form's two extra values: 38;5;12 sets fg to 12 and the 5 is not
        // taken for blink.
        i += 2;
      } else if (values[i + 1] == 2) {
        i += 4;  // direct colour: not used by the game
      }
    }
  }
}

}  // namespace

// A tmux that cannot be started yields 127 from RunCapture, so it counts as absent.
bool TmuxAvailable() {
  int status = 0;
  RunCapture({"tmux", "-V"}, &status);
  return status == 0;
}

// Returns once the script has noted the program's id, or after ten seconds without an error; just
// a failing new-session throws.
TmuxSession::TmuxSession(const std::filesystem::path& folder, const std::vector<std::string>& args,
                         const std::string& program, const std::filesystem::path& state) {
  const auto dir = control_.path();
  // A socket of its own gives each session a separate server, apart from any the user is running.
  socket_ = (dir / "sock").string();
  {
    std::ofstream conf(dir / "tmux.conf");
    conf << "set -g status off\n"
            "set -g default-size 80x25\n"
            "set -g remain-on-exit off\n"
            "set -g default-terminal screen\n"
            "set -g history-limit 2000\n";
  }
  std::string command = Quote(program);
  for (const auto& a : args) command += " " + Quote(a);
  const auto at = [&](const char* name) { return Quote((dir / name).string()); };
  {
    // The shell runs the program as a job of its own, as an interactive
    // shell does, so Ctrl-Z really stops it; a stopped program waits for
    // Resume(). The shell survives the signals a test sends (its trap is
    // reset to the default in the program), records the exit status and
    // keeps the pane open with the program's last screen on it.
    std::ofstream script(dir / "run.sh");
    // The inner sh writes its own id and then becomes the program through exec, so the id in the
    // pid file is the program's. Files that are polled for are written under a .tmp name and moved
    // into place, so a reader never finds one half written.
    script << "set -m\n"
           << "trap : INT TERM HUP QUIT TSTP\n"
           << "export XDG_STATE_HOME=" << Quote((state.empty() ? dir / "state" : state).string())
           << "\n"
           << "cd " << Quote(folder.string()) << " || exit 99\n"
           << "stty -g > " << at("before") << " 2>/dev/null\n"
           << "sh -c 'echo $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"; shift; exec \"$@\"' sh "
           << at("pid") << " " << command << "\n"
           << "status=$?\n"
           // Back from the job while its process still exists: it stopped.
           << "while kill -0 \"$(cat " << at("pid") << ")\" 2>/dev/null; do\n"
           << "  stty -g > " << at("stopped.tmp") << " 2>/dev/null; mv " << at("stopped.tmp") << " "
           << at("stopped") << "\n"
           << "  while [ ! -e " << at("resume") << " ]; do sleep 0.02; done\n"
           << "  rm -f " << at("resume") << " " << at("stopped") << "\n"
           << "  fg > /dev/null\n"
           << "  status=$?\n"
           << "done\n"
           << "stty -g > " << at("after.tmp") << " 2>/dev/null; mv " << at("after.tmp") << " "
           << at("after") << "\n"
           << "echo $status > " << at("status.tmp") << "; mv " << at("status.tmp") << " "
           << at("status")
           << "\n"
           // Bounded, so nothing outlives a test that died without cleaning up.
           << "exec sleep 600\n";
  }
  int status = 0;
  const std::string out = Tmux(
      {"new-session", "-d", "-x", "80", "-y", "25", "-c", folder.string(), "sh " + at("run.sh")},
      &status);
  if (status != 0) throw std::runtime_error("tmux new-session failed: " + out);
  // Later commands name the pane by its id instead of relying on whichever pane is current.
  target_ = Trimmed(Tmux({"display-message", "-p", "#{pane_id}"}));
  tty_ = Trimmed(Tmux({"display-message", "-p", "-t", target_, "#{pane_tty}"}));
  const std::string shell = Trimmed(Tmux({"display-message", "-p", "-t", target_, "#{pane_pid}"}));
  shell_pid_ = shell.empty() ? 0 : std::stoi(shell);
  // The start script notes the mode first; wait for it so ModeBefore is set.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // The script writes "before" ahead of "pid", so a filled pid file means the earlier mode has
  // been noted.
  while (ReadControlFile("pid").empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(kPollStep);
  }
}

TmuxSession::~TmuxSession() {
  // The shell ignores the hang-up of kill-server, so end the program (if it
  // still runs) and the shell by their ids first.
  if (!Exited()) {
    if (const int pid = Pid(); pid > 0) kill(pid, SIGKILL);
  }
  // SIGKILL cannot be trapped, unlike the signals the script catches.
  if (shell_pid_ > 0) kill(shell_pid_, SIGKILL);
  Tmux({"kill-server"});
}

// Every tmux command goes through here, so all of them reach this session's server; -u makes tmux
// treat its output as UTF-8.
std::string TmuxSession::Tmux(const std::vector<std::string>& args, int* status) {
  std::vector<std::string> argv = {"tmux",  "-u", "-S",
                                   socket_, "-f", (control_.path() / "tmux.conf").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCapture(argv, status);
}

// A missing file reads as an empty string, which the callers take to mean that the event has not
// happened yet.
std::string TmuxSession::ReadControlFile(const std::string& name) const {
  std::ifstream in(control_.path() / name);
  std::ostringstream text;
  text << in.rdbuf();
  return Trimmed(text.str());
}

// Keys are given by tmux name, such as Enter; text that must arrive letter for letter goes through
// Type().
void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

// With -l tmux looks up no key names, so the word Enter is typed as five letters.
void TmuxSession::Type(const std::string& text) { Tmux({"send-keys", "-t", target_, "-l", text}); }

void TmuxSession::TypeLine(const std::string& text) {
  Type(text);
  SendKeys({"Enter"});
}

namespace {

std::vector<std::string> TrimmedLines(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

}  // namespace

std::vector<std::string> TmuxSession::Rows() {
  std::vector<std::string> rows = TrimmedLines(Tmux({"capture-pane", "-p", "-t", target_}));
  // Keeps the result at 25 entries, so a test can index any row without checking.
  rows.resize(25);
  return rows;
}

std::vector<std::string> TmuxSession::ScrollbackAndRows() {
  // The start "-" reaches back to the beginning of the history, so lines that scrolled off come
  // first; the list is not padded.
  return TrimmedLines(Tmux({"capture-pane", "-p", "-S", "-", "-t", target_}));
}

std::string TmuxSession::Screen() {
  std::string out;
  for (const auto& row : Rows()) out += row + "\n";
  return out;
}

std::string TmuxSession::ScreenWithColours() {
  return Tmux({"capture-pane", "-p", "-e", "-t", target_});
}

// Turns the coloured capture into cells by walking its bytes: escape sequences change the running
// attributes, and each character takes a copy of them. The attributes are kept from one row to the
// next, because a colour set earlier holds until a sequence changes it.
std::vector<std::vector<PaneCell>> TmuxSession::Cells() {
  std::vector<std::vector<PaneCell>> rows;
  PaneCell attrs;
  std::istringstream lines(ScreenWithColours());
  for (std::string line; std::getline(lines, line);) {
    std::vector<PaneCell> row;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        // A control sequence ends at its first byte from 0x40 to 0x7e. For ESC[1;31m that is the
        // m, and "1;31" goes to ApplySgr; sequences with another ending are skipped.
        std::size_t end = i + 2;
        while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7e)) ++end;
        if (end < line.size() && line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), attrs);
        i = end + 1;
        continue;
      }
      // The lead byte of a UTF-8 character tells its length, so a frame character such as ║, which
      // begins with 0xE2, fills one cell with three bytes.
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0) {
        length = 4;
      } else if (lead >= 0xE0) {
        length = 3;
      } else if (lead >= 0xC0) {
        length = 2;
      }
      PaneCell cell = attrs;
      cell.ch = line.substr(i, length);
      row.push_back(cell);
      i += length;
    }
    // Columns missing at the end of a row become blanks in the attributes then in force.
    row.resize(80, PaneCell{" ", attrs.fg, attrs.bg, attrs.blink, attrs.bold});
    rows.push_back(row);
  }
  rows.resize(25, std::vector<PaneCell>(80));
  return rows;
}

int TmuxSession::CursorColumn() {
  // tmux counts from 0, while this class counts columns and rows from 1.
  return std::stoi(Tmux({"display-message", "-p", "-t", target_, "#{cursor_x}"})) + 1;
}

int TmuxSession::CursorRow() {
  return std::stoi(Tmux({"display-message", "-p", "-t", target_, "#{cursor_y}"})) + 1;
}

// The screen is looked at before the clock, so even a zero timeout gets one check.
bool TmuxSession::WaitForText(const std::string& text, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Screen().find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

// An exit status of 0 is stored as the text "0", so it too counts as exited.
bool TmuxSession::Exited() { return !ReadControlFile("status").empty(); }

std::optional<int> TmuxSession::WaitForExit(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::string status = ReadControlFile("status");
    if (!status.empty()) return std::stoi(status);
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollStep);
  }
}

// Gives 0 while the id is unknown. Callers must test for that before using kill, where 0 would
// address the test's own process group.
int TmuxSession::Pid() {
  const std::string pid = ReadControlFile("pid");
  return pid.empty() ? 0 : std::stoi(pid);
}

void TmuxSession::Signal(int signal) {
  if (const int pid = Pid(); pid > 0) kill(pid, signal);
}

void TmuxSession::SignalGroup(int signal) {
  const int pid = Pid();
  if (pid <= 0) return;
  // Field 8 of /proc/PID/stat: the foreground process group of its terminal.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name in parentheses may itself hold spaces or a closing parenthesis, so the fields
  // are counted from the last one.
  const auto close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return;
  // Skips the parenthesis and the space, which makes the state, field 3, the first word and field
  // 8 the sixth.
  std::istringstream fields(stat.substr(close_paren + 2));
  std::string state, ppid, pgrp, session, tty_nr, tpgid;
  fields >> state >> ppid >> pgrp >> session >> tty_nr >> tpgid;
  const int group = tpgid.empty() ? 0 : std::stoi(tpgid);
  // A negative id sends the signal to the whole group, as a key like Ctrl-C does.
  if (group > 0) kill(-group, signal);
}

// Asks the pane's terminal from outside, so the mode can be read while the program runs, in the
// same stty format as the noted modes.
std::string TmuxSession::TerminalMode() {
  return Trimmed(RunCapture({"stty", "-g", "-F", tty_}, nullptr));
}

// The script creates the stopped file when the job returns while its process still exists.
bool TmuxSession::WaitForStop(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (!ReadControlFile("stopped").empty()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

// Empty unless the program is stopped, since the script deletes the file before it continues the
// job.
std::string TmuxSession::ModeWhenStopped() { return ReadControlFile("stopped"); }

// The script looks for this file every 0.02 seconds, removes it and brings the program back with
// fg.
void TmuxSession::Resume() { std::ofstream((control_.path() / "resume").string()) << "\n"; }

bool TmuxSession::WaitForTextGone(const std::string& text, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Screen().find(text) == std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

std::string TmuxSession::ModeBefore() { return ReadControlFile("before"); }

// The script stores this mode before the exit status, so it is in place once WaitForExit() gives a
// value.
std::string TmuxSession::ModeAfter() { return ReadControlFile("after"); }

// Rows() and Cells() keep their fixed 25 rows, and Cells() its 80 columns, whatever size is set
// here.
void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", target_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace vellumark::testing
