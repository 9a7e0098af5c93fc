/*
 * Gives the tone and tune calls empty bodies that return at once.
 */
#include "play/tunes.h"

namespace vellumark {

void Tone(Game&, int, int) {}
void FluteTune(Game&) {}
void MightyTune(Game&) {}
void ObjectTune(Game&) {}
void BadTune(Game&) {}
void WinningTune(Game&) {}
void LosingTune(Game&) {}

}  // namespace vellumark
