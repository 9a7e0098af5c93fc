// Showing the current location: normal, dark (word by word), its colours, and
// the markers of line 1 that make it dark.
#pragma once

#include <string_view>
#include <vector>

#include "game/game.h"

namespace vellumark {

void SeeRoom(Game& g);
void DarkDisplay(Game& g);
void WordPause(Game& g);
void AtColor(Game& g);
// Dark := true for {DARK}, then false for {LIGHT}, then flipped for {TOGGLE}
// in line 1; without any of them it stays as it was.
void ReadDisplayMarkers(Game& g);

// The names a colour tag may use, in the order of the colour table.
std::vector<std::string_view> ColorNames();

}  // namespace vellumark
