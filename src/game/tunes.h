// The speaker tunes.
#pragma once

#include <string_view>

#include "game/game.h"

namespace vellumark {

// One note: `hertz` for `milliseconds` nominal milliseconds.
void Tone(Game& g, int hertz, int milliseconds);
void FluteTune(Game& g);
void MightyTune(Game& g);
void ObjectTune(Game& g);
void BadTune(Game& g);
void WinningTune(Game& g);
void LosingTune(Game& g);

}  // namespace vellumark
