// A whole game in a box for tests: a scripted console, a fixed clock, a
// recording speaker and a real temporary world folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/disk.h"
#include "host/program_runner.h"
#include "screen/scripted_console.h"
#include "host/speaker.h"
#include "game/game.h"

namespace vellumark::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The names in a folder (not below it), sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder);

// Tuesday 9 March 2004, 14:05:07.
inline constexpr LocalTime kTuesday{2004, 3, 9, 2, 14, 5, 7};

class Harness {
 public:
  explicit Harness(std::vector<std::string> args = {});

  TempDir dir;
  ScriptedConsole console;
  ScriptedClock clock{console, kTuesday};
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  std::unique_ptr<Disk> disk;
  Platform platform;

  // Runs a whole game; returns its exit code.
  int Run() { return RunGameHere(); }
  // Plays whole turns of game() from `start` until the script is used up.
  void PlayTurns(const std::string& start, const std::vector<std::string>& script);
  // A Game on this platform, for driving single routines.
  Game& game();

  // Files of the world folder, byte for byte.
  void WriteFile(const std::string& name, const std::string& content);
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Files() const;  // sorted names
  // A position file from its lines, each followed by CR LF.
  void WritePosition(const std::string& name, const std::vector<std::string>& lines);
  // The lines of a file split at CR LF (the last, empty piece dropped).
  std::vector<std::string> Lines(const std::string& name) const;
  // A configuration file naming a start position and the two objects.
  void WriteConfig(const std::string& position, const std::string& win = "ANGELFEATHER",
                   const std::string& lose = "BROOMSTICK", int attempt = 1, int delay = 0);

 private:
  int RunGameHere();
  std::unique_ptr<Game> game_;
};

// A whole game on `platform`; its exit code.
int RunWholeGame(Platform& platform);
// Reads and runs one command line of `g`.
void ParseCommandLine(Game& g);
// The real world folder `folder` as the game reaches it.
std::unique_ptr<Disk> FolderDisk(const std::filesystem::path& folder);

// How often `part` stands in `text`.
int Occurrences(const std::string& text, const std::string& part);

// Twelve lines with the given first line, exits and items.
std::vector<std::string> Room(const std::string& line1, const std::vector<std::string>& exits = {},
                              const std::string& items = "",
                              const std::vector<std::string>& description = {});

}  // namespace vellumark::testing
