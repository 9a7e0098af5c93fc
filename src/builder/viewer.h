// The record viewer (ZOUT) and the line editor (ZMODIFY).
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void ZeeOut(Game& g);
void ModifyLine(Game& g);

}  // namespace vellumark
