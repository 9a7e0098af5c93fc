// vellumark-world's work: checking a world (whose reachability search plays
// the game's command interpreter at every place), drawing its map, playing a
// walkthrough. The example world, and square grids of rooms of growing size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "growth.h"
#include "heap_count.h"
#include "host/disk.h"
#include "host/memory_disk.h"
#include "support/world_fixture.h"
#include "world/check.h"
#include "world/folder.h"
#include "world/map.h"
#include "world/walk.h"

namespace vellumark::world {
namespace {

MemoryDisk ExampleWorld() {
  MemoryDisk disk;
  testing::WriteExampleWorld(disk);
  return disk;
}

// A world folder as the tool reads it: listed once, then each file opened
// by its name in the order of the names, at a cost per file that does not grow
// with the folder (as a real folder's is, measured with the tool itself).
// Held sorted, each file is found where the one before it was. A check
// never writes.
class ListedFolder final : public Disk {
 public:
  explicit ListedFolder(const testing::Files& files) : files_(files.begin(), files.end()) {}

  std::vector<std::string> List() override {
    std::vector<std::string> names;
    names.reserve(files_.size());
    for (const auto& [name, content] : files_) names.push_back(name);
    return names;
  }
  std::uint64_t Generation() override { return 1; }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    if (next_ >= files_.size() || files_[next_].first != name) {
      const auto at =
          std::lower_bound(files_.begin(), files_.end(), name,
                           [](const auto& file, const std::string& n) { return file.first < n; });
      if (at == files_.end() || at->first != name) return nullptr;
      next_ = static_cast<std::size_t>(at - files_.begin());
    }
    return std::make_unique<MemorySource>(std::string_view(files_[next_++].second));
  }
  bool Replace(const std::string&, std::string_view) override { return false; }
  bool Append(const std::string&, std::string_view) override { return false; }

  std::int64_t bytes() const {
    std::int64_t total = 0;
    for (const auto& [name, content] : files_) total += static_cast<std::int64_t>(content.size());
    return total;
  }

 private:
  std::vector<std::pair<std::string, std::string>> files_;  // by name
  std::size_t next_ = 0;  // where the next name is looked for first
};

ListedFolder Grid(int side) { return ListedFolder(testing::Grid(side)); }

// A check as the tool makes it, into memory fresh from the system: the heap
// the check before gave up goes back first, at every size. Otherwise the
// allocator keeps a small world's memory at hand for the next check, while
// a large world's goes back, and only the large check would pay for fresh
// pages.
std::vector<Finding> CheckAfresh(benchmark::State& state, ListedFolder& disk) {
  state.PauseTiming();
  ::malloc_trim(0);
  state.ResumeTiming();
  return CheckWorld(ReadWorld(disk));
}

// Start alone, and `positions - 1` rooms that lead to each other in a ring
// but that no way of play reaches: each is reported with the rooms leading
// to it.
ListedFolder Unreachable(int positions) {
  testing::Files files;
  auto name = [positions](int i) { return "U" + std::to_string(1 + i % (positions - 1)); };
  files["Start.wpd"] = testing::RoomText("Start FINISH", {}, "CROWN SKULL");
  for (int i = 0; i < positions - 1; ++i) {
    files[name(i) + ".wpd"] = testing::RoomText(name(i), {name(i + 1), name(i + positions - 2)});
  }
  files["VelCFG.wpd"] = testing::ConfigText();
  return ListedFolder(files);
}

// Per position, a check should cost the same in a world of 1,000 and of
// 100,000: the spread over the repetitions shows in these too.
void Spread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) {
     return *std::min_element(v.begin(), v.end());
   })->ComputeStatistics("max", [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  });
}

// One more check, counted: the most the heap holds while the world is read,
// checked and its findings kept, beyond the bytes of the files themselves
// (which the world holds a copy of), per position.
void CountHeap(benchmark::State& state, ListedFolder& disk, std::int64_t positions) {
  const std::int64_t file_bytes = disk.bytes();
  bench::HeapCount::Start();
  {
    const World world = ReadWorld(disk);
    benchmark::DoNotOptimize(CheckWorld(world));
  }
  bench::HeapCount::Stop();
  state.counters["heap_bytes_a_position"] =
      static_cast<double>(bench::HeapCount::Peak() - file_bytes) / static_cast<double>(positions);
}

