// The process's signals as the console sees them. Stop signals (SIGINT,
// SIGTERM, SIGHUP) are only recorded, so the read that is waiting, or the
// next one, can end the run in order; a self-pipe wakes up whoever waits.
// SIGPIPE and SIGXFSZ are ignored so that a failed write is reported as an
// error instead of killing the process without a word. Ctrl-Z (SIGTSTP)
// gives the terminal back in its own mode before the process stops and takes
// it again on resume; SIGWINCH and resuming ask for a full redraw.
#pragma once

#include <termios.h>

#include <string_view>

namespace vellumark {

// Installs the handlers; once per process, later calls do nothing.
void InstallSignalHandling();

// The stop signal that has arrived, or 0. It stays set: every later read
// stops too, and a second signal only sets it again.
int PendingStopSignal();
// How many stop signals have arrived so far: a wait that must end only on a
// further one compares it with the count when the wait began.
int StopSignalsReceived();
// Forgets a recorded stop signal (tests raise signals in their own process).
void ClearStopSignal();

// Becomes readable after any handled signal; -1 before InstallSignalHandling.
// Waiters drain it first, then test the flags, then poll it.
int SignalWakeFd();
void DrainSignalWakeups();

// True once after the terminal changed size.
bool TakeResized();
// True once after the process was continued after a stop.
bool TakeResumed();

// The terminal whose mode the handlers keep right. `cooked` is the mode it
// had at start, `raw` the game's; the handlers switch between them around a
// stop. Leaving puts `cooked` back now.
void EnterTerminalMode(int fd, const termios& cooked, const termios& raw);
void LeaveTerminalMode();

// What to write to the terminal (`fd`) just before the process stops, so the
// shell's prompt appears below the last screen in its own colours. Kept up to
// date by the terminal front end after each redraw.
void SetSuspendText(int fd, std::string_view text);
void ClearSuspendText();

// Blocks SIGTSTP while a redraw is written, so a stop never falls between
// the bytes of an escape sequence.
class SuspendGuard {
 public:
  SuspendGuard();
  ~SuspendGuard();
  SuspendGuard(const SuspendGuard&) = delete;
  SuspendGuard& operator=(const SuspendGuard&) = delete;

 private:
  bool blocked_ = false;
};

}  // namespace vellumark
