#include "items/items.h"

#include <string>

#include "location/room.h"

namespace vellumark {
namespace {

void TraceHolding(Game& g, std::string_view name) {
  if (!g.DebugOn) return;
  WriteLn(g, name);
  WriteLn(g, g.Parword);
  WriteLn(g, "Holding: " + g.Holding.str());
  WriteLn(g, std::string("HoldingItem: ") + FlagText(g.HoldingItem));
}

// Every change to Line12 is written at once to the current location's file.
void SaveCurrentLocation(Game& g) {
  Text name = g.Position;
  name += ".wpd";
  g.FileName = name;
  MakeAddFile(g);
}

// Loads `name`; false when its file cannot be opened. A failed load puts
// Position back to Oldposition, so Oldposition is emptied for the call: no
// loaded name is empty.
bool TryLoad(Game& g, const Str<100> name) {
  if (name.empty()) return false;
  const Str<100> fallback = g.Oldposition;
  const std::string file = name.str();
  g.Oldposition.clear();
  g.Position = name;
  bool loaded = false;
  try {
    GetRoom(g, file);
    loaded = !g.Position.empty();
  } catch (...) {
    g.Oldposition = fallback;
    g.Position = name;
    throw;
  }
  g.Oldposition = fallback;
  g.Position = name;
  return loaded;
}

}  // namespace

std::string_view FirstWord(std::string_view text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string_view::npos ? text : text.substr(0, blank);
}

bool LoadCurrentLocation(Game& g) {
  const Str<100> here = g.Position;
  if (TryLoad(g, here)) return true;
  if (!(g.Oldposition == here) && TryLoad(g, g.Oldposition)) return true;
  g.Position = here;
  return false;
}

void TakeItem(Game& g) {
  TraceHolding(g, "TakeItem");
  if (g.HoldingItem) DropTheItem(g);
  Trace(g, "TakeItem");
  WriteLn(g);
  g.Oldposition = g.Position;
  g.Item = UpperCase(g.Parword);
  g.Parword = UpperCase(g.Line12);
  TakeTheItem(g);
  WriteLn(g);
  if (!g.HoldingItem) {
    WriteLn(g, "You can't take that.");
    WaitKey(g);
  }
}

void TakeTheItem(Game& g) {
  if (g.DebugOn) {
    TraceHolding(g, "TakeTheItem");
    WriteLn(g, "Item: " + g.Item.str());
    WriteLn(g, "Line12: " + g.Line12.str());
  }
  g.NoWayPending = false;
  g.HoldingItem = false;
  g.Holding.clear();
  // The item word starts at the 6th character: TAKE and the one after it go.
  const Text command = UpperCase(g.Item);
  g.Item = FirstWord(Copy(command, 6, Text::capacity()));
  g.Line12 = UpperCase(g.Line12);
  SaveCurrentLocation(g);
  if (g.DebugOn) {
    WriteLn(g, "Item: " + g.Item.str());
    WriteLn(g, "###" + g.Item.str() + "###");
    WriteLn(g, "Line12: " + g.Line12.str());
    WriteLn(g, "Item Position on Line12 :" + IntText(static_cast<long>(Pos(g.Item, g.Line12))));
    WriteLn(g, "###" + g.Line12.str() + "###");
  }
  g.Takeit = Contains(g.Line12, g.Item);
  if (g.DebugOn) WriteLn(g, std::string("Takeit:") + FlagText(g.Takeit));
  if (g.Takeit) SliceEm(g);
  g.Takeit = false;
}

void SliceEm(Game& g) {
  Trace(g, "SliceEm");
  const long at = static_cast<long>(Pos(g.Item, g.Line12));
  const long length = static_cast<long>(g.Item.size());
  Text rest = Copy(g.Line12, 1, at - 1);
  rest += Copy(g.Line12, at + length, Text::capacity());
  g.Line12 = rest;
  g.HoldingItem = true;
  g.Holding = g.Item;
  MakeAddFile(g);
}

void DropTheItem(Game& g) {
  TraceHolding(g, "DropTheItem");
  g.NoWayPending = false;
  g.Item = UpperCase(g.Item);
  g.Line12 = UpperCase(g.Line12);
  if (!g.HoldingItem) return;
  if (Contains(g.Line12, g.Item)) return;
  g.Holding.clear();
  Text items = g.Line12;
  items += ' ';
  items += g.Item;
  g.Line12 = items;
  g.HoldingItem = false;
  g.Item.clear();
  SaveCurrentLocation(g);
}

void LookatItem(Game& g) {
  g.NoWayPending = false;
  g.Oldposition = g.Position;
  Trace(g, "LookatItem");
  g.Parword.clear();
  WriteLn(g);
  g.Itemlist = UpperCase(g.Line12);
  WriteLn(g);
  if (!g.Itemlist.empty()) {
    WriteLn(g, g.Line12);
    LookLinkTarget(g);
    WaitKey(g);
  } else {
    WriteLn(g, "You don't see anything interesting.");
    WaitKey(g);
  }
}

}  // namespace vellumark
