#include "builder/builders.h"

namespace vellumark {

void ShowRoom(Game&) {}
void BuildRoom(Game&) {}
void JustLike(Game&) {}
void WriteBook(Game&) {}

}  // namespace vellumark
