// The example world written on the first run.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void MakeDummy(Game& g);

}  // namespace vellumark
