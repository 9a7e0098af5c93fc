#include "play/command_table.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "builder/builders.h"
#include "builder/make_five.h"
#include "builder/viewer.h"
#include "items/items.h"
#include "items/links.h"
#include "items/prayer.h"
#include "location/current_location.h"
#include "location/display.h"
#include "location/markers.h"
#include "location/room.h"
#include "play/help.h"
#include "text/name_match.h"

namespace vellumark {
namespace {

// GetRoom may put Position back while it reads its argument, so it gets a copy.
void LoadPosition(Game& g) {
  const std::string name = g.Position.str();
  GetRoom(g, name);
}

void GoNorth(Game& g) { g.Position = g.Line(6); }
void GoSouth(Game& g) { g.Position = g.Line(7); }
void GoEast(Game& g) { g.Position = g.Line(8); }
void GoWest(Game& g) { g.Position = g.Line(9); }
void GoUp(Game& g) { g.Position = g.Line(10); }
void GoDown(Game& g) { g.Position = g.Line(11); }

bool MarkedNW(const Game& g) { return Contains(g.Line(1), markers::kNW); }
bool MarkedNE(const Game& g) { return Contains(g.Line(1), markers::kNE); }
bool MarkedSW(const Game& g) { return Contains(g.Line(1), markers::kSW); }
bool MarkedSE(const Game& g) { return Contains(g.Line(1), markers::kSE); }

void GoToHell(Game& g) { g.Position = "Hell"; }
void Quit(Game& g) { g.QuitGame = true; }
void SwitchDebug(Game& g) { g.DebugOn = !g.DebugOn; }

void ShowAt(Game& g, const char* position) {
  g.Position = position;
  LoadPosition(g);
  SeeRoom(g);
}
void Xyzzy(Game& g) { ShowAt(g, "Hell"); }
void Plugh(Game& g) { ShowAt(g, "Building"); }
bool OutOfHell(const Game& g) { return !Contains(g.Position, "Hell"); }
void GoHome(Game& g) { ShowAt(g, "Start"); }

// An earlier row of this line (CURSE, DAMN) may have set Position without
// loading it; taking and dropping rewrite the location's own file, so they
// work on the lines loaded from it, never on another location's. A location
// already loaded by this line (XYZZY, GO HOME) is not loaded again.
bool OnCurrentLocation(Game& g) { return g.Position == g.LoadedPosition || LoadCurrentLocation(g); }
void Take(Game& g) {
  if (OnCurrentLocation(g)) TakeItem(g);
}
void Drop(Game& g) {
  if (OnCurrentLocation(g)) DropTheItem(g);
}

bool KeylinkIsActive(const Game& g) { return g.KeylinkActive; }
void AttemptKeylink(Game& g) {
  if (g.DebugOn) WriteLn(g, "Attempting Keylink");
  Keylink(g);
}

void GoBack(Game& g) {
  BackLinkTarget(g);
  LoadPosition(g);
  SeeRoom(g);
}

using enum Match;

constexpr CommandRow kRows[] = {
    {1, "N ", kStart, nullptr, GoNorth},
    {2, "S ", kStart, nullptr, GoSouth},
    {3, "E ", kStart, nullptr, GoEast},
    {4, "W ", kStart, nullptr, GoWest},
    {5, "U ", kStart, nullptr, GoUp},
    {6, "D ", kStart, nullptr, GoDown},
    {7, "NW ", kStart, MarkedNW, ReadLinkTarget},
    {8, "NE ", kStart, MarkedNE, ReadLinkTarget},
    {9, "SW ", kStart, MarkedSW, ReadLinkTarget},
    {10, "SE ", kStart, MarkedSE, ReadLinkTarget},
    {11, "NORTHWEST ", kStart, MarkedNW, ReadLinkTarget},
    {12, "NORTHEAST ", kStart, MarkedNE, ReadLinkTarget},
    {13, "SOUTHWEST ", kStart, MarkedSW, ReadLinkTarget},
    {14, "SOUTHEAST ", kStart, MarkedSE, ReadLinkTarget},
    {15, "UP ", kStart, nullptr, GoUp},
    {16, "DOWN ", kStart, nullptr, GoDown},
    {17, "FUC", kStart, nullptr, Curse},
    {18, "CURSE", kAnywhere, nullptr, GoToHell},
    {19, "DAMN", kAnywhere, nullptr, GoToHell},
    {20, "SHI", kAnywhere, nullptr, Curse},
    {21, "Q ", kStart, nullptr, Quit},
    {22, "I ", kStart, nullptr, ShowHolding},
    {23, "ZOUT ", kStart, nullptr, ZeeOut},
    {24, "ZEEOUT ", kStart, nullptr, ZeeOut},
    {25, "ZMODIFY", kStart, nullptr, ModifyLine},
    {26, "ZBUILD ", kStart, nullptr, BuildRoom},
    {27, "ZMAKEFIVE ", kStart, nullptr, MakeFive},
    {28, "ZWRITEBOOK ", kStart, nullptr, WriteBook},
    {29, "ZJUSTLIKE ", kStart, nullptr, JustLike},
    {30, "ZSEECOMMAND ", kStart, nullptr, SeeCOMMAND},
    {31, "H ", kStart, nullptr, SeeCOMMAND},
    {32, "HELP ", kAnywhere, nullptr, SeeCOMMAND},
    {33, "DEBUG ", kAnywhere, nullptr, SwitchDebug},
    {34, "XYZZY", kAnywhere, nullptr, Xyzzy},
    {35, "PLUGH", kAnywhere, nullptr, Plugh},
    {36, "GO HOME", kAnywhere, OutOfHell, GoHome},
    {37, "TAKE", kStart, nullptr, Take},
    {38, "DROP ", kStart, nullptr, Drop},
    {39, "LOOK ", kStart, nullptr, LookatItem},
    {40, "R ", kStart, nullptr, ReadItem},
    {41, kTheKeyword, kAnywhere, KeylinkIsActive, AttemptKeylink},
    {42, "BACK", kAnywhere, nullptr, GoBack},
    {43, "READ ", kAnywhere, nullptr, ReadItem},
    {44, "PRAY ", kAnywhere, nullptr, Prayer},
};

}  // namespace

std::span<const CommandRow> CommandTable() { return kRows; }

bool RowMatches(const Game& g, const CommandRow& row) {
  const auto holds = [&] { return row.condition == nullptr || row.condition(g); };
  // The keyword comes from line 1, in that file's form: it matches what the
  // player types as it is shown.
  if (row.keyword == kTheKeyword) return holds() && FindName(g.Parword, g.Keyword).has_value();
  const bool found =
      row.match == kStart ? BeginsWith(g.Parword, row.keyword) : Contains(g.Parword, row.keyword);
  return found && holds();
}

namespace {

// The rows as sets of their places in the table, by the first byte of their
// keyword: a row can only match a line that holds that byte (at its start,
// for a row that matches there). The row of line 1's keyword may match any line.
using RowSet = std::uint64_t;
static_assert(std::size(kRows) <= 64, "a row set holds every row");

struct RowsByFirstByte {
  std::array<RowSet, 256> at_start{};
  std::array<RowSet, 256> anywhere{};
  RowSet every_line = 0;
};

constexpr RowsByFirstByte IndexRows() {
  RowsByFirstByte index;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const CommandRow& row = kRows[i];
    const RowSet bit = RowSet{1} << i;
    if (row.keyword.empty()) {
      index.every_line |= bit;
      continue;
    }
    const auto first = static_cast<unsigned char>(row.keyword.front());
    (row.match == kStart ? index.at_start : index.anywhere)[first] |= bit;
  }
  return index;
}

constexpr RowsByFirstByte kRowsByFirstByte = IndexRows();
// So the blanks that end every command line can be passed over.
static_assert(kRowsByFirstByte.at_start[' '] == 0 && kRowsByFirstByte.anywhere[' '] == 0,
              "no keyword begins with a blank");

// The line less its trailing blanks, eight at a time where it can.
std::string_view WithoutTrailingBlanks(std::string_view line) {
  constexpr char kEight[] = "        ";
  while (line.size() >= 8 && std::memcmp(line.data() + line.size() - 8, kEight, 8) == 0) {
    line.remove_suffix(8);
  }
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

// The rows that may match `parword`: every row that does is among them.
RowSet Candidates(std::string_view parword) {
  RowSet rows = kRowsByFirstByte.every_line;
  if (parword.empty()) return rows;
  rows |= kRowsByFirstByte.at_start[static_cast<unsigned char>(parword.front())];
  parword = WithoutTrailingBlanks(parword);
  for (const char c : parword) rows |= kRowsByFirstByte.anywhere[static_cast<unsigned char>(c)];
  return rows;
}

}  // namespace

void RunCommandTable(Game& g, std::vector<int>* fired) {
  RowSet left = Candidates(g.Parword);
  while (left != 0) {
    const int i = std::countr_zero(left);
    const RowSet done = (RowSet{2} << i) - 1;  // this row and those before it
    left &= ~done;
    const CommandRow& row = kRows[i];
    if (!RowMatches(g, row)) continue;
    if (fired != nullptr) fired->push_back(row.number);
    row.action(g);
    left = Candidates(g.Parword) & ~done;  // the action may have changed Parword
  }
}

}  // namespace vellumark
