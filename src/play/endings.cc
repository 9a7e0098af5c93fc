#include "play/endings.h"

#include "console/run_end.h"

namespace vellumark {

void YouWin(Game&) { throw RunEnd{0}; }
void YouLose(Game&) { throw RunEnd{0}; }

}  // namespace vellumark
