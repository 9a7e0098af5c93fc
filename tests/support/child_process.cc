/*
 * Starts a program with fork and execv, its standard streams set up as the options ask, and
 * gathers what it writes until it ends. Bytes move only inside Pump, which the constructor, Write
 * and the waiting methods call, so output piles up in the pipes while none of them runs. A
 * descriptor of -1 means closed throughout, and the waiting loops read it as the end of that
 * stream. The functions after the class compare folder contents, split text into lines and prepare
 * files for a run as another user.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vellumark::testing {
namespace {

using Clock = std::chrono::steady_clock;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Never negative, because poll takes a negative timeout as "wait for ever". Part milliseconds are
// cut off, so 0.4 ms left gives 0.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

Child::Child(const ChildOptions& options) {
  // A child that stops reading must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> words{options.program};
  words.insert(words.end(), options.args.begin(), options.args.end());
  // Built before the fork, since allocating memory is not async-signal-safe. The pointers lead
  // into `words`, which must not change until execv has run.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string folder = options.folder.string();

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  // Close-on-exec drops every pipe end in the new program except the copies dup2 makes on 0, 1 and
  // 2. If the program kept the writing end of its own input, it would never see that input end.
  if ((!options.close_input && pipe2(in_pipe, O_CLOEXEC) != 0) ||
      (options.output != ChildOptions::Output::kClosed &&
       options.output != ChildOptions::Output::kFull && pipe2(out_pipe, O_CLOEXEC) != 0) ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (options.output == ChildOptions::Output::kBrokenPipe) CloseFd(out_pipe[0]);
  const int full =
      options.output == ChildOptions::Output::kFull ? open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on. The ends are first moved
    // above the standard descriptors, which the test process itself may
    // lack (CI runs without standard input), so that no dup2 is a no-op.
    const auto high = [](int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10); };
    // Without standard input in the test process, pipe2 can hand out 0 itself. dup2(0, 0) would
    // then leave close-on-exec set, and execv would close the descriptor.
    const int in_end = high(in_pipe[0]);
    const int out_end = high(options.output == ChildOptions::Output::kFull ? full : out_pipe[1]);
    const int err_end = high(err_pipe[1]);
    if (options.close_input) {
      close(0);
    } else {
      dup2(in_end, 0);
    }
    if (options.output == ChildOptions::Output::kClosed) {
      close(1);
    } else {
      dup2(out_end, 1);
    }
    dup2(err_end, 2);
    // The signal mask and ignored signals survive execv. Without this reset the program would
    // inherit the SIGPIPE setting made above and see a write error where a broken pipe normally
    // ends it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    // From here on, exit code 126 means that the setup failed and 127 that execv did.
    if (options.memory_limit) {
      const rlimit limit{*options.memory_limit, *options.memory_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (options.file_size_limit) {
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // Groups go first: after setuid to an ordinary user the process may no longer change them. The
    // chdir comes later still, so that user must be able to enter the folder.
    if (options.gid && (setgroups(0, nullptr) != 0 || setgid(*options.gid) != 0)) _exit(126);
    if (options.uid && setuid(*options.uid) != 0) _exit(126);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }

  // The child's ends must be closed here too. While the test held a writing end itself, reading
  // would never reach the end of the output.
  if (full >= 0) close(full);
  CloseFd(in_pipe[0]);
  CloseFd(out_pipe[1]);
  CloseFd(err_pipe[1]);
  in_ = in_pipe[1];
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  // A blocking write of a long input could wait on a child that is itself stuck writing output
  // nobody reads. Only the test's ends change; the child's stay blocking.
  if (in_ >= 0) SetNonBlocking(in_);
  if (out_fd_ >= 0) SetNonBlocking(out_fd_);
  SetNonBlocking(err_fd_);
  pending_input_ = options.input;
  close_after_input_ = !options.keep_input_open;
  // Pump closes the input after sending the last byte, which never happens when there is nothing
  // to send.
  if (pending_input_.empty() && close_after_input_) CloseInput();
  Pump(0);
}

Child::~Child() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseFd(in_);
  CloseFd(out_fd_);
  CloseFd(err_fd_);
}

bool Child::Write(const std::string& text) {
  if (in_ < 0) return false;
  // Queues the text and sends what the pipe takes at once; the rest leaves in later Pump calls.
  // True therefore does not mean that everything was delivered.
  pending_input_ += text;
  Pump(0);
  return in_ >= 0;
}

void Child::CloseInput() {
  // Input still queued is dropped, not sent.
  pending_input_.clear();
  CloseFd(in_);
}

void Child::CloseOutput() { CloseFd(out_fd_); }

void Child::Signal(int signal) {
  if (!reaped_) kill(pid_, signal);
}

// Moves bytes between the test and the child for at most `timeout_ms`.
void Child::Pump(int timeout_ms) {
  pollfd fds[3];
  nfds_t count = 0;
  // An idle pipe is nearly always writable, so polling it with nothing to send would return at
  // once and make the callers' loops spin.
  const bool writing = in_ >= 0 && !pending_input_.empty();
  if (out_fd_ >= 0) fds[count++] = {out_fd_, POLLIN, 0};
  if (err_fd_ >= 0) fds[count++] = {err_fd_, POLLIN, 0};
  if (writing) fds[count++] = {in_, POLLOUT, 0};
  if (count == 0) {
    // With nothing left to poll, sleeping keeps Wait from spinning until the child ends.
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return;
  }
  if (poll(fds, count, timeout_ms) <= 0) return;
  char buffer[65536];
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == in_) {
      const ssize_t n = write(in_, pending_input_.data(), pending_input_.size());
      if (n > 0) {
        // A write may take only part: of 100000 queued bytes, an empty pipe holding 65536 takes
        // that many and 34464 stay for the next call.
        pending_input_.erase(0, static_cast<std::size_t>(n));
        if (pending_input_.empty() && close_after_input_) CloseInput();
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        CloseInput();  // the child closed its end
      }
      continue;
    }
    int& fd = fds[i].fd == out_fd_ ? out_fd_ : err_fd_;
    std::string& text = fds[i].fd == out_fd_ ? out_ : err_;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // One read per call, at most the buffer's size; callers loop for more. A read of 0 bytes is
      // the end of the stream, and errno counts only when n is negative.
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      CloseFd(fd);
    }
  }
}

bool Child::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Searches everything read since the start, so text that appeared before the call is found at
  // once.
  while (out_.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || (out_fd_ < 0 && err_fd_ < 0)) return false;
    Pump(std::min(MillisecondsLeft(deadline), 50));
    // Once standard output has ended the text cannot come any more, even if standard error is
    // still open.
    if (out_fd_ < 0 && out_.find(text) == std::string::npos) return false;
  }
  return true;
}

bool Child::WaitForOccurrences(const std::string& text, int count,
                               std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const auto occurrences = [&] {
    int n = 0;
    // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa". The count
    // covers all output so far, so waiting for a second prompt takes a count of 2.
    for (std::size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + 1)) {
      ++n;
    }
    return n;
  };
  while (occurrences() < count) {
    if (Clock::now() >= deadline || out_fd_ < 0) return false;
    Pump(std::min(MillisecondsLeft(deadline), 50));
  }
  return true;
}

ChildResult Child::Wait(std::chrono::milliseconds timeout) {
  ChildResult result;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  rusage usage{};
  for (;;) {
    // Checks without blocking and pumps in between, because a child blocked on a full pipe would
    // never end.
    const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
    if (done == pid_) break;
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      wait4(pid_, &status, 0, &usage);
      result.timed_out = true;
      break;
    }
    Pump(std::min(MillisecondsLeft(deadline), 20));
  }
  // Keeps Signal and the destructor off the old pid. The drain below has a time limit, since a
  // process the child started may still hold the pipes open.
  reaped_ = true;
  // What the child wrote last is still in the pipes.
  const auto drain_until = Clock::now() + std::chrono::seconds(2);
  while ((out_fd_ >= 0 || err_fd_ >= 0) && Clock::now() < drain_until) Pump(20);
  result.exited = WIFEXITED(status);
  result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = out_;
  result.err = err_;
  result.max_rss_kb = usage.ru_maxrss;
  return result;
}

ChildResult RunChild(const ChildOptions& options, std::chrono::milliseconds timeout) {
  Child child(options);
  return child.Wait(timeout);
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Tested first because is_regular_file follows links and would record the target's bytes.
    if (entry.is_symlink()) {
      files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      files[name] = text.str();
    } else {
      files[name] = "<not a file>";
    }
  }
  return files;
}

std::string Differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual) {
  std::string report;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      report += "missing: " + name + "\n";
    } else if (found->second != bytes) {
      // A change that keeps the length is reported as well, for example as "(5 -> 5 bytes)".
      report += "changed: " + name + " (" + std::to_string(bytes.size()) + " -> " +
                std::to_string(found->second.size()) + " bytes)\n";
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (expected.count(name) == 0) report += "new: " + name + "\n";
  }
  return report;
}

std::vector<std::string> CrLfLines(const std::string& text, bool* whole) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  bool ended = true;
  // "a\r\nb" gives "a" and "b" with `whole` false; "a\r\n" gives just "a" with true. Empty text
  // gives no lines and true.
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      ended = false;
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (whole != nullptr) *whole = ended;
  return lines;
}

std::optional<Unprivileged> UnprivilegedUser() {
  // Only root can switch to another user.
  if (geteuid() != 0) return std::nullopt;
  const passwd* user = getpwnam("nobody");
  if (user == nullptr || user->pw_uid == 0) return std::nullopt;
  return Unprivileged{user->pw_uid, user->pw_gid};
}

ProgramCopy::ProgramCopy(const std::string& program, const Unprivileged& user) {
  namespace fs = std::filesystem;
  // mkdtemp writes the chosen name over the X's, in this string's own buffer.
  std::string name = (fs::temp_directory_path() / "vellumark-program-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) {
    why_ = "no folder for a copy of the program in " + fs::temp_directory_path().string();
    return;
  }
  // Set before the copying starts, so the destructor removes the folder even when a later step
  // fails.
  folder_ = name;
  const fs::path copy = folder_ / fs::path(program).filename();
  std::error_code error;
  fs::copy_file(program, copy, error);
  if (!error) {
    // mkdtemp makes the folder open to its owner alone; the other user could not enter it
    // otherwise.
    fs::permissions(folder_, fs::perms(0755), error);
    if (!error) fs::permissions(copy, fs::perms(0755), error);
  }
  if (error) {
    why_ = "the program cannot be copied to " + folder_.string() + ": " + error.message();
    return;
  }
  // The user must reach the copy and be allowed to run it there (a
  // temporary folder may be private, or mounted without exec rights).
  const pid_t pid = fork();
  if (pid == 0) {
    // The trial run's output goes to the null device, so it does not mix with the test's own.
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
    execl(copy.c_str(), copy.c_str(), "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    why_ = "user " + std::to_string(user.uid) + " cannot run the program even from " +
           folder_.string();
    return;
  }
  // Set last: a path that is not empty means the trial run as that user succeeded.
  path_ = copy.string();
}

ProgramCopy::~ProgramCopy() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void HandOver(const std::filesystem::path& folder, const Unprivileged& user) {
  // lchown changes a symbolic link itself, not the file it points to.
  if (lchown(folder.c_str(), user.uid, user.gid) != 0) {
    throw std::runtime_error("chown failed: " + folder.string());
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (lchown(entry.path().c_str(), user.uid, user.gid) != 0) {
      throw std::runtime_error("chown failed: " + entry.path().string());
    }
  }
}

std::vector<std::string> GameUnderStrace(std::vector<std::string> trace) {
  // The trace log is discarded and so stays out of the captured standard error. The binary comes
  // last, so the game's own arguments can be appended after it.
  std::vector<std::string> args = {"-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
  args.insert(args.end(), trace.begin(), trace.end());
  args.push_back(VELLUMARK_BINARY);
  return args;
}

}  // namespace vellumark::testing
