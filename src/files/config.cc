#include "files/config.h"

namespace vellumark {

void CheckForFiles(Game&, int) {}
void CheckallFiles(Game&) {}
void GetConfig(Game&) {}
void PutConfig(Game&) {}
void MakeLogFile(Game&) {}

}  // namespace vellumark
