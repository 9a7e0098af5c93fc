// The speaker tunes.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// One note: `hertz` for `milliseconds` nominal milliseconds.
void Tone(Game& g, int hertz, int milliseconds);
// Each plays its notes with Tone, in order.
void FluteTune(Game& g);   // at start-up and on arrival at a {FLUTE} location
void MightyTune(Game& g);  // with the usage box and on arrival at a {MIGHTY} location
void ObjectTune(Game& g);  // after a turn without a move where the winning or losing object lies
void BadTune(Game& g);     // on arrival at a {BAD} location
// The tunes of the winning and the losing ending.
void WinningTune(Game& g);
void LosingTune(Game& g);

}  // namespace vellumark
