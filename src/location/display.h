// Showing the current location: normal, dark (word by word), and its colours.
#pragma once

#include <string_view>

#include "play/game.h"

namespace vellumark {

void SeeRoom(Game& g);
void DarkDisplay(Game& g);
void WordPause(Game& g);
void AtColor(Game& g);

}  // namespace vellumark
