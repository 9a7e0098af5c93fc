// Loading and saving the current location, and the links of its line 1.
#pragma once

#include <functional>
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
// How a rewrite of line 12 went.
enum class ItemsRewrite {
  kWritten,  // the file now holds the changed line 12
  kRefused,  // the change did not apply to line 12 as it is now; nothing written
  kMissing,  // the file cannot be opened now; nothing written
};

// Changes line 12 of the file FileName as it is now, not as it was loaded:
// under the folder's lock the file is read afresh, `change` alters that line
// 12 (false: it does not apply, nothing is written), and the file is replaced
// only if nobody changed it meanwhile (otherwise all of it is tried again).
// The RoomRecord then holds the file's lines as read, with the change.
// Exit code 4 when the file cannot be written.
ItemsRewrite RewriteItems(Game& g, const std::function<bool(Str<100>& items)>& change);
// Position := the 8-character target after the first "*", "?" or "@" of Line1.
void ReadLinkTarget(Game& g);
void LookLinkTarget(Game& g);
void BackLinkTarget(Game& g);
// Keyword := the word after the first "&" of Line1.
void ExtractKeyword(Game& g);

}  // namespace vellumark
