// Prayer and cursing.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// PRAY: asks to whom, and may set Position to where the answer leads; the
// next turn makes the move.
void Prayer(Game& g);
// A curse: one line in yellow, then a key.
void Curse(Game& g);

}  // namespace vellumark
