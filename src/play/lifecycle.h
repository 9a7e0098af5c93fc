// Start-up, switches and the single exit of play.
#pragma once

#include <string>
#include <string_view>

#include "game/game.h"

namespace vellumark {

void InitGame(Game& g);
// The date and time of the title line.
std::string DateString(const LocalTime& now);
void CheckParams(Game& g);
[[noreturn]] void EndShowUsage(Game& g);
// Runs the whole game; returns the exit code. Never calls exit().
int RunGame(Platform& platform);

}  // namespace vellumark
