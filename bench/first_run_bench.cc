// The file work of the configuration and example world: the first run, which
// writes 34 files safely (each through a synced temporary file), and the saves
// at the end of every run (the configuration rewritten, a log record appended).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "files/config.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "play/lifecycle.h"
#include "posix/real_disk.h"
#include "screen/scripted_console.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;

fs::path FreshFolder() {
  std::random_device random;
  for (;;) {
    fs::path folder = fs::temp_directory_path() / ("vellumark-bench-" + std::to_string(random()));
    if (fs::create_directory(folder)) return folder;
  }
}

struct Machine {
  explicit Machine(const fs::path& folder) : disk(MakeRealDisk(folder.string())) {}
  ScriptedConsole console;
  FixedClock clock;
  SilentSpeaker speaker{clock};
  RecordingProgramRunner runner;
  std::unique_ptr<Disk> disk;
  Platform platform{console, speaker, clock, *disk, runner, {}};
};

void BM_FirstRunWritesTheExampleWorld(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = FreshFolder();
    {
      Machine m(folder);
      state.ResumeTiming();
      benchmark::DoNotOptimize(RunGame(m.platform));
      state.PauseTiming();
    }
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 34);  // files written
}
BENCHMARK(BM_FirstRunWritesTheExampleWorld)->Unit(benchmark::kMillisecond);

void BM_EndOfRunSaves(benchmark::State& state) {
  const fs::path folder = FreshFolder();
  {
    Machine m(folder);
    RunGame(m.platform);  // the first run's files
    Game g(m.platform);
    GetConfig(g);
    for (auto _ : state) {
      PutConfig(g);
      MakeLogFile(g);
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_EndOfRunSaves)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumark
