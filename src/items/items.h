// The carried item: TAKE, DROP and LOOK.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

void TakeItem(Game& g);
void TakeTheItem(Game& g);
void SliceEm(Game& g);
void DropTheItem(Game& g);
void LookatItem(Game& g);
// The characters in front of the first blank (the whole text when it has none).
std::string_view FirstWord(std::string_view text);

// Loads the current location afresh from its file: Position, or, when that
// cannot be loaded, Oldposition (where a move that cannot be made falls
// back to), which then becomes Position. False when neither loads; Position
// and the RoomRecord are then as they were.
bool LoadCurrentLocation(Game& g);

}  // namespace vellumark
