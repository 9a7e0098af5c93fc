// The five-room chain builder, ZMAKEFIVE.
#pragma once

#include <string_view>

#include "play/game.h"

namespace vellumark {

void MakeFive(Game& g);

}  // namespace vellumark
