#include "play/orderly_end.h"

namespace vellumark {

void OrderlyEnd(Game&, int) {}

}  // namespace vellumark
