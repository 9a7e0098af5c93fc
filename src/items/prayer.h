// Prayer and cursing.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void Prayer(Game& g);
void Curse(Game& g);

}  // namespace vellumark
