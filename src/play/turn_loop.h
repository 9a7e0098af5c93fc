// The turn loop.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void PlayLoop(Game& g);
void NoWayMessage(Game& g);

}  // namespace vellumark