void BM_CheckTheExampleWorld(benchmark::State& state) {
  MemoryDisk disk = ExampleWorld();
  for (auto _ : state) benchmark::DoNotOptimize(CheckWorld(ReadWorld(disk)));
}
BENCHMARK(BM_CheckTheExampleWorld)->Unit(benchmark::kMillisecond);

void BM_CheckAGrid(benchmark::State& state) {
  ListedFolder disk = Grid(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CheckAfresh(state, disk));
  const std::int64_t rooms = state.range(0) * state.range(0);
  state.SetItemsProcessed(state.iterations() * rooms);
  CountHeap(state, disk, rooms);
}
BENCHMARK(BM_CheckAGrid)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
// About 1,000, 10,000 and 100,000 rooms: a position costs the same in each.
// Each repetition checks about 100,000 positions, so the small worlds are
// timed over as long a stretch of a busy machine as the large one.
BENCHMARK(BM_CheckAGrid)->Arg(32)->Iterations(100)->Apply(Spread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAGrid)->Arg(100)->Iterations(10)->Apply(Spread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAGrid)->Arg(316)->Iterations(1)->Apply(Spread)->Unit(benchmark::kMillisecond);

void BM_CheckUnreachable(benchmark::State& state) {
  ListedFolder disk = Unreachable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CheckAfresh(state, disk));
  state.SetItemsProcessed(state.iterations() * state.range(0));  // positions
  CountHeap(state, disk, state.range(0));
}
// As for the grids, about 100,000 positions a repetition.
BENCHMARK(BM_CheckUnreachable)
    ->Arg(1000)
    ->Iterations(100)
    ->Apply(Spread)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckUnreachable)
    ->Arg(10000)
    ->Iterations(10)
    ->Apply(Spread)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckUnreachable)
    ->Arg(100000)
    ->Iterations(1)
    ->Apply(Spread)
    ->Unit(benchmark::kMillisecond);

// The growth a position of `check` shows from the small world to the large.
void Growth(benchmark::State& state, ListedFolder& small, std::int64_t small_positions,
            ListedFolder& large, std::int64_t large_positions) {
  const auto check = [](ListedFolder& disk) {
    return [&disk] { benchmark::DoNotOptimize(CheckWorld(ReadWorld(disk))); };
  };
  bench::MeasureGrowth(state, small_positions, check(small), large_positions, check(large));
}

void BM_CheckAGridGrowth(benchmark::State& state) {
  const int small_side = static_cast<int>(state.range(0));
  const int large_side = static_cast<int>(state.range(1));
  ListedFolder small = Grid(small_side);
  ListedFolder large = Grid(large_side);
  Growth(state, small, small_side * small_side, large, large_side * large_side);
}
BENCHMARK(BM_CheckAGridGrowth)
    ->Args({32, 100})
    ->Args({32, 316})
    ->Iterations(1)
    ->Apply(Spread)
    ->Unit(benchmark::kMillisecond);

void BM_CheckUnreachableGrowth(benchmark::State& state) {
  ListedFolder small = Unreachable(static_cast<int>(state.range(0)));
  ListedFolder large = Unreachable(static_cast<int>(state.range(1)));
  Growth(state, small, state.range(0), large, state.range(1));
}
BENCHMARK(BM_CheckUnreachableGrowth)
    ->Args({1000, 10000})
    ->Args({1000, 100000})
    ->Iterations(1)
    ->Apply(Spread)
    ->Unit(benchmark::kMillisecond);

void BM_MapTheExampleWorld(benchmark::State& state) {
  MemoryDisk disk = ExampleWorld();
  for (auto _ : state) benchmark::DoNotOptimize(MapWorld(ReadWorld(disk)));
}
BENCHMARK(BM_MapTheExampleWorld)->Unit(benchmark::kMillisecond);

void BM_WalkTheLostExampleGame(benchmark::State& state) {
  MemoryDisk disk = ExampleWorld();
  const World world = ReadWorld(disk);
  std::string error;
  const auto walk = ParseWalkthrough(
      "> s\n> e\n> take broomstick\n> pray\n> my god\n? Sorry!!!!! You Lose!\n>\n>\n= lose\n",
      error);
  for (auto _ : state) benchmark::DoNotOptimize(RunWalkthrough(world, *walk, "bench.walk"));
}
BENCHMARK(BM_WalkTheLostExampleGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumark::world
