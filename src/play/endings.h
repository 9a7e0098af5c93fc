// The winning and losing endings; both end the run.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// The winning ending: the win screen and tune, a key, then Position :=
// Start, the configuration and the log are written, and the run ends.
[[noreturn]] void YouWin(Game& g);
// The losing ending, as YouWin with the lose screen and tune and two keys.
[[noreturn]] void YouLose(Game& g);

}  // namespace vellumark
