// Runs the real program as a child process with faults set up around it:
// limits on file size or memory, another user, standard output closed, full
// or a pipe nobody reads, input fed bit by bit, signals at chosen moments.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::testing {

struct ChildOptions {
  std::filesystem::path folder;  // the working folder (the world)
  std::vector<std::string> args;
  std::string program = VELLUMARK_BINARY;

  // Written to standard input, which is then closed unless keep_input_open.
  std::string input;
  bool keep_input_open = false;

  enum class Output {
    kCapture,     // a pipe read by the test
    kClosed,      // descriptor 1 closed
    kFull,        // the full device: every write fails with ENOSPC
    kBrokenPipe,  // a pipe whose reading end is already closed
  };
  Output output = Output::kCapture;
  bool close_input = false;  // descriptor 0 closed instead of a pipe

  std::optional<unsigned long> file_size_limit;  // RLIMIT_FSIZE, bytes
  std::optional<unsigned long> memory_limit;     // RLIMIT_AS, bytes
  // Run as this user and group (only when the test runs as root).
  std::optional<uid_t> uid;
  std::optional<gid_t> gid;
};

// The arguments of strace that run the game traced with `trace` (strace's
// own options, such as "-e", "inject=..."). A sanitized build's leak check
// cannot run under a tracer, so the traced game runs without it.
std::vector<std::string> GameUnderStrace(std::vector<std::string> trace);

struct ChildResult {
  bool exited = false;     // ended by exit(); else by a signal
  int exit_code = -1;      // when exited
  int signal = 0;          // when killed by a signal
  bool timed_out = false;  // killed by the test after its timeout
  std::string out;         // standard output, when captured
  std::string err;         // standard error
  long max_rss_kb = 0;     // the child's peak resident memory
};

class Child {
 public:
  explicit Child(const ChildOptions& options);
  ~Child();  // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Sends more input (keep_input_open); false once the child stopped reading.
  bool Write(const std::string& text);
  void CloseInput();
  // Reads output until `text` has appeared; false after the timeout.
  bool WaitForOutput(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Reads output until `text` has appeared `count` times in all.
  bool WaitForOccurrences(const std::string& text, int count,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Everything read from standard output so far.
  const std::string& out() const { return out_; }
  // Closes the test's end of the output pipe, as a reader that quits does.
  void CloseOutput();
  void Signal(int signal);
  // Waits for the end; after the timeout the child is killed (timed_out).
  ChildResult Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

 private:
  void Pump(int timeout_ms);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string pending_input_;
  bool close_after_input_ = false;
  std::string out_;
  std::string err_;
  bool reaped_ = false;
};

// Runs to the end with the options' input; a shorthand for the common case.
ChildResult RunChild(const ChildOptions& options,
                     std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Every file of a folder (not below it) with its bytes; a symbolic link is
// kept as "-> target".
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

// What differs between two snapshots, one line per file ("changed",
// "missing", "new"); empty when they are the same.
std::string Differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual);

// The lines of a text split at CR LF; a last piece without CR LF is kept
// and flagged in `whole` (false then).
std::vector<std::string> CrLfLines(const std::string& text, bool* whole = nullptr);

// A user the child can run as so that file permissions bind it, also in CI
// where the tests run as root: nobody, when this process is root. The
// folder and everything in it are handed to that user.
struct Unprivileged {
  uid_t uid = 0;
  gid_t gid = 0;
};
std::optional<Unprivileged> UnprivilegedUser();
void HandOver(const std::filesystem::path& folder, const Unprivileged& user);

// A copy of `program` that `user` can run: the build folder may lie where
// only its owner can reach (a clone in a private folder), so the copy goes
// to a folder of its own in the temporary folder, open to all, and lives as
// long as this object.
class ProgramCopy {
 public:
  ProgramCopy(const std::string& program, const Unprivileged& user);
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  // The copy, or empty when even it cannot be run as the user; then why()
  // says why.
  const std::string& path() const { return path_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
  std::string why_;
};

}  // namespace vellumark::testing
