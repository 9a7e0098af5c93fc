// The command interpreter.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void ParseInput(Game& g);

// A typed line as the command table sees it: one leading blank removed,
// capitals, 21 blanks appended, and "GO " dropped unless the line says GO HOME.
Text NormaliseCommand(std::string_view line);

}  // namespace vellumark
