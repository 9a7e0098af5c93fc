// Start-up, switches and the single exit of play.
#pragma once

#include <string>
#include <string_view>

#include "game/game.h"

namespace vellumark {

// Sets the state InitGame gives a run, builds TitleLine and writes it as
// the console's first line.
void InitGame(Game& g);
// The date and time of the title line.
std::string DateString(const LocalTime& now);
// Reads the switches: /? ends the run with the usage box, /DEBUG turns the
// trace on, /P stores the start position in the configuration file.
void CheckParams(Game& g);
// Runs the whole game; returns the exit code. Never calls exit(). While it
// runs, `*running` (when given) points at its state, so that the platform can
// see at any wait what an end of the run would leave.
int RunGame(Platform& platform, const GameState** running = nullptr);

}  // namespace vellumark
