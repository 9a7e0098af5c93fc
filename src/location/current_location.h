// Loading the current location again, with the places it falls back to.
#pragma once

#include "game/game.h"

namespace vellumark {

// Loads the current location afresh from its file: Position, or, when that
// cannot be loaded, LoadedPosition (where the player is shown), then
// Oldposition (where a move that cannot be made falls back to); the one
// loaded becomes Position. False when none loads; Position and the
// RoomRecord are then as they were.
bool LoadCurrentLocation(Game& g);

}  // namespace vellumark
