// The links of line 1 that report on their own: READ and the keyword link.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void ReadItem(Game& g);
void Keylink(Game& g);

}  // namespace vellumark
