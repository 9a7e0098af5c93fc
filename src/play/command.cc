#include "play/command.h"

#include <algorithm>
#include <charconv>

#include "builder/viewer.h"
#include "items/items.h"
#include "location/current_location.h"
#include "play/command_table.h"

namespace vellumark {
namespace {

// Every turn's prompt, put together without the heap.
void WritePrompt(Game& g) {
  constexpr std::string_view kHead = "Moves: ";
  constexpr std::string_view kTail = " NSEWUDHQ ?: ";
  char text[kHead.size() + 6 + kTail.size()];  // a 16-bit count takes at most 6 characters
  char* end = std::copy(kHead.begin(), kHead.end(), text);
  end = std::to_chars(end, text + sizeof text, g.Moves).ptr;
  end = std::copy(kTail.begin(), kTail.end(), end);
  g.con.Write(std::string_view(text, static_cast<std::size_t>(end - text)));
}

}  // namespace

Text NormaliseCommand(std::string_view line) {
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  Text command = UpperCase(line);
  command += "                     ";  // 21 blanks: a word typed alone still ends in one
  if (BeginsWith(command, "GO ") && !Contains(command, "GO HOME")) {
    command = command.view().substr(3);
  }
  return command;
}

void ParseInput(Game& g) {
  Trace(g, "ParseInput");
  g.Parword.clear();
  g.NoWayPending = true;
  WriteLn(g);
  g.Oldposition = g.Position;
  if (g.DebugOn) {
    WriteLn(g, "Position:" + g.Position.str());
    WriteLn(g, "Parword:" + g.Parword.str());
  }
  if (!g.Holding.empty()) {
    WriteLn(g, "You are holding :" + g.Holding.str());
    WriteLn(g);
  }
  WritePrompt(g);
  const std::string typed = g.con.ReadLine();
  g.con.KeepCommandLine(typed);
  g.Parword = NormaliseCommand(typed);
  if (g.DebugOn) WriteLn(g, "Parword:" + g.Parword.str());

  RunCommandTable(g);

  if (g.Position.empty()) g.Position = g.Oldposition;
  if (BeginsWith(g.Parword, "Z ") && g.DebugOn) ZeeOut(g);
  if (g.Parword.empty()) g.NoWayPending = false;
  if (g.DebugOn) WriteLn(g, std::string("Done:") + FlagText(g.QuitGame));
  if (g.QuitGame) {
    // A row of this line (N, DAMN, PRAY) may have named a location that is not
    // loaded yet. It is loaded now, as the next turn would have: the item goes
    // into that location's own file, and a name without a file falls back to
    // where the player stood, so it never becomes the next run's start.
    // An item that cannot go there goes elsewhere, never nowhere.
    if (!(g.Position == g.LoadedPosition)) LoadCurrentLocation(g);
    PutDownAtEnd(g);
  }
}

}  // namespace vellumark
