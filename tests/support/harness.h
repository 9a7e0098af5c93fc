// A whole game in a box for tests: a scripted console, a fixed clock, a
// recording speaker and a world folder held in memory. The few tests of what
// only a real folder has (links, subfolders, other programs) use
// RealFolderHarness (support/real_folder.h) instead.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "host/disk.h"
#include "host/memory_disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "screen/scripted_console.h"

namespace vellumark::testing {

// Tuesday 9 March 2004, 14:05:07.
inline constexpr LocalTime kTuesday{2004, 3, 9, 2, 14, 5, 7};

class Harness {
 public:
  // A game in an empty folder held in memory.
  explicit Harness(std::vector<std::string> args = {});
  virtual ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  ScriptedConsole console;
  ScriptedClock clock{console, kTuesday};
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  std::unique_ptr<Disk> disk;
  Platform platform;

  // Runs a whole game; returns its exit code.
  int Run();
  // Plays whole turns of game() from `start` until the script is used up.
  void PlayTurns(const std::string& start, const std::vector<std::string>& script);
  // A Game on this platform, for driving single routines.
  Game& game();

  // Files of the world folder, byte for byte, reached beside the game.
  virtual void WriteFile(const std::string& name, const std::string& content);
  virtual std::string ReadFile(const std::string& name) const;  // "" when missing
  virtual bool Exists(const std::string& name) const;
  virtual std::vector<std::string> Files() const;  // sorted names
  virtual void RemoveFile(const std::string& name);
  // Every file of the folder by name, with its bytes.
  std::map<std::string, std::string> Snapshot() const;
  // A position file from its lines, each followed by CR LF.
  void WritePosition(const std::string& name, const std::vector<std::string>& lines);
  // The lines of a file split at CR LF (the last, empty piece dropped).
  std::vector<std::string> Lines(const std::string& name) const;
  // A configuration file naming a start position and the two objects.
  void WriteConfig(const std::string& position, const std::string& win = "ANGELFEATHER",
                   const std::string& lose = "BROOMSTICK", int attempt = 1, int delay = 0);

 protected:
  // A game in the folder `disk` reaches; the file helpers above must then be
  // overridden to reach the same folder.
  Harness(std::unique_ptr<Disk> disk, std::vector<std::string> args);

 private:
  MemoryDisk* memory_ = nullptr;  // the folder, while it is the one in memory
  std::unique_ptr<Game> game_;
};

// A whole game on `platform`; its exit code.
int RunWholeGame(Platform& platform);
// Reads and runs one command line of `g`.
void ParseCommandLine(Game& g);

// How often `part` stands in `text`.
int Occurrences(const std::string& text, const std::string& part);

// Twelve lines with the given first line, exits and items.
std::vector<std::string> Room(const std::string& line1, const std::vector<std::string>& exits = {},
                              const std::string& items = "",
                              const std::vector<std::string>& description = {});

// How often `item` stands among the items (line 12) of the position files
// of `files`, the configuration and the log left out.
int ItemCount(const std::map<std::string, std::string>& files, const std::string& item);

}  // namespace vellumark::testing
