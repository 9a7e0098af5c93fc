// Showing the current location: normal, dark (word by word), and its colours.
#pragma once

#include <string_view>
#include <vector>

#include "game/game.h"

namespace vellumark {

void SeeRoom(Game& g);
void DarkDisplay(Game& g);
void WordPause(Game& g);
void AtColor(Game& g);

// The names a colour tag may use, in the order of the colour table.
std::vector<std::string_view> ColorNames();

}  // namespace vellumark
