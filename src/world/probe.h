// The game's own rules, asked one at a time: a Game on a quiet platform (a
// console that keeps nothing, a clock that never waits, no sound) over a world
// copy.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/game.h"
#include "host/clock.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "world/probe_console.h"

namespace vellumark::world {

// Passes everything on to the world's disk and keeps the name of the entry
// it last opened: which entry a name found, without asking the store again.
class OpeningDisk : public ForwardingDisk {
 public:
  explicit OpeningDisk(Disk& disk) : ForwardingDisk(disk) {}
  const std::string& last_opened() const { return last_opened_; }

  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    auto source = ForwardingDisk::OpenRead(name);
    if (source) last_opened_ = name;
    return source;
  }

 private:
  std::string last_opened_;
};

class GameProbe {
 public:
  explicit GameProbe(Disk& disk);
  GameProbe(const GameProbe&) = delete;
  GameProbe& operator=(const GameProbe&) = delete;

  Game& game() { return *game_; }
  ProbeConsole& console() { return console_; }

  // The 8-character targets of the first "*", "?" and "@" of `line1`
  // (the first 8 characters of the line when the marker is missing).
  std::string ReadTarget(std::string_view line1);
  std::string LookTarget(std::string_view line1);
  std::string BackTarget(std::string_view line1);
  // The keyword after the first "&" of `line1`.
  std::string Keyword(std::string_view line1);
  // nullopt when `line1` holds no colour tag; otherwise whether the tag names
  // a colour of the table.
  std::optional<bool> ColorTagKnown(std::string_view line1);

  // Loads the position `name` with GetRoom; the folder entry it loaded, or
  // nullopt when it finds no file (an empty name included). The lines stay in
  // game() afterwards.
  std::optional<std::string> Load(std::string_view name);
  // The folder entry Load would load for `name`, found without reading it.
  std::optional<std::string> EntryOf(std::string_view name);

 private:
  std::string Target(std::string_view line1, void (*extractor)(Game&));

  OpeningDisk disk_;
  ProbeConsole console_;
  FixedClock clock_;
  SilentSpeaker speaker_{clock_};
  RecordingProgramRunner runner_;
  Platform platform_;
  std::unique_ptr<Game> game_;
};

}  // namespace vellumark::world
