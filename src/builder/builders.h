// The room builders: ZBUILD, ZJUSTLIKE and ZWRITEBOOK, with their preview.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// The preview of the RoomRecord and the file it is to be saved as.
void ShowRoom(Game& g);
// ZBUILD: asks for every line of a new location, shows it, and saves it
// once the player confirms.
void BuildRoom(Game& g);
// ZJUSTLIKE: sets Memo and copies a location, without its items, under a
// new name.
void JustLike(Game& g);
// ZWRITEBOOK: builds a book page, reached by READ from here, with a link
// back, and saves it once the player confirms.
void WriteBook(Game& g);

}  // namespace vellumark
