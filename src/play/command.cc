#include "play/command.h"

namespace vellumark {

void ParseInput(Game&) {}
void ShowHolding(Game&) {}

}  // namespace vellumark
