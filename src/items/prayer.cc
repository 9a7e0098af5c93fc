#include "items/prayer.h"

namespace vellumark {

void Prayer(Game&) {}
void Curse(Game&) {}

}  // namespace vellumark
