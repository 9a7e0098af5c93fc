// The five-room chain builder, ZMAKEFIVE.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void MakeFive(Game& g);

}  // namespace vellumark
