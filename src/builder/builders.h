// The room builders: ZBUILD, ZJUSTLIKE and ZWRITEBOOK, with their preview.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void ShowRoom(Game& g);
void BuildRoom(Game& g);
void JustLike(Game& g);
void WriteBook(Game& g);

}  // namespace vellumark
