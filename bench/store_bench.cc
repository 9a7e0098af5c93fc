// Loading a position must cost the same in a folder of 100 files as in one
// of 100,000, settled or right after another program changed it: the store
// keeps an index of names that the folder's watch keeps current. Without a
// watch another program's change costs one listing, at the first turn after
// it; the turns after that are answered from the listing.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "growth.h"
#include "heap_count.h"
#include "host/clock.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "location/room.h"
#include "posix/real_disk.h"
#include "screen/scripted_console.h"
#include "store/name_index.h"
#include "store/position_store.h"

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
  Player(const World& world, bool watch)
      : disk(MakeRealDisk(world.path().string(), DiskAccess::kReadWrite, watch)),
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

// The positions a game visits: as many in a folder of 100,000 files as in
// one of 100, spread over the folder, so that what grows is the folder
// alone and not also the files the kernel keeps at hand. In lower case so
// matching has work to do.
std::vector<std::string> Names(long count, bool present) {
  constexpr long kVisited = 100;
  std::vector<std::string> names;
  for (long i = 0; i < kVisited; ++i) {
    std::string name = RoomName((i * 37) % kVisited * (count / kVisited));
    name[0] = present ? 'r' : 'q';
    names.push_back(name);
  }
  return names;
}

// Another program's change to the folder, as an editor saves: a new file
// beside the old one, renamed over it. The folder's timestamps then cannot
// tell a later change for a while.
void EditorSave(const World& world) {
  const fs::path file = world.path() / (RoomName(0) + ".wpd");
  const fs::path temp = world.path() / "saving.tmp";
  std::ofstream(temp, std::ios::binary) << RoomName(0) << "\r\nA small room.\r\n";
  fs::rename(temp, file);
}

enum class Moment {
  kSettled,
  // Another program has just changed the folder: under a watch before every
  // turn; without one, within the seconds before, past the listing that the
  // change costs at the first turn after it.
  kAfterAWrite,
};

std::chrono::nanoseconds Since(std::chrono::steady_clock::time_point then) {
  return std::chrono::steady_clock::now() - then;
}

// Without a watch: another program's change, the turn after it, which lists
// the folder, and a miss once the file system's clock has moved on, which
// lists it once more where the first listing came too soon to be trusted.
void ChangeUnwatched(const World& world, Player& player, const std::vector<std::string>& misses,
                     bool write) {
  if (write) EditorSave(world);
  GetRoom(player.game, RoomName(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // A miss puts Position back; the turns go on from where they were.
  const auto position = player.game.Position;
  GetRoom(player.game, misses.front());
  player.game.Position = position;
}

// One load a turn: what every turn costs in the store, by folder size.
void LoadPositions(benchmark::State& state, bool present, Moment moment, bool watch) {
  const long count = state.range(0);
  const World& world = WorldOf(count);
  Player player(world, watch);
  const std::vector<std::string> names = Names(count, present);
  const std::vector<std::string> misses = Names(count, false);
  // The first load of a run lists the folder once: a cost of starting the
  // game, not of a turn.
  GetRoom(player.game, RoomName(0));
  if (!watch) ChangeUnwatched(world, player, misses, false);
  // Within the seconds in which timestamps alone would not tell a later change.
  constexpr auto kWithinTheWrite = std::chrono::seconds(2);
  auto written = std::chrono::steady_clock::now() - kWithinTheWrite;
  std::size_t next = 0;
  for (auto _ : state) {
    if (moment == Moment::kAfterAWrite && watch) {
      state.PauseTiming();
      EditorSave(world);
      state.ResumeTiming();
    } else if (moment == Moment::kAfterAWrite && next % 256 == 0 &&
               Since(written) > kWithinTheWrite) {
      state.PauseTiming();
      ChangeUnwatched(world, player, misses, true);
      written = std::chrono::steady_clock::now();
      state.ResumeTiming();
    }
    GetRoom(player.game, names[next]);
    next = (next + 1) % names.size();
    benchmark::DoNotOptimize(player.game.Line(1));
  }
  if (player.game.Position == player.game.Oldposition && present) state.SkipWithError("not found");
}

void BM_GetRoomHit(benchmark::State& state) { LoadPositions(state, true, Moment::kSettled, true); }
void BM_GetRoomMiss(benchmark::State& state) {
  LoadPositions(state, false, Moment::kSettled, true);
}
void BM_GetRoomHitAfterAWrite(benchmark::State& state) {
  LoadPositions(state, true, Moment::kAfterAWrite, true);
}
void BM_GetRoomMissAfterAWrite(benchmark::State& state) {
  LoadPositions(state, false, Moment::kAfterAWrite, true);
}
// Where the kernel gives no watch, the folder's timestamps judge.
void BM_GetRoomHitUnwatched(benchmark::State& state) {
  LoadPositions(state, true, Moment::kSettled, false);
}
void BM_GetRoomMissUnwatched(benchmark::State& state) {
  LoadPositions(state, false, Moment::kSettled, false);
}
void BM_GetRoomHitAfterAWriteUnwatched(benchmark::State& state) {
  LoadPositions(state, true, Moment::kAfterAWrite, false);
}
void BM_GetRoomMissAfterAWriteUnwatched(benchmark::State& state) {
  LoadPositions(state, false, Moment::kAfterAWrite, false);
}

// The kernel's part of a hit: open, read and close the same files by name,
// with no store in between. A large folder costs the kernel more too.
void BM_OpenReadCloseFloor(benchmark::State& state) {
  const long count = state.range(0);
  const World& world = WorldOf(count);
  std::vector<std::string> paths;
  for (std::string name : Names(count, true)) {
    name[0] = 'R';
    paths.push_back((world.path() / (name + ".wpd")).string());
  }
  std::size_t next = 0;
  char buffer[4096];
  for (auto _ : state) {
    const int fd = ::open(paths[next].c_str(), O_RDONLY);
    if (fd < 0) {
      state.SkipWithError("a position file cannot be opened");
      return;
    }
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    next = (next + 1) % paths.size();
  }
}

// For comparison: what every load would cost if the store listed the folder.
// The first listing of a run, into fresh memory; its counter is the heap the
// store holds at its peak, per entry. The memory of the listing before is
// given back to the system first, at every size: otherwise the allocator
// keeps a small folder's few blocks at hand for the next store, while a large
// folder's go back, and only the large listing would pay for fresh pages.
void BM_FolderListing(benchmark::State& state) {
  const World& world = WorldOf(state.range(0));
  auto disk = MakeRealDisk(world.path().string());
  std::int64_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ::malloc_trim(0);
    state.ResumeTiming();
    bench::HeapCount::Start();
    {
      PositionStore store(*disk);
      benchmark::DoNotOptimize(store.Resolve("q000000.wpd"));
    }
    bench::HeapCount::Stop();
    peak = std::max(peak, bench::HeapCount::Peak());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));  // entries
  state.counters["heap_per_entry"] =
      static_cast<double>(peak) / static_cast<double>(state.range(0));
}

