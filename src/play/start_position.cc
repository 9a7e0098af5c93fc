/*
 * Tries the current position, then `earlier`, then Start, stopping at the first whose file loads;
 * a substitute is announced and waits for a key.
 */
#include "play/start_position.h"

#include <string>

#include "host/run_end.h"
#include "location/room.h"

namespace vellumark {

void SettleStartPosition(Game& g, const Str<100>& earlier) {
  if (PositionLoads(g, g.Position)) return;
  // Quoted, so that an empty name or trailing blanks show.
  const std::string missing = "Start position \"" + g.Position.str() + "\" not found";
  // If `earlier` is Start, it is just tried twice.
  for (const Str<100>& fallback : {earlier, Str<100>("Start")}) {
    if (!PositionLoads(g, fallback)) continue;
    g.Position = fallback;
    WriteLn(g, missing + "; playing from " + fallback.str() + ".");
    WaitKey(g);
    return;
  }
  WriteLn(g, missing + ", and Start.wpd is missing.");
  throw RunEnd{100};
}

}  // namespace vellumark
