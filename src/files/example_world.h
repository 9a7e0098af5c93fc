// The example world written on the first run.
#pragma once

#include <string_view>

#include "console/position_store.h"
#include "game/game.h"

namespace vellumark {

// Writes the first configuration file and the log, and the example world
// when the folder holds no position file yet. Only names that no entry
// matches are written: a file that exists keeps every byte. True when the
// example world was written.
bool MakeDummy(Game& g);

// True when some entry of the folder is a position file (a .wpd file other
// than the configuration and the log).
bool HoldsPositionFiles(PositionStore& store);

}  // namespace vellumark
