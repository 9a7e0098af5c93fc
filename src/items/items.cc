#include "items/items.h"

namespace vellumark {

std::string_view FirstWord(std::string_view text) { return text; }
void TakeItem(Game&) {}
void TakeTheItem(Game&) {}
void SliceEm(Game&) {}
void DropTheItem(Game&) {}
void LookatItem(Game&) {}

}  // namespace vellumark
