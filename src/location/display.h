// Showing the current location: normal, dark (word by word), its colours, and
// the markers of line 1 that make it dark.
#pragma once

#include <string_view>
#include <vector>

#include "game/game.h"

namespace vellumark {

// The normal display: lines 2 to 5 of the RoomRecord on a cleared screen.
void SeeRoom(Game& g);
// The dark display: lines 2 to 5 shown word by word, each word alone on the
// screen for a while.
void DarkDisplay(Game& g);
// The pause between two words of the dark display: DelayCount steps.
void WordPause(Game& g);
// Applies the colour tag of line 1, if any (ChangeColor says whether there
// was one). Called by GetRoom after each load.
void AtColor(Game& g);
// Dark := true for {DARK}, then false for {LIGHT}, then flipped for {TOGGLE}
// in line 1; without any of them it stays as it was.
void ReadDisplayMarkers(Game& g);

// The names a colour tag may use, in the order of the colour table.
std::vector<std::string_view> ColorNames();

}  // namespace vellumark
