// The command interpreter.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// Reads one command line, sets Oldposition and runs every row of the
// command table that matches; Q also puts the carried item down.
void ParseInput(Game& g);

// A typed line as the command table sees it: one leading blank removed,
// capitals, 21 blanks appended, and "GO " dropped unless the line says GO HOME.
Text NormaliseCommand(std::string_view line);

}  // namespace vellumark
