#include "files/example_world.h"

namespace vellumark {

void MakeDummy(Game&) {}

}  // namespace vellumark
