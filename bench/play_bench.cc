// Scripted play through a world of 10,000 positions, against its floor: the
// bare cost of opening, reading and closing the same position files and
// writing the same screen bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/game.h"
#include "host/clock.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "play/lifecycle.h"
#include "posix/real_disk.h"
#include "posix/transcript_console.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;

constexpr int kPositions = 10000;
constexpr int kMoves = 10000;

std::string PositionName(int i) {
  const std::string digits = std::to_string(i % kPositions);
  return "P" + std::string(4 - digits.size(), '0') + digits;
}

// Each position leads north to the next; the last leads back to the first,
// so 10,000 moves end where they began and every run sees the same world.
class World {
 public:
  World() {
    std::random_device random;
    do {
      path_ = fs::temp_directory_path() / ("vellumark-play-bench-" + std::to_string(random()));
    } while (!fs::create_directory(path_));
    for (int i = 0; i < kPositions; ++i) {
      std::ofstream(path_ / (PositionName(i) + ".wpd"), std::ios::binary)
          << PositionName(i) << "\r\n"
          << "A narrow corridor of grey stone runs on into the dark.\r\n"
          << "Water drips somewhere ahead, slow and patient.\r\n"
          << "The walls are cold to the touch.\r\n"
          << "\r\n"
          << PositionName(i + 1) << "\r\n"
          << PositionName(i + kPositions - 1) << "\r\n\r\n\r\n\r\n\r\n\r\n";
      files_.push_back((path_ / (PositionName(i) + ".wpd")).string());
    }
    std::ofstream(path_ / "VelCFG.wpd", std::ios::binary)
        << "1\r\n"
        << PositionName(0) << "\r\n0\r\nANGELFEATHER\r\nBROOMSTICK\r\n";
    script_ = path_.string() + ".script";
    std::ofstream script(script_, std::ios::binary);
    for (int i = 0; i < kMoves; ++i) script << "n\n";
    script << "q\n";
    quit_script_ = path_.string() + ".quit";
    std::ofstream(quit_script_, std::ios::binary) << "q\n";
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    fs::remove(script_, ignored);
    fs::remove(quit_script_, ignored);
  }
  const fs::path& path() const { return path_; }
  // The commands: 10,000 times N, then Q.
  const std::string& script() const { return script_; }
  // Q alone: a game's start and end without its turns.
  const std::string& quit_script() const { return quit_script_; }
  // The position files in the order the moves visit them.
  const std::vector<std::string>& files() const { return files_; }

 private:
  fs::path path_;
  std::string script_;
  std::string quit_script_;
  std::vector<std::string> files_;
};

const World& TheWorld() {
  static const World world;
  return world;
}

// One whole game in transcript mode, its commands read from `script`: the
// start-up, the script's moves, Q and the end. Returns the exit code.
int PlayOnce(const World& world, int out_fd, const std::string& script) {
  const int in_fd = open(script.c_str(), O_RDONLY);
  if (in_fd < 0) return -1;
  int code = -1;
  {
    TranscriptConsole console(out_fd, in_fd);
    FixedClock clock;
    SilentSpeaker speaker(clock);
    RecordingProgramRunner runner;
    std::unique_ptr<Disk> disk = MakeRealDisk(world.path().string());
    Platform platform{console, speaker, clock, *disk, runner, {}};
    code = RunGame(platform);
  }
  close(in_fd);
  return code;
}

// The screen bytes one game writes, measured once.
long ScreenBytes(const World& world) {
  const fs::path file = world.path().parent_path() / (world.path().filename().string() + ".out");
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return -1;
  const int code = PlayOnce(world, fd, world.script());
  close(fd);
  std::error_code error;
  const auto size = fs::file_size(file, error);
  fs::remove(file, error);
  return code == 0 ? static_cast<long>(size) : -1;
}

// Whole games, their commands read from `script`, one an iteration.
void PlayGames(benchmark::State& state, const std::string& script) {
  const World& world = TheWorld();
  const int sink = open("/dev/null", O_WRONLY);
  for (auto _ : state) {
    if (PlayOnce(world, sink, script) != 0) {
      state.SkipWithError("the game did not end with exit code 0");
      break;
    }
  }
  close(sink);
}

