#include "play/end_of_run.h"

#include <string>

#include "host/run_end.h"
#include "items/items.h"
#include "play/help.h"

namespace vellumark {

void EndShowUsage(Game& g) {
  Trace(g, "EndShowUsage");
  if (g.ShowUsage) UsageBox(g);
  g.con.Flush();
  // A stop signal while it ran ends the run as a stopped one.
  const int stopped = g.runner.Run("Exit", "win");
  throw RunEnd{stopped == 0 ? 0 : 128 + stopped};
}

bool PutDownBeforeTheEnd(Game& g) {
  if (!g.HoldingItem) return true;
  g.DebugOn = false;  // nothing waits for a key any more
  g.ending = true;
  try {
    PutDownAtEnd(g);
  } catch (const ItemNotSaved&) {
    return false;
  } catch (const RunEnd&) {
  } catch (const RuntimeError&) {
  } catch (const InputStopped&) {
  }
  return true;
}

int ReportError(Game& g, const RuntimeError& e) {
  const std::string text = RuntimeErrorText(e);
  bool shown = false;
  if (!e.console_failed) {
    try {
      g.con.WriteLn(text);
      g.con.Flush();
      shown = true;
    } catch (const RuntimeError&) {
    }
  }
  if (!shown) g.con.ReportFailure(text);
  return e.code;
}

}  // namespace vellumark
