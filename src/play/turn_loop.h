// The turn loop.
#pragma once

#include <string_view>

#include "play/game.h"

namespace vellumark {

void PlayLoop(Game& g);
void NoWayMessage(Game& g);

}  // namespace vellumark
