#include "location/room.h"

namespace vellumark {

void GetRoom(Game&, std::string_view) {}
void MakeAddFile(Game&) {}
void ReadLinkTarget(Game&) {}
void LookLinkTarget(Game&) {}
void BackLinkTarget(Game&) {}
void ExtractKeyword(Game&) {}

}  // namespace vellumark
