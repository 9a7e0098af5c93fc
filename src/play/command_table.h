// The command table: one row per keyword test, run top to bottom on the
// normalised command line. Every row that matches runs, and later rows see
// what earlier ones changed (Parword, Position).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace vellumark {

enum class Match { kStart, kAnywhere };

struct CommandRow {
  int number;
  std::string_view keyword;  // kTheKeyword: the keyword of line 1, as it stands now
  Match match;
  bool (*condition)(const Game&);  // nullptr: no extra condition
  void (*action)(Game&);
};

// Every other row names a keyword of its own.
inline constexpr std::string_view kTheKeyword{};

// The rows of the command table, in the order they are tried.
std::span<const CommandRow> CommandTable();

// Whether `row` fires on the current Parword and state.
bool RowMatches(const Game& g, const CommandRow& row);

// Runs every matching row in order; the numbers of the rows that fired are
// added to `fired` when it is given.
void RunCommandTable(Game& g, std::vector<int>* fired = nullptr);

}  // namespace vellumark
