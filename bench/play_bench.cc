// Scripted play through a world of 10,000 positions, against its floor: the
// bare cost of opening, reading and closing the same position files and
// writing the same screen bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "console/disk.h"
#include "console/program_runner.h"
#include "console/run_end.h"
#include "console/speaker.h"
#include "play/game.h"
#include "play/lifecycle.h"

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
        << "1\r\n" << PositionName(0) << "\r\n0\r\nANGELFEATHER\r\nBROOMSTICK\r\n";
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // The position files in the order the moves visit them.
  const std::vector<std::string>& files() const { return files_; }

 private:
  fs::path path_;
  std::vector<std::string> files_;
};

const World& TheWorld() {
  static const World world;
  return world;
}

// A transcript console whose sink is /dev/null: what was written is sent
// with one write before each read, as a transcript is shown before input.
class NullTranscript : public Console {
 public:
  explicit NullTranscript(const std::vector<std::string>& lines)
      : sink_(open("/dev/null", O_WRONLY)), lines_(lines) {}
  ~NullTranscript() override { close(sink_); }

  void ClrScr() override { pending_ += "\n"; }
  void GotoXY(int, int) override { pending_ += "\n"; }
  void TextColor(int) override {}
  void TextBackground(int) override {}
  void Write(std::string_view text) override { pending_ += text; }
  void Flush() override {
    if (pending_.empty()) return;
    bytes_ += static_cast<long>(pending_.size());
    if (write(sink_, pending_.data(), pending_.size()) < 0) throw RuntimeError{101, "Write"};
    pending_.clear();
  }
  std::string ReadLine() override {
    std::string line = Next();
    pending_ += line;
    pending_ += "\n";
    return line;
  }
  char ReadKey() override {
    const std::string line = Next();
    return line.empty() ? '\r' : line[0];
  }
  void ReportFailure(std::string_view) override {}

  long bytes() const { return bytes_; }

 private:
  std::string Next() {
    Flush();
    if (next_ == lines_.size()) throw InputStopped{0};
    return lines_[next_++];
  }

  int sink_;
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
  std::string pending_;
  long bytes_ = 0;
};

const std::vector<std::string>& Script() {
  static const std::vector<std::string> script = [] {
    std::vector<std::string> lines(kMoves, "n");
    lines.push_back("q");
    return lines;
  }();
  return script;
}

// One whole game: start-up, 10,000 moves, Q. Returns the screen bytes written.
long PlayOnce(const World& world) {
  NullTranscript console(Script());
  FixedClock clock;
  SilentSpeaker speaker(clock);
  RecordingProgramRunner runner;
  std::unique_ptr<Disk> disk = MakeRealDisk(world.path().string());
  Platform platform{console, speaker, clock, *disk, runner, {}};
  if (RunGame(platform) != 0) return -1;
  return console.bytes();
}

void BM_ScriptedPlay(benchmark::State& state) {
  const World& world = TheWorld();
  long bytes = 0;
  for (auto _ : state) {
    bytes = PlayOnce(world);
    if (bytes < 0) {
      state.SkipWithError("the game did not end with exit code 0");
      return;
    }
  }
  state.counters["turns"] = benchmark::Counter(kMoves, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["screen_bytes_per_turn"] = static_cast<double>(bytes) / kMoves;
}
BENCHMARK(BM_ScriptedPlay)->Unit(benchmark::kMillisecond);

// The floor: for each move, open, read and close the position file it loads
// and write that turn's share of the screen bytes.
void BM_ScriptedPlayFloor(benchmark::State& state) {
  const World& world = TheWorld();
  static const long total_bytes = PlayOnce(world);
  const std::size_t per_turn = static_cast<std::size_t>(total_bytes / kMoves);
  const std::string screen(per_turn, 'x');
  const int sink = open("/dev/null", O_WRONLY);
  char buffer[4096];
  for (auto _ : state) {
    for (int move = 1; move <= kMoves; ++move) {
      const int fd = open(world.files()[static_cast<std::size_t>(move % kPositions)].c_str(),
                          O_RDONLY);
      if (fd < 0) {
        state.SkipWithError("a position file cannot be opened");
        close(sink);
        return;
      }
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
      if (write(sink, screen.data(), screen.size()) < 0) {
        state.SkipWithError("the screen bytes cannot be written");
        close(sink);
        return;
      }
    }
  }
  close(sink);
  state.counters["turns"] = benchmark::Counter(kMoves, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScriptedPlayFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumark
