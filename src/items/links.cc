#include "items/links.h"

namespace vellumark {

void ReadItem(Game&) {}
void Keylink(Game&) {}

}  // namespace vellumark
