// The help screen and the usage box.
#pragma once

#include <string_view>

#include "play/game.h"

namespace vellumark {

void SeeCOMMAND(Game& g);
void UsageBox(Game& g);

}  // namespace vellumark
