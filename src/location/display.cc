#include "location/display.h"

namespace vellumark {

void SeeRoom(Game&) {}
void DarkDisplay(Game&) {}
void WordPause(Game&) {}
void AtColor(Game&) {}

}  // namespace vellumark
