#include "posix/path_program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "posix/signals.h"

extern char** environ;

namespace vellumark {
namespace {

// The first executable regular file named `program` in an absolute folder
// of PATH; empty when there is none.
std::string FindInPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || program.empty() || program.find('/') != std::string_view::npos) {
    return {};
  }
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // Empty, "." and relative entries name the current folder or one below
    // it: never searched.
    if (!folder.empty() && folder.front() == '/') {
      std::string candidate(folder);
      if (candidate.back() != '/') candidate += '/';
      candidate += program;
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

// The command line split at blanks, as the program's arguments.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

int PathProgramRunner::Run(std::string_view program, std::string_view command_line) {
  RunAndWait(program, command_line);
  return PendingStopSignal();
}

void PathProgramRunner::RunAndWait(std::string_view program, std::string_view command_line) {
  const std::string file = FindInPath(program);
  if (file.empty()) return;
  std::vector<std::string> words = Words(command_line);
  words.insert(words.begin(), std::string(program));
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling and nothing blocked, not
  // with the ignored SIGPIPE and SIGXFSZ of this process.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A group of its own, so that a stop reaches whatever it started as well
  // and nothing of it outlives the game.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  if (before_start_) before_start_();
  pid_t child = 0;
  const int rc = posix_spawn(&child, file.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;

  // Wait for it; a stop signal for this process is passed on once to its
  // group, and after the grace time (or as soon as the program has ended)
  // what is left of the group is killed, so it cannot keep the game from
  // ending. The program is reaped only after that: until then its process
  // id, and so the group's, cannot be taken by another process.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  for (;;) {
    siginfo_t info{};
    const int waited =
        waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT);
    if (waited < 0 && errno != EINTR) return;
    const bool told = waited == 0 && info.si_pid == child;
    const bool ended = told && info.si_code != CLD_STOPPED;
    // Outside the terminal's foreground group a read or write of the terminal
    // stops the program, and nothing would ever let it go on.
    if (told && info.si_code == CLD_STOPPED &&
        (info.si_status == SIGTTIN || info.si_status == SIGTTOU)) {
      kill(-child, SIGKILL);
    }
    DrainSignalWakeups();
    if (const int signal = PendingStopSignal(); signal != 0 && !deadline) {
      kill(-child, signal);
      deadline = std::chrono::steady_clock::now() + grace_;
    }
    if (deadline && (ended || std::chrono::steady_clock::now() >= *deadline)) {
      kill(-child, SIGKILL);
    }
    if (ended || (deadline && std::chrono::steady_clock::now() >= *deadline)) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    pollfd wake = {SignalWakeFd(), POLLIN, 0};
    poll(&wake, 1, 50);
  }
}

}  // namespace vellumark
