#include "items/items.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/world_files.h"
#include "game/world_lock.h"
#include "host/run_end.h"
#include "location/rewrite.h"
#include "location/room.h"
#include "text/characters.h"
#include "text/line_layout.h"
#include "text/name_match.h"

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

// `word` stands in `items` as a whole word, its characters as they are
// shown. An empty word, as the containment test has it, lies in every line
// that is not empty.
bool HasWord(std::string_view items, std::string_view word) {
  if (word.empty()) return !items.empty();
  for (auto found = FindName(items, word); found; found = FindName(items, word, found->at + 1)) {
    const std::size_t end = found->at + found->length;
    if ((found->at == 0 || items[found->at - 1] == ' ') &&
        (end == items.size() || items[end] == ' ')) {
      return true;
    }
  }
  return false;
}

// The words of a line, in order.
std::vector<std::string_view> Words(std::string_view items) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < items.size();) {
    const std::size_t blank = std::min(items.find(' ', at), items.size());
    if (blank > at) words.push_back(items.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// Line 12 with `item` put down, as a blank and the item after what lies
// there. When that is more than the line shows, the line is closed up
// (single blanks between words) and the item goes after the words it shows,
// the words behind them after it. nullopt when the item does not fit even
// so: a cut item would be lost. Lengths are in characters.
std::optional<std::string> WithItem(std::string_view items, std::string_view item) {
  constexpr std::size_t kShown = Str<100>::capacity();
  std::string appended = std::string(items) + ' ' + std::string(item);
  if (CharacterCount(appended) <= kShown) return appended;
  const std::vector<std::string_view> words = Words(items);
  std::string placed;
  std::size_t shown = 0;
  for (; shown < words.size(); ++shown) {
    std::string longer = placed;
    if (!longer.empty()) longer += ' ';
    longer += words[shown];
    if (CharacterCount(longer) > kShown) break;
    placed = std::move(longer);
  }
  if (!placed.empty()) placed += ' ';
  placed += item;
  if (CharacterCount(placed) > kShown) return std::nullopt;
  for (; shown < words.size(); ++shown) {
    placed += ' ';
    placed += words[shown];
  }
  return placed;
}

// The held item as it is written into the file FileName: in that file's text
// form, so that an item taken from a code page 437 file reads right in a
// UTF-8 one and the other way round. ASCII items are as they are.
std::string ItemInFileForm(Game& g) {
  const std::string item = g.Item.str();
  if (IsAsciiText(item)) return item;
  const auto source = g.store.OpenRead(g.FileName);
  if (!source) return item;
  std::string file;
  char buffer[4096];
  for (std::size_t n; (n = source->Read(buffer, sizeof buffer)) != 0;) file.append(buffer, n);
  return NameInFormOf(file, item);
}

enum class Drop { kNothingHeld, kDropped, kAlreadyHere, kNoRoom, kNoFile, kRefused, kWriteFailed };

struct PutDownResult {
  Drop drop;
  Refusal why = Refusal::kNone;
};

// Puts the held item into line 12 of `file_name` as it is now. With
// `even_if_here`, also when a word like it already lies there: a drop that
// the player did not ask for (before a take, at the end of a run) must never
// leave the item nowhere.
PutDownResult PutDown(Game& g, bool even_if_here) {
  TraceHolding(g, "DropTheItem");
  g.NoWayPending = false;
  g.Item = UpperCase(g.Item);
  g.Line(12) = UpperCase(g.Line(12));
  if (!g.HoldingItem) return {Drop::kNothingHeld};
  Drop result = Drop::kDropped;
  const std::string item = ItemInFileForm(g);
  // A file that cannot be written (a full disk, no right to write) keeps
  // the item in the hand, and the run goes on.
  const RewriteResult rewrite =
      RewriteLine(g, 12, [&](std::string_view line) -> std::optional<std::string> {
        const std::string items = UpperCaseAll(line);
        if (!even_if_here && HasWord(ShownLine(items), item)) {
          result = Drop::kAlreadyHere;
          return std::nullopt;
        }
        std::optional<std::string> placed = WithItem(items, item);
        result = placed ? Drop::kDropped : Drop::kNoRoom;
        return placed;
      });
  if (rewrite.outcome == Rewrite::kRefused) {
    if (rewrite.why == Refusal::kMissing) return {Drop::kNoFile};
    return {Drop::kRefused, rewrite.why};
  }
  if (rewrite.outcome == Rewrite::kWriteFailed) return {Drop::kWriteFailed};
  if (rewrite.outcome != Rewrite::kWritten) return {result};
  g.Holding.clear();
  g.HoldingItem = false;
  g.Item.clear();
  return {Drop::kDropped};
}

// A position name as the player knows it: a link target is padded to 8.
std::string_view WithoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

void Say(Game& g, const std::string& line) {
  WriteLn(g, line);
  WaitKey(g);
}

// Why a drop left the item in the hand; empty when it did not.
std::string KeptText(Game& g, const PutDownResult& put) {
  if (put.drop == Drop::kNoRoom) return "There is no room here for " + g.Item.str() + ".";
  if (put.drop == Drop::kRefused) return RefusalText(g, put.why);
  if (put.drop == Drop::kWriteFailed) {
    const std::string file = g.store.Resolve(g.FileName.view()).value_or(g.FileName.str());
    return "You still hold " + g.Item.str() + ": " + file + " could not be written.";
  }
  return {};
}

// SliceEm's work: why the file refused the change (kNone when it did not).
Refusal Slice(Game& g) {
  Trace(g, "SliceEm");
  // Cut from the file as it is now: an item someone else took meanwhile is
  // not there to take. What the game shows (the first 100 characters) is
  // searched; the item is cut out of the whole line. The item held is the
  // word as it stands in the file, in the file's form.
  bool found = false;
  std::string taken;
  const RewriteResult rewrite =
      RewriteLineOrEnd(g, 12, [&](std::string_view line) -> std::optional<std::string> {
        found = false;
        if (g.Item.empty()) {  // found in any line that shows something, and cuts nothing
          found = !ShownLine(line).empty();
          return found ? std::optional<std::string>(line) : std::nullopt;
        }
        std::string items = UpperCaseAll(line);
        const auto at = FindName(ShownLine(items), g.Item);
        if (!at) return std::nullopt;
        found = true;
        taken = items.substr(at->at, at->length);
        items.erase(at->at, at->length);
        return items;
      });
  if (rewrite.outcome == Rewrite::kRefused && rewrite.why != Refusal::kMissing) return rewrite.why;
  if (!found) return Refusal::kNone;
  if (!g.Item.empty()) g.Item = taken;
  g.HoldingItem = true;
  g.Holding = g.Item;
  return Refusal::kNone;
}

// TakeTheItem's work: why the file refused the take (kNone when it did not).
Refusal TakeFromLine(Game& g) {
  if (g.DebugOn) {
    TraceHolding(g, "TakeTheItem");
    WriteLn(g, "Item: " + g.Item.str());
    WriteLn(g, "Line12: " + g.Line(12).str());
  }
  g.NoWayPending = false;
  g.HoldingItem = false;
  g.Holding.clear();
  // The item word starts at the 6th character: TAKE and the one after it go.
  const Text command = UpperCase(g.Item);
  g.Item = FirstWord(Copy(command, 6, Text::capacity()));
  // Line 12 as the file holds it now; nothing is written unless the item is
  // there to be cut out.
  Trace(g, "MakeAddFile");
  NameCurrentFile(g);
  const RewriteResult now = RewriteLine(
      g, 12, [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
  if (now.outcome == Rewrite::kRefused && now.why != Refusal::kMissing) return now.why;
  g.Line(12) = UpperCase(g.Line(12));
  if (g.DebugOn) {
    WriteLn(g, "Item: " + g.Item.str());
    WriteLn(g, "###" + g.Item.str() + "###");
    WriteLn(g, "Line12: " + g.Line(12).str());
  }
  // The name typed matches the characters shown, whichever form the file is in.
  const auto found = FindName(g.Line(12), g.Item);
  if (g.DebugOn) {
    const long at = found ? static_cast<long>(found->at) + 1 : 0;
    WriteLn(g, "Item Position on Line12 :" + IntText(at));
    WriteLn(g, "###" + g.Line(12).str() + "###");
  }
  g.Takeit = found.has_value();
  if (g.DebugOn) WriteLn(g, std::string("Takeit:") + FlagText(g.Takeit));
  const Refusal refused = g.Takeit ? Slice(g) : Refusal::kNone;
  g.Takeit = false;
  return refused;
}

}  // namespace

std::string_view FirstWord(std::string_view text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string_view::npos ? text : text.substr(0, blank);
}

void TakeItem(Game& g) {
  TraceHolding(g, "TakeItem");
  // TAKE alone (or with two blanks) names no item: there is nothing to take,
  // so nothing held is put down and no file is written for it.
  const bool named = !FirstWord(Copy(UpperCase(g.Parword), 6, Text::capacity())).empty();
  std::string stop;   // why the TAKE goes no further: said once the lock is let go
  bool kept = false;  // what is held could not be put down, so nothing is taken
  bool taken = false;
  {
    // One hold for the whole TAKE: the put-down of what is held and the take
    // happen together, or, when the player ends the wait, neither does. It is
    // let go before any key wait, so no other game waits on a player reading.
    std::optional<WorldLock> lock;
    if (named) lock.emplace(g);
    if (g.HoldingItem && named) {
      NameCurrentFile(g);
      const PutDownResult put = PutDown(g, true);
      // What cannot be put down here stays in the hand, and nothing is taken.
      stop = KeptText(g, put);
      kept = !stop.empty() || put.drop == Drop::kNoFile;
    }
    if (!kept) {
      Trace(g, "TakeItem");
      WriteLn(g);
      g.Oldposition = g.Position;
      if (named) g.Item = UpperCase(g.Parword);  // when not, Item is what is held
      g.Parword = UpperCase(g.Line(12));
      if (named) {
        stop = RefusalText(g, TakeFromLine(g));
        taken = g.HoldingItem;
      } else {
        g.NoWayPending = false;
      }
    }
  }
  if (!stop.empty()) Say(g, stop);
  if (kept) return;
  WriteLn(g);
  if (!taken && stop.empty()) {
    WriteLn(g, "You can't take that.");
    WaitKey(g);
  }
}

void TakeTheItem(Game& g) {
  const Refusal refused = TakeFromLine(g);
  if (refused != Refusal::kNone) Say(g, RefusalText(g, refused));
}

void SliceEm(Game& g) {
  const Refusal refused = Slice(g);
  if (refused != Refusal::kNone) Say(g, RefusalText(g, refused));
}

void DropTheItem(Game& g) {
  NameCurrentFile(g);
  const std::string kept = KeptText(g, PutDown(g, false));
  if (!kept.empty()) Say(g, kept);
}

namespace {

// Where an item that cannot be put down where the player stood goes: Start
// first, then the first position file in byte order where it fits.
std::vector<std::string> PlacesAfterHere(Game& g) {
  std::vector<std::string> places = {std::string(kStartName)};
  static const std::optional<std::string> start = PositionStore::MatchKey(kStartName);
  std::vector<std::string> names = g.disk.List();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (IsPositionEntry(name) && PositionStore::MatchKey(name) != start) places.push_back(name);
  }
  return places;
}

}  // namespace

void PutDownAtEnd(Game& g) {
  NameCurrentFile(g);
  const Str<100> item = g.Item;
  const std::string stood(WithoutTrailingBlanks(g.Position));
  bool placed = false;
  try {
    const std::string here = g.FileName.str();
    const PutDownResult at_here = PutDown(g, true);
    if (at_here.drop == Drop::kDropped || at_here.drop == Drop::kNothingHeld) return;
    const std::vector<std::string> places = PlacesAfterHere(g);
    // A file that another program was saving all the while takes the item
    // once it is saved: those are tried again, in the same order, until one
    // takes it, for about half a minute in all (each try waits for its file
    // as a turn does), or until a further stop signal ends the waiting.
    const auto being_saved = [](const PutDownResult& put) {
      return put.drop == Drop::kRefused && put.why == Refusal::kKeepsChanging;
    };
    std::vector<std::string> again;
    const auto note_again = [&](const std::string& place) {
      const auto key = PositionStore::MatchKey(place);
      for (const std::string& noted : again) {
        if (PositionStore::MatchKey(noted) == key) return;
      }
      again.push_back(place);
    };
    if (being_saved(at_here)) note_again(here);
    const auto put_at = [&](const std::string& place) {
      g.FileName = place;
      const PutDownResult put = PutDown(g, true);
      if (being_saved(put)) note_again(place);
      if (put.drop != Drop::kDropped) return false;
      if (PositionStore::MatchKey(place) != PositionStore::MatchKey(here)) {
        const std::string_view name = std::string_view(place).substr(0, place.rfind('.'));
        WriteLn(g, item.str() + " could not be put down here; it lies at " + std::string(name) +
                       " now.");
      }
      return true;
    };
    for (const std::string& place : places) {
      if ((placed = put_at(place))) break;
    }
    constexpr int kTriesWhileSaved = 60;
    int tries_left = kTriesWhileSaved;
    for (bool told = false; !placed && !again.empty() && tries_left > 0; told = true) {
      const std::vector<std::string> round = std::exchange(again, {});
      if (!told) {
        const std::string file = g.store.Resolve(round.front()).value_or(round.front());
        WriteLn(
            g, "Another program is saving " + file + "; waiting to put down " + item.str() + "...");
        g.con.Flush();
      }
      for (const std::string& place : round) {
        if (tries_left-- == 0 || (placed = put_at(place))) break;
      }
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
    g.con.ReportFailure(item.str() + " could not be saved anywhere; you stood at " + stood + ".");
    throw ItemNotSaved{{4}};
  }
}

void LookatItem(Game& g) {
  g.NoWayPending = false;
  SetLinkFallback(g);
  Trace(g, "LookatItem");
  g.Parword.clear();
  WriteLn(g);
  g.Itemlist = UpperCase(g.Line(12));
  WriteLn(g);
  if (!g.Itemlist.empty()) {
    WriteLn(g, g.Line(12));
    LookLinkTarget(g);
    WaitKey(g);
  } else {
    WriteLn(g, "You don't see anything interesting.");
    WaitKey(g);
  }
}

void ShowHolding(Game& g) {
  WriteLn(g, g.Holding);
  WaitKey(g);
}

}  // namespace vellumark
