// The position a run starts from: always one whose file loads.
#pragma once

#include "game/game.h"

namespace vellumark {

// Keeps Position when its file loads. Otherwise a notice names it and the
// run starts from `earlier` or, when that does not load either, from Start;
// when not even Start loads, the run ends here with exit code 100.
void SettleStartPosition(Game& g, const Str<100>& earlier);

}  // namespace vellumark