// An entry of the large folder's first listing against one of the small's
// (see MeasureGrowth): the growth BM_FolderListing shows, without a loaded
// moment falling on one size.
void BM_FolderListingGrowth(benchmark::State& state) {
  const auto list = [](long entries) {
    std::shared_ptr<Disk> disk = MakeRealDisk(WorldOf(entries).path().string());
    return [disk] {
      PositionStore store(*disk);
      benchmark::DoNotOptimize(store.Resolve("q000000.wpd"));
    };
  };
  bench::MeasureGrowth(state, state.range(0), list(state.range(0)), state.range(1),
                       list(state.range(1)));
}

// Without a watch another program's change costs one listing at the next
// turn: the same store takes in the folder again.
void BM_FolderRelisting(benchmark::State& state) {
  const World& world = WorldOf(state.range(0));
  auto real = MakeRealDisk(world.path().string(), DiskAccess::kReadWrite, false);
  // A folder that has changed at every look, and long settled.
  class Changing : public ForwardingDisk {
   public:
    using ForwardingDisk::ForwardingDisk;
    std::uint64_t Generation() override { return ++generation_; }
    bool Settled() override { return true; }

   private:
    std::uint64_t generation_ = 0;
  } disk(*real);
  PositionStore store(disk);
  for (auto _ : state) benchmark::DoNotOptimize(store.Resolve("q000000.wpd"));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The kernel's part of a listing: the folder's entries read and dropped.
void BM_FolderReadFloor(benchmark::State& state) {
  const World& world = WorldOf(state.range(0));
  for (auto _ : state) {
    DIR* dir = ::opendir(world.path().c_str());
    if (dir == nullptr) {
      state.SkipWithError("the folder cannot be opened");
      return;
    }
    std::size_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) entries += entry->d_name[0] != '.';
    ::closedir(dir);
    benchmark::DoNotOptimize(entries);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The index's part of a listing: the names taken in one by one, as a
// listing hands them over, with no kernel in between.
void BM_NameIndexAssign(benchmark::State& state) {
  const long count = state.range(0);
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i) names.push_back(RoomName(i) + ".wpd");
  // Listings come in the file system's hash order, not sorted.
  std::shuffle(names.begin(), names.end(), std::mt19937(26));
  NameIndex index(&PositionStore::MatchKey);
  for (auto _ : state) {
    index.Assign(names);
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Compare sizes from one run such as
//   vellumark_bench --benchmark_filter=Unwatched --benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true
// so that every size meets the machine's busy moments alike; the repetitions
// of each column are summed up as their minimum, median and maximum.
void Spread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics(
       "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics(
          "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
      ->Unit(benchmark::kMicrosecond);
}

void PerTurn(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(10000)->Arg(100000)->Apply(Spread);
}
void PerEntry(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(Spread);
}

BENCHMARK(BM_GetRoomHit)->Apply(PerTurn);
BENCHMARK(BM_OpenReadCloseFloor)->Apply(PerTurn);
BENCHMARK(BM_GetRoomMiss)->Apply(PerTurn);
BENCHMARK(BM_GetRoomHitUnwatched)->Apply(PerTurn);
BENCHMARK(BM_GetRoomMissUnwatched)->Apply(PerTurn);
BENCHMARK(BM_GetRoomHitAfterAWrite)->Apply(PerTurn);
BENCHMARK(BM_GetRoomMissAfterAWrite)->Apply(PerTurn);
BENCHMARK(BM_GetRoomHitAfterAWriteUnwatched)->Apply(PerTurn);
BENCHMARK(BM_GetRoomMissAfterAWriteUnwatched)->Apply(PerTurn);
BENCHMARK(BM_FolderListing)->Apply(PerEntry);
BENCHMARK(BM_FolderRelisting)->Apply(PerEntry);
BENCHMARK(BM_FolderListingGrowth)
    ->Args({1000, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderReadFloor)->Apply(PerEntry);
BENCHMARK(BM_NameIndexAssign)->Apply(PerEntry);

}  // namespace
}  // namespace vellumark
