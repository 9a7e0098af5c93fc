/*
 * Trace, key and pause helpers over a Game's console and clock.
 */
#include "game/game.h"

namespace vellumark {

void Trace(Game& g, std::string_view name) {
  if (g.DebugOn) WriteLn(g, name);
}

void WaitKey(Game& g) {
  g.LastKey = g.con.ReadKey();
  g.NoWayPending = false;
}

void Pause(Game& g, std::chrono::microseconds duration) {
  // A zero or negative pause does not flush either.
  if (duration.count() <= 0) return;
  g.con.Flush();
  g.clock.Sleep(duration);
}

}  // namespace vellumark
