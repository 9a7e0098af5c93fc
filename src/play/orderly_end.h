// Ending a run in order when input stops or a stop signal arrives.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// Reloads the current location, puts a carried item down there, writes the
// configuration and the log. `signal` is 0 for end of input.
void OrderlyEnd(Game& g, int signal);

}  // namespace vellumark
