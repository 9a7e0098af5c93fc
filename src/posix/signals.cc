/*
 * The handlers set flags and write a byte to a pipe; ordinary code waits on the read end, drains
 * it and then takes the flags. They also switch the terminal: OnSuspend restores the cooked mode,
 * writes the prepared text and stops, and raw mode returns on resume. Modes and text are stored
 * beforehand, so a handler needs no lock or allocation. Until InstallSignalHandling runs, the wake
 * descriptor is -1.
 */
#include "posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vellumark {
namespace {

volatile std::sig_atomic_t g_stop_signal = 0;
volatile std::sig_atomic_t g_stop_count = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_resumed = 0;
int g_wake_pipe[2] = {-1, -1};
bool g_installed = false;

// The terminal mode the handlers switch; written only while no handler can
// use it (g_mode_active is cleared first).
volatile std::sig_atomic_t g_mode_active = 0;
int g_mode_fd = -1;
termios g_cooked{};
termios g_raw{};

// Two buffers so a handler always finds a whole text while the other is
// being written.
struct SuspendText {
  char bytes[128];
  std::size_t size;
};
SuspendText g_suspend[2] = {};
volatile std::sig_atomic_t g_suspend_index = 0;
volatile std::sig_atomic_t g_suspend_fd = -1;

void Wake() {
  if (g_wake_pipe[1] >= 0) {
    // A full pipe makes this write fail at once instead of blocking the handler; the unread bytes
    // already keep the read end readable.
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(g_wake_pipe[1], &byte, 1);
  }
}

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void OnStop(int signal) {
  // The interrupted code may be about to test errno after a failed call, so Wake's write must not
  // change it.
  const int saved = errno;
  g_stop_signal = signal;
  g_stop_count = g_stop_count + 1;
  Wake();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  g_resized = 1;
  Wake();
  errno = saved;
}

void TakeTerminal() {
  if (g_mode_active) tcsetattr(g_mode_fd, TCSADRAIN, &g_raw);
}

// SIGCONT also follows a SIGSTOP, which cannot be caught, so raw mode must be restored here as
// well as in OnSuspend.
void OnContinue(int) {
  const int saved = errno;
  TakeTerminal();
  g_resumed = 1;
  Wake();
  errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void OnSuspend(int) {
  const int saved = errno;
  if (g_mode_active) tcsetattr(g_mode_fd, TCSADRAIN, &g_cooked);
  const int fd = g_suspend_fd;
  if (fd >= 0) {
    const SuspendText& text = g_suspend[g_suspend_index];
    WriteAll(fd, text.bytes, text.size);
  }
  // Stop for real: the default action, with the signal let through.
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  // SIGTSTP is blocked while its own handler runs; without this, raise would leave it pending and
  // the process would not stop at that point.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued.
  Handle(SIGTSTP, OnSuspend);
  TakeTerminal();
  g_resumed = 1;
  Wake();
  errno = saved;
}

std::terminate_handler g_previous_terminate = nullptr;

void OnTerminate() {
  // Done before the previous handler runs, because that handler may print a message or abort
  // without returning.
  if (g_mode_active) tcsetattr(g_mode_fd, TCSADRAIN, &g_cooked);
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

void InstallSignalHandling() {
  if (g_installed) return;
  g_installed = true;
  if (pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  Handle(SIGINT, OnStop);
  Handle(SIGTERM, OnStop);
  Handle(SIGHUP, OnStop);
  Handle(SIGWINCH, OnResize);
  Handle(SIGCONT, OnContinue);
  Handle(SIGTSTP, OnSuspend);
  g_previous_terminate = std::set_terminate(OnTerminate);
}

int PendingStopSignal() { return g_stop_signal; }

int StopSignalsReceived() { return g_stop_count; }

void ClearStopSignal() { g_stop_signal = 0; }

int SignalWakeFd() { return g_wake_pipe[0]; }

void DrainSignalWakeups() {
  if (g_wake_pipe[0] < 0) return;
  char buffer[64];
  // The read end is non-blocking, so an empty pipe returns -1 and ends the loop instead of hanging
  // it.
  while (read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeResized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

bool TakeResumed() {
  if (!g_resumed) return false;
  g_resumed = 0;
  return true;
}

void EnterTerminalMode(int fd, const termios& cooked, const termios& raw) {
  g_mode_active = 0;
  g_mode_fd = fd;
  g_cooked = cooked;
  g_raw = raw;
  g_mode_active = 1;
  tcsetattr(fd, TCSADRAIN, &raw);
}

void LeaveTerminalMode() {
  if (!g_mode_active) return;
  g_mode_active = 0;
  tcsetattr(g_mode_fd, TCSADRAIN, &g_cooked);
}

void SetSuspendText(int fd, std::string_view text) {
  const int next = 1 - g_suspend_index;
  SuspendText& slot = g_suspend[next];
  slot.size = text.size() < sizeof slot.bytes ? text.size() : sizeof slot.bytes;
  std::memcpy(slot.bytes, text.data(), slot.size);
  // Switched only after the copy: with index 0, slot 1 is filled first, and a Ctrl-Z meanwhile
  // still writes slot 0.
  g_suspend_index = next;
  g_suspend_fd = fd;
}

void ClearSuspendText() { g_suspend_fd = -1; }

SuspendGuard::SuspendGuard() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigset_t old;
  // If SIGTSTP was already blocked, blocked_ stays false, so a nested guard's destructor leaves
  // the signal blocked for the outer one.
  if (sigprocmask(SIG_BLOCK, &set, &old) == 0) blocked_ = !sigismember(&old, SIGTSTP);
}

SuspendGuard::~SuspendGuard() {
  if (!blocked_) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace vellumark
