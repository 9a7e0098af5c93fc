// The game: the whole state of a run and its platform services.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/bounded.h"
#include "host/clock.h"
#include "host/console.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "store/position_store.h"
#include "game/line_number.h"
#include "game/output_first_disk.h"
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
  // RoomRecord: the twelve lines of the current position file, Line(1) to
  // Line(12).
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

  Str<100> Position;
  Str<100> Oldposition;
  // The position whose file the RoomRecord was last loaded from: where the
  // player is and what the screen shows, while Position may already name a
  // place that a row of the command line chose but nothing has loaded yet.
  Str<100> LoadedPosition;
  std::int16_t Moves = 0;
  Str<100> Holding;
  Str<100> Item;
  bool HoldingItem = false;
  Str<100> WinOBJ;
  Str<100> LoseOBJ;
  std::int16_t AttemptNumber = 0;
  std::int16_t DelayCount = 0;
  Str<255> Parword;
  Str<100> Itemlist;
  Str<255> Keyword;
  bool KeylinkActive = false;
  bool Dark = false;
  std::int16_t ColorNumber = 2;
  bool ChangeColor = false;
  bool QuitGame = false;
  bool DebugOn = false;
  bool ShowUsage = false;
  bool SoundOff = false;  // --no-sound, or the front end has no sound
  bool NoWayPending = false;
  std::int16_t NoWayCount = 0;
  char LastKey = ' ';
  Str<100> TitleLine;
  Str<20> FileName;
  bool FirstRun = false;
  Str<100> Memo;
  std::int16_t LineToModify = 0;
  Str<100> DebugText1 = "Debug1";
  Str<100> DebugText2 = "Debug2";
  Str<100> DebugText3 = "Debug3";
  bool Takeit = false;
  // How the configuration file read at start-up ends its lines.
  LineEnd ConfigLineEnd = LineEnd::kCrLf;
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
