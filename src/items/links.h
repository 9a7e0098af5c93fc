// The links of line 1 that report on their own: READ and the keyword link.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// READ: when Line(1) holds READ, follows its "*" link; one that leads
// nowhere says there is nothing to read.
void ReadItem(Game& g);
// The keyword of Line(1) typed: follows the "*" link, or says it leads nowhere.
void Keylink(Game& g);

}  // namespace vellumark
