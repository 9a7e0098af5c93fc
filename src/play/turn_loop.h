// The turn loop.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// Turn after turn: loads Position, shows it, makes the FINISH test and runs
// one command line. Returns when QuitGame is set; an ending never returns.
void PlayLoop(Game& g);
// After a turn without a move: the next of the rotating no-way messages and
// a key, while NoWayPending is set.
void NoWayMessage(Game& g);

}  // namespace vellumark