void BM_ScriptedPlay(benchmark::State& state) {
  PlayGames(state, TheWorld().script());
  state.counters["turns"] =
      benchmark::Counter(kMoves, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScriptedPlay)->Unit(benchmark::kMillisecond);

// What of a scripted game is not its turns: the start (the folder listed
// once, the configuration read) and the end (the configuration rewritten,
// the log appended) of a game that quits at once in the same world.
void BM_ScriptedPlayStartAndEnd(benchmark::State& state) {
  PlayGames(state, TheWorld().quit_script());
}
BENCHMARK(BM_ScriptedPlayStartAndEnd)->Unit(benchmark::kMillisecond);

// The floor's pass: for each move, open, read and close the position file
// it loads and write that turn's share of the screen bytes. Returns an
// error, or nullptr.
const char* FloorOnce(const World& world, int sink, const std::string& screen) {
  char buffer[4096];
  for (int move = 1; move <= kMoves; ++move) {
    const int fd =
        open(world.files()[static_cast<std::size_t>(move % kPositions)].c_str(), O_RDONLY);
    if (fd < 0) return "a position file cannot be opened";
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
    if (write(sink, screen.data(), screen.size()) < 0) return "the screen bytes cannot be written";
  }
  return nullptr;
}

// A turn's share of the screen bytes a game writes, or an empty string when
// the game failed.
const std::string& FloorScreen(const World& world) {
  static const std::string screen = [&] {
    const long total_bytes = ScreenBytes(world);
    return total_bytes < 0 ? std::string()
                           : std::string(static_cast<std::size_t>(total_bytes / kMoves), 'x');
  }();
  return screen;
}

void BM_ScriptedPlayFloor(benchmark::State& state) {
  const World& world = TheWorld();
  const std::string& screen = FloorScreen(world);
  if (screen.empty()) {
    state.SkipWithError("the game did not end with exit code 0");
    return;
  }
  state.counters["screen_bytes_per_turn"] = static_cast<double>(screen.size());
  const int sink = open("/dev/null", O_WRONLY);
  for (auto _ : state) {
    if (const char* error = FloorOnce(world, sink, screen)) {
      state.SkipWithError(error);
      break;
    }
  }
  close(sink);
  state.counters["turns"] =
      benchmark::Counter(kMoves, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScriptedPlayFloor)->Unit(benchmark::kMillisecond);

// The game and its floor in turn within each iteration, so that both see the
// same state of a shared machine; `game_over_floor` is the ratio of their
// times, wall and processor, over the repetition.
void BM_ScriptedPlayOverFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const World& world = TheWorld();
  const std::string& screen = FloorScreen(world);
  if (screen.empty()) {
    state.SkipWithError("the game did not end with exit code 0");
    return;
  }
  const int sink = open("/dev/null", O_WRONLY);
  Clock::duration game_wall{}, floor_wall{};
  std::clock_t game_cpu = 0, floor_cpu = 0;
  bool game_first = true;
  for (auto _ : state) {
    for (int half = 0; half < 2; ++half) {
      const bool game = (half == 0) == game_first;
      const auto wall_start = Clock::now();
      const std::clock_t cpu_start = std::clock();
      if (game ? PlayOnce(world, sink, world.script()) != 0
               : FloorOnce(world, sink, screen) != nullptr) {
        state.SkipWithError(game ? "the game did not end with exit code 0" : "the floor failed");
        close(sink);
        return;
      }
      (game ? game_wall : floor_wall) += Clock::now() - wall_start;
      (game ? game_cpu : floor_cpu) += std::clock() - cpu_start;
    }
    game_first = !game_first;
  }
  close(sink);
  state.counters["game_over_floor"] =
      std::chrono::duration<double>(game_wall) / std::chrono::duration<double>(floor_wall);
  state.counters["game_over_floor_cpu"] =
      floor_cpu > 0 ? static_cast<double>(game_cpu) / static_cast<double>(floor_cpu) : 0.0;
}
BENCHMARK(BM_ScriptedPlayOverFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumark
