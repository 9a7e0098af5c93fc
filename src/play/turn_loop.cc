/*
 * Plays the game turn by turn until QuitGame is set or an ending leaves the loop. Comparing
 * Position with Oldposition steers the turn: a difference before the command means an arrival and
 * may play tunes, while equality after it means nothing moved and may bring a no-way message.
 * NoWayCount and NoWayPending carry the message rotation across turns.
 */
#include "play/turn_loop.h"

#include <string>

#include "game/tunes.h"
#include "location/display.h"
#include "location/markers.h"
#include "location/room.h"
#include "play/command.h"
#include "play/endings.h"

namespace vellumark {
namespace {

std::string_view NoWayText(int count) {
  switch (count) {
    case 1:
      return "             There is no way to go in that direction.";
    case 2:
    case 4:
    case 8:
      return "             There is no where to go in that direction.";
    case 3:
      return "             Sorry, you cannot go that way.";
    case 5:
      return "             You can't go that way...";
    case 6:
      return "             You seem to be a bit lost!";
    case 7:
      return "             When was the last time you prayed ?";
    case 9:
      return "             You seem a bit frustrated. ";
    default:
      return "              Try to pray!";
  }
}

void PlayArrivalTunes(Game& g) {
  if (Contains(g.Line(1), markers::kFlute)) FluteTune(g);
  if (Contains(g.Line(1), markers::kMighty)) MightyTune(g);
  if (Contains(g.Line(1), markers::kBad)) BadTune(g);
}

void WriteObjects(Game& g) {
  WriteLn(g, "Holding" + g.Holding.str());
  WriteLn(g, "WinOBJ" + g.WinOBJ.str());
  WriteLn(g, "LoseOBJ" + g.LoseOBJ.str());
}

void AnswerNoMove(Game& g) {
  if (!Contains(g.Parword, "H")) NoWayMessage(g);
  if (g.DebugOn) {
    WriteLn(g, "Debug : WinOBJ: " + g.WinOBJ.str());
    WriteLn(g, "Debug : LoseOBJ:" + g.LoseOBJ.str());
    WriteLn(g, "Debug : Line12: " + g.Line(12).str());
  }
  if (Contains(g.Line(12), g.WinOBJ)) ObjectTune(g);
  if (Contains(g.Line(12), g.LoseOBJ)) ObjectTune(g);
}

}  // namespace

void PlayLoop(Game& g) {
  g.QuitGame = false;
  for (;;) {
    const std::string name = g.Position.str();  // GetRoom may change Position
    GetRoom(g, name);
    g.KeylinkActive = false;
    ReadDisplayMarkers(g);
    if (Contains(g.Line(1), markers::kKeyword)) {
      g.KeylinkActive = true;
      ExtractKeyword(g);
    }
    if (g.Dark) {
      DarkDisplay(g);
    } else {
      SeeRoom(g);
    }
    if (g.DebugOn) WriteObjects(g);
    if (!(g.Position == g.Oldposition)) PlayArrivalTunes(g);
    if (Contains(g.Line(1), markers::kFinish)) {
      // WinOBJ is compared first, so holding an item that is both objects wins; two empty names
      // match as well.
      if (g.Holding == g.WinOBJ) {
        YouWin(g);
      } else if (g.Holding == g.LoseOBJ) {
        YouLose(g);
      }
    }
    ParseInput(g);
    if (g.Position == g.Oldposition && !g.QuitGame) AnswerNoMove(g);
    if (g.QuitGame) return;
  }
}

void NoWayMessage(Game& g) {
  g.con.ClrScr();
  for (int i = 0; i < 7; ++i) WriteLn(g);
  // Counted even when nothing is shown, so a silent call uses up a text: from 0, the next shown
  // one is number 2.
  Inc(g.NoWayCount);
  if (g.NoWayPending) {
    WriteLn(g, NoWayText(g.NoWayCount));
    WaitKey(g);
    Inc(g.Moves);
  }
  // After 20 the count restarts, so the next call gets text 1.
  if (g.NoWayCount >= 20) g.NoWayCount = 0;
  g.NoWayPending = true;
}

}  // namespace vellumark
