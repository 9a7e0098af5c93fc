// The text of the configuration file VelCFG.wpd, in both of its forms.
#pragma once

#include <string>

#include "game/game.h"

namespace vellumark {

// The configuration file as the first run writes it.
std::string FirstConfigText(const Game& g);
// The configuration file as the end of a run writes it: the next attempt
// number, Position, DelayCount and the two objects, in the line ends the file
// was read with.
std::string ConfigText(const Game& g);

}  // namespace vellumark
