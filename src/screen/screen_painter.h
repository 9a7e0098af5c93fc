// Drawing the screen model on an ANSI/ECMA-48 terminal (a real one or a
// terminal widget): only what changed is redrawn, and cleared screens go
// into the terminal's scrollback.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "screen/screen.h"

namespace vellumark {

// The ANSI colour (0-7 normal, 8-15 bright) that shows PC colour `pc`
// (0-15): the two palettes order red, green and blue differently.
int AnsiColour(int pc);

// The SGR sequence that selects a cell's colours, from a reset; without
// `colours` only blinking is kept.
std::string SgrFor(const Cell& cell, bool colours = true);

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  bool operator==(const TerminalSize&) const = default;
};

// Works out the bytes that bring the terminal from what it shows to what the
// screen model holds. The 80x25 screen sits at the terminal's top left; a
// smaller terminal shows the part around the cursor and a notice line.
// Everything the painter returns is meant to reach the terminal, in order.
class ScreenPainter {
 public:
  // Off: no colour codes at all (NO_COLOR); everything else stays.
  void SetColours(bool on) { colours_ = on; }

  // Next paint starts a fresh page: the terminal's lines move up into its
  // scrollback and everything is drawn anew (at start and after a resume).
  void StartPage();
  // The terminal changed size: next paint clears it and draws everything.
  void Resize(TerminalSize size);
  TerminalSize size() const { return size_; }

  // `scrolled` is how many rows the model scrolled since the last paint,
  // or -1 when that is not known (after a clear).
  std::string Paint(const ScreenModel& model, int scrolled);
  // Just before the model is cleared: its rows that hold more than spaces go
  // into the terminal's scrollback, in order and in their colours, so a
  // player can scroll back to a screen the game has cleared. Lines already
  // in the scrollback stay; the next Paint draws the cleared screen.
  std::string KeepInScrollback(const ScreenModel& model);
  // Colours reset and the cursor on the line below the last one that holds
  // text, so a shell prompt does not overwrite the screen. A coloured
  // background alone is no text: a screen filled with it stays where it is.
  std::string Leave(const ScreenModel& model) const;

  static std::string Notice(TerminalSize size);

 private:
  enum class Start { kNone, kFreshPage, kClear };
  bool Small() const { return size_.columns < 80 || size_.rows < 25; }
  int VisibleRows() const;
  int VisibleColumns() const;
  // Paint and KeepInScrollback, appending to `out`: below them no call has
  // a string of its own to free.
  void PaintInto(std::string& out, const ScreenModel& model, int scrolled);
  void KeepInScrollbackInto(std::string& out, const ScreenModel& model);
  void MoveTo(std::string& out, int column, int row);
  void ForgetAll();
  void BeginPage(std::string& out);
  // Brings terminal row `row` to show the model row starting at `cells`.
  void DrawRow(std::string& out, int row, const Cell* cells);
  // Scrolls the rows that show the model up by `rows`.
  void ScrollUp(std::string& out, int rows);

  TerminalSize size_;
  Start start_ = Start::kFreshPage;
  std::array<Cell, 80 * 25> shown_{};
  std::array<bool, 80 * 25> known_{};
  int top_ = 0;            // model rows above the terminal's first row (small terminals)
  int cursor_column_ = 0;  // the terminal's cursor; 0 when not known
  int cursor_row_ = 0;
  std::optional<Cell> sgr_;  // the colours in effect; none when not known
  bool notice_shown_ = false;
  bool colours_ = true;
};

}  // namespace vellumark
