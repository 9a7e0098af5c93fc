#include "builder/make_five.h"

namespace vellumark {

void MakeFive(Game&) {}

}  // namespace vellumark
