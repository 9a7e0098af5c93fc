// The five-room chain builder, ZMAKEFIVE.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// ZMAKEFIVE: from one base name, five locations in a chain (North to the
// next, South to the one before, the first back to here), saved once the
// player confirms.
void MakeFive(Game& g);

}  // namespace vellumark
