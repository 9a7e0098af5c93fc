#include "items/items.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/run_end.h"
#include "game/world_lock.h"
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

void NameCurrentFile(Game& g) {
  Text name = g.Position;
  name += ".wpd";
  g.FileName = name;
}

// `word` stands in `items` as a whole word. An empty word, as the design's
// containment test has it, lies in every line that is not empty.
bool HasWord(std::string_view items, std::string_view word) {
  if (word.empty()) return !items.empty();
  for (std::size_t at = items.find(word); at != std::string_view::npos;
       at = items.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || items[at - 1] == ' ') && (end == items.size() || items[end] == ' ')) {
      return true;
    }
  }
  return false;
}

// The blanks that takes leave behind, closed up: single blanks between words.
std::string ClosedUp(std::string_view items) {
  std::string out;
  for (char c : items) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Line 12 with `item` put down, as a blank and the item after what lies
// there; when that is too long, after the line closed up. nullopt when the
// item does not fit even so: a cut item would be lost.
std::optional<Str<100>> WithItem(std::string_view items, std::string_view item) {
  if (items.size() + 1 + item.size() <= Str<100>::capacity()) {
    return Str<100>(std::string(items) + ' ' + std::string(item));
  }
  std::string closed = ClosedUp(items);
  if (!closed.empty()) closed += ' ';
  closed += item;
  if (closed.size() > Str<100>::capacity()) return std::nullopt;
  return Str<100>(closed);
}

enum class Drop { kNothingHeld, kDropped, kAlreadyHere, kNoRoom, kNoFile };

// Puts the held item into line 12 of `file_name` as it is now. With
// `even_if_here`, also when a word like it already lies there: a drop that
// the player did not ask for (before a take, at the end of a run) must never
// leave the item nowhere.
Drop PutDown(Game& g, bool even_if_here) {
  TraceHolding(g, "DropTheItem");
  g.NoWayPending = false;
  g.Item = UpperCase(g.Item);
  g.Line12 = UpperCase(g.Line12);
  if (!g.HoldingItem) return Drop::kNothingHeld;
  Drop result = Drop::kDropped;
  const ItemsRewrite rewrite = RewriteItems(g, [&](Str<100>& items) {
    items = UpperCase(items);
    if (!even_if_here && HasWord(items, g.Item)) {
      result = Drop::kAlreadyHere;
      return false;
    }
    const auto placed = WithItem(items, g.Item);
    if (!placed) {
      result = Drop::kNoRoom;
      return false;
    }
    items = *placed;
    return true;
  });
  if (rewrite == ItemsRewrite::kMissing) return Drop::kNoFile;
  if (rewrite == ItemsRewrite::kRefused) return result;
  g.Holding.clear();
  g.HoldingItem = false;
  g.Item.clear();
  return Drop::kDropped;
}

// A position name as the player knows it: a link target is padded to 8.
std::string_view WithoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

void SayNoRoom(Game& g) {
  WriteLn(g, "There is no room here for " + g.Item.str() + ".");
  WaitKey(g);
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
  const Str<100> shown = g.LoadedPosition;
  if (TryLoad(g, here)) return true;
  if (!(shown == here) && TryLoad(g, shown)) return true;
  if (!(g.Oldposition == here) && !(g.Oldposition == shown) && TryLoad(g, g.Oldposition)) {
    return true;
  }
  g.Position = here;
  return false;
}

void TakeItem(Game& g) {
  TraceHolding(g, "TakeItem");
  // TAKE alone (or with two blanks) names no item: there is nothing to take,
  // so nothing held is put down and no file is written for it.
  const bool named = !FirstWord(Copy(UpperCase(g.Parword), 6, Text::capacity())).empty();
  // One hold for the whole TAKE: the put-down of what is held and the take
  // happen together, or, when the player ends the wait, neither does.
  std::optional<WorldLock> lock;
  if (named) lock.emplace(g);
  if (g.HoldingItem && named) {
    NameCurrentFile(g);
    const Drop dropped = PutDown(g, true);
    // What cannot be put down here stays in the hand, and nothing is taken.
    if (dropped == Drop::kNoRoom) return SayNoRoom(g);
    if (dropped == Drop::kNoFile) return;
  }
  Trace(g, "TakeItem");
  WriteLn(g);
  g.Oldposition = g.Position;
  if (named) g.Item = UpperCase(g.Parword);  // when not, Item is what is held
  g.Parword = UpperCase(g.Line12);
  if (named) {
    TakeTheItem(g);
  } else {
    g.NoWayPending = false;
  }
  WriteLn(g);
  if (!g.HoldingItem || !named) {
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
  NameCurrentFile(g);
  RewriteItems(g, [](Str<100>& items) {
    items = UpperCase(items);
    return true;
  });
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
  // Cut from the file as it is now: an item someone else took meanwhile is
  // not there to take.
  const ItemsRewrite rewrite = RewriteItems(g, [&](Str<100>& items) {
    items = UpperCase(items);
    const long at = static_cast<long>(Pos(g.Item, items));
    if (at == 0) return false;
    const long length = static_cast<long>(g.Item.size());
    Text rest = Copy(items, 1, at - 1);
    rest += Copy(items, at + length, Text::capacity());
    items = rest;
    return true;
  });
  if (rewrite != ItemsRewrite::kWritten) return;
  g.HoldingItem = true;
  g.Holding = g.Item;
}

void DropTheItem(Game& g) {
  NameCurrentFile(g);
  if (PutDown(g, false) == Drop::kNoRoom) SayNoRoom(g);
}

void PutDownAtEnd(Game& g) {
  NameCurrentFile(g);
  const Str<100> item = g.Item;
  const std::string stood(WithoutTrailingBlanks(g.Position));
  std::optional<RunEnd> failed;  // a write that failed still ends the run so
  bool placed = false;
  try {
    try {
      const Drop here = PutDown(g, true);
      if (here == Drop::kDropped || here == Drop::kNothingHeld) return;
    } catch (const RunEnd& end) {
      failed = end;
    }
    // Elsewhere, then: Start first, then the first position file where it fits.
    std::vector<std::string> places = {"Start.wpd"};
    std::vector<std::string> names = g.store.disk().List();
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const auto key = PositionStore::MatchKey(name);
      if (!key || !key->ends_with(".WPD")) continue;
      if (*key == "START.WPD" || *key == "VELCFG.WPD" || *key == "VELLOG.WPD") continue;
      places.push_back(name);
    }
    for (const std::string& place : places) {
      g.FileName = place;
      try {
        if (PutDown(g, true) != Drop::kDropped) continue;
      } catch (const RunEnd& end) {
        if (!failed) failed = end;
        continue;
      }
      const std::string_view name = std::string_view(place).substr(0, place.rfind('.'));
      WriteLn(g, item.str() + " could not be put down here; it lies at " + std::string(name) +
                     " now.");
      placed = true;
      break;
    }
  } catch (const InputStopped&) {
    // A stop during play ends the run in order, which puts the item down
    // then; once the run is ending, a further stop ends the waiting.
    if (!g.ending) throw;
  }
  if (!placed) {
    // The run ends here, so the item is no longer in the hand: said once.
    g.HoldingItem = false;
    g.Holding.clear();
    g.con.ReportFailure(item.str() + " could not be saved anywhere; you stood at " + stood +
                        ".");
    throw ItemNotSaved{{4}};
  }
  if (failed) throw *failed;
}

void LookatItem(Game& g) {
  g.NoWayPending = false;
  SetLinkFallback(g);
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
