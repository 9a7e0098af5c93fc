// The configuration file VelCFG.wpd and the log file VelLOG.wpd.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game.h"

namespace vellumark {

// The start-up look at both files: CheckForFiles for the configuration,
// then the log. Nothing depends on what it finds.
void CheckallFiles(Game& g);
// The two files that carry the game from one run to the next.
enum class FileKind : std::int16_t { kConfig = 1, kLog = 2 };

// Opens the file of `kind` for reading and closes it again; a missing file
// is no error here.
void CheckForFiles(Game& g, FileKind kind);
// Reads AttemptNumber, Position, DelayCount, WinOBJ and LoseOBJ from the
// configuration file. When no file matches its name this is a first run:
// the example world is written, explained, and the run ends (exit code 0).
void GetConfig(Game& g);
// The run has made its last move. With the log in place, the folder's watch
// comes down now, so the kernel frees it while the configuration is being
// rewritten; without a log the watch stays, so that the log is created
// without a listing of the folder.
void StopWatchingBeforeTheEnd(Game& g);
// Rewrites the configuration file from the state, in its own line ends; a
// failed write ends the run (run-time error 101) with the old file whole.
void PutConfig(Game& g);
// Appends the run's record to the log; a failed append is only warned of.
void MakeLogFile(Game& g);

}  // namespace vellumark
