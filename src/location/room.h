// Loading and saving the current location, and the links of its line 1.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// Loads the position file of `name` into the RoomRecord; counts a move.
void GetRoom(Game& g, std::string_view name);
// Whether GetRoom would find and open a file for `name`; loads nothing.
bool PositionLoads(Game& g, std::string_view name);
// Oldposition := Position, where a link that leads nowhere leaves the player.
// When an earlier row of the line named a place that cannot be loaded (an
// empty link, a name without a file), the location shown instead: the record
// in memory comes from there, and a move back to nowhere would be no place.
void SetLinkFallback(Game& g);
// Writes the RoomRecord to the file named by FileName; exit code 4 on failure.
// The file the record was loaded from keeps its line ends; any other gets CR LF.
void MakeAddFile(Game& g);
// Position := the 8-character target after the first "*" of Line1 (READ
// and the keyword link).
void ReadLinkTarget(Game& g);
// Position := the 8-character target after the first "?" of Line1 (LOOK).
void LookLinkTarget(Game& g);
// Position := the 8-character target after the first "@" of Line1 (BACK).
void BackLinkTarget(Game& g);
// Keyword := the word after the first "&" of Line1.
void ExtractKeyword(Game& g);

}  // namespace vellumark
