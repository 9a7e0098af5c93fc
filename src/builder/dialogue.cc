#include "builder/dialogue.h"

#include <string>

#include "location/room.h"

namespace vellumark {

void WriteSavedAs(Game& g) {
  WriteLn(g, "This will be saved as " + g.FileName.str() + ".wpd for ease of editing in Wordpad");
}

bool Confirmed(Game& g) {
  const std::string answer = g.con.ReadLine();
  g.LastKey = answer.empty() ? '\r' : answer[0];
  return g.LastKey == 'Y' || g.LastKey == 'y' || g.LastKey == 'T' || g.LastKey == 't';
}

void SaveRecord(Game& g) {
  g.FileName += ".wpd";
  MakeAddFile(g);
}

}  // namespace vellumark
