/*
 * Counts the holds in the game, so only the outermost one takes the folder's lock.
 */
#include "game/world_lock.h"

namespace vellumark {

WorldLock::WorldLock(Game& g) : g_(g) {
  if (g_.world_locks == 0) {
    LockWait wait;
    wait.ending = g_.ending;
    wait.still_waiting = [&g] {
      WriteLn(g, kWorldHeldText);
      g.con.Flush();
    };
    lock_ = g_.disk.Lock(wait);
  }
  // Raised only once Lock has returned: a wait that ends in an exception leaves the count
  // unchanged.
  ++g_.world_locks;
}

WorldLock::~WorldLock() { --g_.world_locks; }

}  // namespace vellumark
