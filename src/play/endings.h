// The winning and losing endings; both end the run.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

[[noreturn]] void YouWin(Game& g);
[[noreturn]] void YouLose(Game& g);

}  // namespace vellumark
