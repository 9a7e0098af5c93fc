// The command interpreter.
#pragma once

#include <string_view>

#include "play/game.h"

namespace vellumark {

void ParseInput(Game& g);
void ShowHolding(Game& g);

}  // namespace vellumark
