#include "game/game.h"

namespace vellumark {

Str<100>& GameState::Line(int n) {
  Str<100>* const lines[12] = {&Line1, &Line2, &Line3, &Line4,  &Line5,  &Line6,
                               &Line7, &Line8, &Line9, &Line10, &Line11, &Line12};
  return *lines[(n < 1 ? 1 : n > 12 ? 12 : n) - 1];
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
