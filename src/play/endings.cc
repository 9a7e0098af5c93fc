#include "play/endings.h"

#include "files/config.h"
#include "game/tunes.h"
#include "host/run_end.h"
#include "play/end_of_run.h"

namespace vellumark {
namespace {

void ShowObjects(Game& g) {
  if (!g.DebugOn) return;
  WriteLn(g, "Holding" + g.Holding.str());
  WriteLn(g, "WinOBJ" + g.WinOBJ.str());
  WriteLn(g, "LoseOBJ" + g.LoseOBJ.str());
}

// Waits for `keys` keys. The game is over already: when input ends or a stop
// signal comes, that counts as the awaited key and the run is still saved.
void AwaitKeys(Game& g, int keys) {
  try {
    for (int i = 0; i < keys; ++i) g.LastKey = g.con.ReadKey();
  } catch (const InputStopped&) {
  }
}

[[noreturn]] void SaveAndEnd(Game& g) {
  g.HoldingItem = false;  // the ending has used the object up
  g.Position = "Start";
  StopWatchingBeforeTheEnd(g);
  PutConfig(g);
  MakeLogFile(g);
  EndShowUsage(g);
}

}  // namespace

void YouWin(Game& g) {
  g.con.ClrScr();
  ShowObjects(g);
  g.con.GotoXY(38, 12);
  g.con.Write("You Win!");
  WinningTune(g);
  AwaitKeys(g, 1);
  SaveAndEnd(g);
}

void YouLose(Game& g) {
  g.con.ClrScr();
  ShowObjects(g);
  g.con.GotoXY(38, 12);
  g.con.Write("Sorry!!!!! You Lose!");
  g.con.GotoXY(38, 14);
  g.con.Write("Better Luck Next Time !!!!!");
  LosingTune(g);
  AwaitKeys(g, 2);
  SaveAndEnd(g);
}

}  // namespace vellumark
