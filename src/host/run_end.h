// The ways a run ends early. Each is thrown where the end is decided and
// caught at the entry point, so the terminal is always restored on the way out
// and a whole run can be driven inside a test process.
#pragma once

#include <string>

namespace vellumark {

// An orderly or reported end with its exit code (0, or 4 after a failed
// position-file write). Everything the player must see has been shown.
struct RunEnd {
  int exit_code = 0;
};

// An orderly end decided below play (a load asked for an empty position
// name): the entry of play takes the last steps of the single exit.
struct EndOfPlayRequest : RunEnd {};

// A failure checked by the run-time: shown as "Runtime error NNN at PLACE."
// and the exit code is `code` (101 a failed write, 106 a bad number).
// `console_failed` marks a failure of the console itself: the report then goes
// to standard error.
struct RuntimeError {
  int code = 0;
  std::string place;
  bool console_failed = false;
};

// Input stopped at a read: end of input (signal 0) or a stop signal
// (SIGINT, SIGTERM, SIGHUP). The run then ends in order.
struct InputStopped {
  int signal = 0;
};

// The text of a run-time error report.
inline std::string RuntimeErrorText(const RuntimeError& e) {
  std::string number = std::to_string(e.code);
  while (number.size() < 3) number.insert(number.begin(), '0');
  return "Runtime error " + number + " at " + e.place + ".";
}

}  // namespace vellumark
