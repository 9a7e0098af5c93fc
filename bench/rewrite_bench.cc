// How long a TAKE holds the world's lock, for while it does every other game
// in the folder waits: a normal room, a room of 1 MB (the most the game
// rewrites: all of it is read and written under the lock) and a sparse room
// of 20 GB (refused on its size, unread).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "host/clock.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "items/items.h"
#include "location/room.h"
#include "posix/real_disk.h"
#include "screen/scripted_console.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;

// Adds up how long each lock taken through it was held.
class LockTimingDisk : public ForwardingDisk {
 public:
  explicit LockTimingDisk(std::unique_ptr<Disk> below)
      : ForwardingDisk(*below), below_(std::move(below)) {}
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override {
    return std::make_unique<Timed>(ForwardingDisk::Lock(wait), held);
  }
  std::chrono::nanoseconds held{0};

 private:
  class Timed : public FolderLock {
   public:
    Timed(std::unique_ptr<FolderLock> lock, std::chrono::nanoseconds& held)
        : lock_(std::move(lock)), held_(held), since_(std::chrono::steady_clock::now()) {}
    ~Timed() override { held_ += std::chrono::steady_clock::now() - since_; }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

   private:
    std::unique_ptr<FolderLock> lock_;
    std::chrono::nanoseconds& held_;
    std::chrono::steady_clock::time_point since_;
  };
  std::unique_ptr<Disk> below_;
};

enum Room { kNormal, kOneMegabyte, kHuge };

void BM_TakeHoldsTheLock(benchmark::State& state) {
  std::random_device random;
  fs::path folder;
  do {
    folder = fs::temp_directory_path() / ("vellumark-bench-" + std::to_string(random()));
  } while (!fs::create_directory(folder));
  const auto room = static_cast<Room>(state.range(0));
  const std::string line2 = room == kOneMegabyte ? std::string(1'000'000, 'd') : "A small room.";
  std::ofstream(folder / "Start.wpd", std::ios::binary)
      << "Start\r\n"
      << line2 << "\r\n\r\n\r\n\r\nCellar\r\n\r\n\r\n\r\n\r\n\r\nLAMP KEYS\r\n";
  if (room == kHuge) {
    const int fd = ::open((folder / "Start.wpd").c_str(), O_WRONLY);
    if (fd < 0 || ::ftruncate(fd, off_t{20} << 30) != 0) state.SkipWithError("no sparse file");
    if (fd >= 0) ::close(fd);
  }
  {
    ScriptedConsole console;
    FixedClock clock;
    SilentSpeaker speaker{clock};
    RecordingProgramRunner runner;
    LockTimingDisk disk(MakeRealDisk(folder.string()));
    Platform platform{console, speaker, clock, disk, runner, {}};
    Game g(platform);
    g.Position = g.Oldposition = "Start";
    GetRoom(g, "Start");
    std::chrono::nanoseconds taking{0};
    for (auto _ : state) {
      g.Parword = "TAKE LAMP                     ";
      console.AddInputs({"k", "k"});
      const auto before = disk.held;
      TakeItem(g);
      taking += disk.held - before;
      state.PauseTiming();
      if (g.HoldingItem) DropTheItem(g);  // back as it was, outside the figure
      console.ClearLog();
      state.ResumeTiming();
    }
    state.counters["lock_held_us"] = benchmark::Counter(
        static_cast<double>(taking.count()) / 1000.0, benchmark::Counter::kAvgIterations);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_TakeHoldsTheLock)
    ->ArgName("room")
    ->Arg(kNormal)
    ->Arg(kOneMegabyte)
    ->Arg(kHuge)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumark
