#include "play/turn_loop.h"

namespace vellumark {

void PlayLoop(Game&) {}
void NoWayMessage(Game&) {}

}  // namespace vellumark
