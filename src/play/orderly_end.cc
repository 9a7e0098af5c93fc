#include "play/orderly_end.h"

#include "files/config.h"
#include "items/items.h"
#include "location/current_location.h"

namespace vellumark {

void OrderlyEnd(Game& g, int) {
  // A usage run reads and writes no file, however it stops.
  if (g.ShowUsage) return;
  g.ending = true;
  // Input has stopped: nothing may wait for a key any more (a load waits for
  // one while the trace is on).
  g.DebugOn = false;
  // The command in progress is abandoned: whatever it left in memory is
  // dropped by loading the location afresh (the log records its lines). The
  // item goes into the file as it is now, so lines in memory never reach a
  // file.
  LoadCurrentLocation(g);
  PutDownAtEnd(g);
  StopWatchingBeforeTheEnd(g);
  PutConfig(g);
  MakeLogFile(g);
}

}  // namespace vellumark
