// How a run ends: the single way out of play, and what every end does first.
#pragma once

#include "game/game.h"
#include "host/run_end.h"

namespace vellumark {

// Shows the usage box when /? asked for it, runs the "Exit" program and ends
// the run: exit code 0, or 128 + the signal that stopped that program.
[[noreturn]] void EndShowUsage(Game& g);

// Every end of a run puts the carried item down first; whatever fails while
// doing so, the run ends as it was going to, unless the item could be saved
// nowhere (false; standard error has said so).
bool PutDownBeforeTheEnd(Game& g);

// Shows why the run ends on the console, or on standard error when the
// console cannot show it; returns the exit code.
int ReportError(Game& g, const RuntimeError& e);

}  // namespace vellumark
