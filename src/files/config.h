// The configuration file VelCFG.wpd and the log file VelLOG.wpd.
#pragma once

#include <string>
#include <string_view>

#include "game/game.h"

namespace vellumark {

void CheckallFiles(Game& g);
void CheckForFiles(Game& g, int kind);
void GetConfig(Game& g);
void PutConfig(Game& g);
void MakeLogFile(Game& g);

// The configuration file as the first run writes it.
std::string FirstConfigText(const Game& g);

}  // namespace vellumark
