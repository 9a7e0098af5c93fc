#include "builder/viewer.h"

namespace vellumark {

void ZeeOut(Game&) {}
void ModifyLine(Game&) {}

}  // namespace vellumark
