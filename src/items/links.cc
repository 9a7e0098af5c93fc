#include "items/links.h"

#include <string>

#include "location/display.h"
#include "location/markers.h"
#include "location/room.h"

namespace vellumark {
namespace {

// Follows the "*" link of line 1 at once; GetRoom puts Position back to
// Oldposition when the target has no file.
void FollowStarLink(Game& g) {
  ReadLinkTarget(g);
  const std::string name = g.Position.str();
  GetRoom(g, name);
  SeeRoom(g);
}

// The link led nowhere when the player is still where the line had put him,
// or back at the fallback.
bool LedNowhere(const Game& g, const Str<100>& before) {
  return g.Position == before || g.Position == g.Oldposition;
}

}  // namespace

void ReadItem(Game& g) {
  const Str<100> before = g.Position;
  SetLinkFallback(g);
  Trace(g, "ReadItem");
  g.Parword.clear();
  WriteLn(g);
  g.Itemlist = UpperCase(g.Line(1));
  if (Contains(g.Itemlist, markers::kRead)) FollowStarLink(g);
  if (LedNowhere(g, before)) {
    WriteLn(g, "You find nothing to read! ");
    WaitKey(g);
  }
  if (g.DebugOn) {
    WriteLn(g, "Itemlist = " + g.Itemlist.str());
    WriteLn(g, g.DebugText1);
    WriteLn(g, g.DebugText2);
    WriteLn(g, g.DebugText3);
    WriteLn(g, "DEBUG After ReadItem ...");
    WriteLn(g, "Oldposition = " + g.Oldposition.str());
    WriteLn(g, "Position = " + g.Position.str());
    WriteLn(g, "Press a key to continue...");
    g.con.ReadLine();
  }
}

void Keylink(Game& g) {
  const Str<100> before = g.Position;
  SetLinkFallback(g);
  Trace(g, "Keylink");
  WriteLn(g);
  FollowStarLink(g);
  if (LedNowhere(g, before)) {
    WriteLn(g, "This isn't working! Try another approach! ");
    WaitKey(g);
  }
}

}  // namespace vellumark
