// The real front end for the process's standard input and output: the
// terminal when standard output is one, a plain transcript otherwise.
#pragma once

#include <functional>
#include <memory>

#include "host/clock.h"
#include "host/console.h"
#include "host/speaker.h"

namespace vellumark {

struct FrontEnd {
  std::unique_ptr<Console> console;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Speaker> speaker;
  // Gives the terminal back in its normal mode (nothing for a transcript);
  // called before the game's last step runs another program.
  std::function<void()> release_terminal;
};

// Sets up the console, the clock and the speaker, and the signal handling;
// a closed standard descriptor is given the null device first.
FrontEnd OpenFrontEnd();

}  // namespace vellumark
