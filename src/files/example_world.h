// The example world written on the first run.
#pragma once

#include <string_view>

#include "game/game.h"
#include "store/position_store.h"

namespace vellumark {

// Writes the log, the example world when the folder holds no world of its
// own, and the first configuration file last, so a first run stopped part
// way is a first run again. Only names that no entry matches are written: a
// file that exists keeps every byte. True when the example world was written.
bool MakeDummy(Game& g);

// True when some entry of the folder is a position file (a .wpd file other
// than the configuration and the log) that is not a file of the example
// world holding exactly the example's bytes.
bool HoldsAWorld(Game& g);

}  // namespace vellumark
