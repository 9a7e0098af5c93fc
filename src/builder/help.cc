/*
 * Both functions return at once and leave the game state untouched.
 */
#include "builder/help.h"

namespace vellumark {

void SeeCOMMAND(Game&) {}
void UsageBox(Game&) {}

}  // namespace vellumark
