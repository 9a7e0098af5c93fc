// The configuration file VelCFG.wpd and the log file VelLOG.wpd.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game.h"

namespace vellumark {

void CheckallFiles(Game& g);
// The two files that carry the game from one run to the next.
enum class FileKind : std::int16_t { kConfig = 1, kLog = 2 };

void CheckForFiles(Game& g, FileKind kind);
void GetConfig(Game& g);
void PutConfig(Game& g);
void MakeLogFile(Game& g);

}  // namespace vellumark
