// The record viewer (ZOUT) and the line editor (ZMODIFY).
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// ZOUT: shows the twelve lines of the RoomRecord with their labels and the
// link state, then a key.
void ZeeOut(Game& g);
// ZMODIFY: shows the record, asks for a line number and its new text, and
// changes that one line of the file as it is now.
void ModifyLine(Game& g);

}  // namespace vellumark
