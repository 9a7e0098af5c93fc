// The help screen and the usage box.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void SeeCOMMAND(Game& g);
void UsageBox(Game& g);

}  // namespace vellumark
