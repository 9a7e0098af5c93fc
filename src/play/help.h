// The help screen and the usage box.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// H: shows the help screen, then a key.
void SeeCOMMAND(Game& g);
// The /? answer: clears the screen, shows the usage box and plays
// MightyTune. Called only by EndShowUsage, which then ends the run.
void UsageBox(Game& g);

}  // namespace vellumark
