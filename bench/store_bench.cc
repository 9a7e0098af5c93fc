// Loading a position must cost the same in a folder of 100 files as in one
// of 100,000: the store keeps an index of names instead of scanning.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "console/clock.h"
#include "console/disk.h"
#include "posix/real_disk.h"
#include "console/program_runner.h"
#include "console/scripted_console.h"
#include "console/speaker.h"
#include "location/room.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;

std::string RoomName(long i) {
  std::string digits = std::to_string(i % 1000000);
  return "R" + std::string(6 - digits.size(), '0') + digits;
}

// A world folder of `count` small position files, made once per process.
class World {
 public:
  explicit World(long count) {
    std::random_device random;
    do {
      path_ = fs::temp_directory_path() / ("vellumark-bench-" + std::to_string(random()));
    } while (!fs::create_directory(path_));
    for (long i = 0; i < count; ++i) {
      std::ofstream(path_ / (RoomName(i) + ".wpd"), std::ios::binary)
          << RoomName(i) << "\r\nA small room.\r\n\r\n\r\n\r\n"
          << RoomName(i + 1) << "\r\n\r\n\r\n\r\n\r\n\r\nLAMP\r\n";
    }
    // Let the folder's timestamp settle, as it has in a game that has been
    // running: right after a change a miss lists the folder again.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const World& WorldOf(long count) {
  static std::map<long, std::unique_ptr<World>> worlds;
  auto& world = worlds[count];
  if (!world) world = std::make_unique<World>(count);
  return *world;
}

struct Player {
  explicit Player(const World& world)
      : disk(MakeRealDisk(world.path().string())),
        platform{console, speaker, clock, *disk, runner, {}},
        game(platform) {
    game.Oldposition = "R000000";
  }
  ScriptedConsole console;
  FixedClock clock;
  SilentSpeaker speaker{clock};
  RecordingProgramRunner runner;
  std::unique_ptr<Disk> disk;
  Platform platform;
  Game game;
};

// Names spread over the folder, in lower case so matching has work to do.
std::vector<std::string> Names(long count, bool present) {
  std::vector<std::string> names;
  for (long i = 0; i < 1000; ++i) {
    std::string name = RoomName((i * 7919) % count);
    name[0] = present ? 'r' : 'q';
    names.push_back(name);
  }
  return names;
}

void LoadPositions(benchmark::State& state, bool present) {
  const long count = state.range(0);
  Player player(WorldOf(count));
  const std::vector<std::string> names = Names(count, present);
  std::size_t next = 0;
  for (auto _ : state) {
    GetRoom(player.game, names[next]);
    next = (next + 1) % names.size();
    benchmark::DoNotOptimize(player.game.Line1);
  }
  if (player.game.Position == player.game.Oldposition && present) state.SkipWithError("not found");
}

void BM_GetRoomHit(benchmark::State& state) { LoadPositions(state, true); }
void BM_GetRoomMiss(benchmark::State& state) { LoadPositions(state, false); }

// For comparison: what every load would cost if the store listed the folder.
void BM_FolderListing(benchmark::State& state) {
  const World& world = WorldOf(state.range(0));
  auto disk = MakeRealDisk(world.path().string());
  for (auto _ : state) {
    PositionStore store(*disk);
    benchmark::DoNotOptimize(store.Resolve("q000000.wpd"));
  }
}

BENCHMARK(BM_GetRoomHit)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetRoomMiss)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FolderListing)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumark
