#include "game/game.h"

namespace vellumark {

Str<100>& GameState::Line(int n) {
  switch (n < 1 ? 1 : n) {
    case 1: return Line1;
    case 2: return Line2;
    case 3: return Line3;
    case 4: return Line4;
    case 5: return Line5;
    case 6: return Line6;
    case 7: return Line7;
    case 8: return Line8;
    case 9: return Line9;
    case 10: return Line10;
    case 11: return Line11;
    default: return Line12;
  }
}

void Trace(Game& g, std::string_view name) {
  if (g.DebugOn) WriteLn(g, name);
}

void WaitKey(Game& g) {
  g.LastKey = g.con.ReadKey();
  g.NoWayPending = false;
}

void Pause(Game& g, std::chrono::microseconds duration) {
  if (duration.count() <= 0) return;
  g.con.Flush();
  g.platform.clock.Sleep(duration);
}

}  // namespace vellumark
