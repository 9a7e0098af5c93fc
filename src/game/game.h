// The game: the whole state of a run and its platform services.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/line_number.h"
#include "game/output_first_disk.h"
#include "host/clock.h"
#include "host/console.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "store/position_store.h"
#include "text/bounded.h"
#include "text/text_file.h"

namespace vellumark {

// Whether tunes are played. Off, a tune is neither heard nor waited for, so
// the prompt comes at once.
enum class Sound { kOn, kOff };

// Everything a run reaches outside itself.
struct Platform {
  Console& console;
  Speaker& speaker;
  Clock& clock;
  Disk& disk;
  ProgramRunner& runner;
  std::vector<std::string> args;  // the command-line arguments, program name excluded
  Sound sound = Sound::kOn;       // kOff: the player or the front end turned sound off
};

// The plain state of a run: values only, so a copy of it can be kept and put
// back (the world tools try many commands from one moment of play).
struct GameState {
  // --- The record: the one location held in memory.
  // RoomRecord: the twelve lines of the current position file, Line(1) to
  // Line(12): the name and markers, four lines of description, the six
  // exits and the items lying there.
  std::array<Str<100>, LineNumber::kLast> RoomRecord;
  Str<100>& Line(LineNumber n) { return RoomRecord[n.index()]; }
  const Str<100>& Line(LineNumber n) const { return RoomRecord[n.index()]; }
  // The file the RoomRecord was read from and how it ends its lines, so that
  // rewriting it keeps the author's style.
  Str<20> RoomFileName;
  LineEnd RoomLineEnd = LineEnd::kCrLf;
  // How many of the twelve lines that file held when it was read: one that
  // had them all and now has fewer is being saved by someone this moment.
  int RoomLines = 0;
  Str<20> FileName;  // the position file being read or written, with ".wpd"

  // --- The player.
  // The current location's name: its position file without ".wpd". A move
  // is nothing but a new value; the next turn loads it.
  Str<100> Position;
  // Position as it was when the command line was read; a move that cannot
  // be made falls back to it.
  Str<100> Oldposition;
  // The position whose file the RoomRecord was last loaded from: where the
  // player is and what the screen shows, while Position may already name a
  // place that a row of the command line chose but nothing has loaded yet.
  Str<100> LoadedPosition;
  std::int16_t Moves = 0;    // the move counter shown in the prompt
  Str<100> Holding;          // the text of the item carried; empty when nothing is
  Str<100> Item;             // the upper-cased name of the item being taken or carried
  bool HoldingItem = false;  // an item is carried

  // --- The configuration: what the configuration file and the switches set.
  std::int16_t AttemptNumber = 0;  // the run counter
  std::int16_t DelayCount = 0;     // the pause factor of the word-by-word display
  Str<100> WinOBJ;                 // held at a FINISH location, wins
  Str<100> LoseOBJ;                // held at a FINISH location, loses
  // How the configuration file read at start-up ends its lines.
  LineEnd ConfigLineEnd = LineEnd::kCrLf;
  bool FirstRun = false;   // the configuration file was missing at start-up
  bool ShowUsage = false;  // started with /?: the run ends with the usage box
  bool SoundOff = false;   // --no-sound, or the front end has no sound
  Str<100> TitleLine;      // program name, version, and the date and time the run began

  // --- The parser: the command line and how the turn answers it.
  // The command line being run, normalised; during start-up the joined
  // command-line arguments.
  Str<255> Parword;
  Str<255> Keyword;            // the upper-cased keyword after the "&" marker of Line(1)
  bool KeylinkActive = false;  // Line(1) holds a "&" marker
  bool QuitGame = false;       // Q was typed: the turn loop ends
  // No command has answered this line yet: a turn without a move then shows
  // a no-way message.
  bool NoWayPending = false;
  std::int16_t NoWayCount = 0;  // chooses the text of the next no-way message
  char LastKey = ' ';           // the last key waited for, or the answer to a builder's question

  // --- The display.
  // The location is shown word by word; lasts from turn to turn until a
  // marker changes it.
  bool Dark = false;
  std::int16_t ColorNumber = 2;  // the colour chosen by the colour tag of Line(1)
  bool ChangeColor = false;      // Line(1) holds a colour tag

  // --- The trace.
  bool DebugOn = false;  // each traced routine writes its name as it starts
  // Printed by the trace of READ; never changed.
  Str<100> DebugText1 = "Debug1";
  Str<100> DebugText2 = "Debug2";
  Str<100> DebugText3 = "Debug3";

  // --- The scratch of single commands.
  Str<100> Itemlist;              // the copy of a line that LOOK or READ searches
  bool Takeit = false;            // the item named after TAKE was found in Line(12)
  std::int16_t LineToModify = 0;  // the line number typed at the ZMODIFY prompt
  // The builder's memo, kept from command to command: set by ZJUSTLIKE,
  // shown by ZBUILD and ZMODIFY.
  Str<100> Memo;
};

// A run: its state and the services it reaches the world through. The
// platform's disk is reached only through `disk`, so nothing the run writes
// can pass the console's output.
struct Game : GameState {
  explicit Game(Platform& p)
      : con(p.console),
        disk(p.disk, p.console),
        store(disk),
        speaker(p.speaker),
        clock(p.clock),
        runner(p.runner),
        args(p.args) {
    SoundOff = p.sound == Sound::kOff;
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Console& con;
  OutputFirstDisk disk;  // every file the run reads or writes goes through here
  PositionStore store;   // finds the file a position name means, in `disk`
  Speaker& speaker;
  Clock& clock;
  ProgramRunner& runner;
  const std::vector<std::string> args;  // the command-line arguments, program name excluded
  // The run is ending (after a stop signal, the end of input or a failure):
  // only a further stop signal ends a wait for the world's lock.
  bool ending = false;
  // WorldLocks held now (game/world_lock.h).
  int world_locks = 0;
};

// Adds 1 to a 16-bit counter, wrapping 32767 to -32768.
inline void Inc(std::int16_t& counter) { counter = Wrap16(counter + 1L); }

// Writes `name` on a line of its own while DebugOn is set.
void Trace(Game& g, std::string_view name);
// Writes a line of text.
inline void WriteLn(Game& g, std::string_view text = {}) { g.con.WriteLn(text); }

// One key without echo into LastKey; clears NoWayPending.
void WaitKey(Game& g);

// A pause: the screen is shown first; the process sleeps.
void Pause(Game& g, std::chrono::microseconds duration);

}  // namespace vellumark
