// Whole runs of the game driven by arbitrary keyboard lines against a small
// world in a temporary folder: every command, every handler and every
// dialogue the lines reach. The run ends only in one of the game's own ways
// (exit code 0, 4 or 106), and nothing outside the world folder is touched:
// the folder beside it stays empty and the decoy file a hostile exit names
// stays as it was.
//
// Input: lines separated by LF. A first line that begins with "/" is the
// command line (its words become the arguments). Once the lines are used up,
// every further read is answered "Y" a bounded number of times; then input
// ends, which ends the run in order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "game/game.h"
#include "host/disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "play/lifecycle.h"
#include "posix/real_disk.h"
#include "screen/scripted_console.h"

// The world folder is rebuilt for every input, and the game syncs each file
// it writes; durability is not what is tested here, and syncing would bring
// the run rate down a hundredfold.
extern "C" int fsync(int) { return 0; }

namespace {

namespace fs = std::filesystem;
using namespace vellumark;

constexpr int kFurtherAnswers = 40;
constexpr char kDecoyMark[] = "OUTSIDE THE WORLD FOLDER";
constexpr char kDecoyText[] = "Out\r\nOUTSIDE THE WORLD FOLDER\r\n";

struct FixtureFile {
  const char* name;
  std::vector<const char*> lines;
};

// Links of every kind, each marker, a FINISH place with both objects nearby,
// the places the hidden words and the prayer lead to, and exits that try to
// leave the folder.
const std::vector<FixtureFile>& Fixture() {
  static const std::vector<FixtureFile> files = {
      {"VelCFG.wpd", {"1", "Start", "1", "ANGELFEATHER", "BROOMSTICK"}},
      {"VelLOG.wpd", {"New Start"}},
      {"Start.wpd",
       {"Start {NW} &OPEN ?Cellar  @North   READ*Book", "You stand at the start.", "", "", "",
        "North", "Cellar", "Dark", "../Out", "Heaven", "/Out", "LAMP KEYS"}},
      {"North.wpd",
       {"North {TOGGLE} %TC(Back-White)% {FLUTE}", "A cold wind.", "", "", "", "", "Start", "", "",
        "", "", "ANGELFEATHER"}},
      {"Cellar.wpd",
       {"Cellar FINISH {BAD} %TC(Red)%", "Damp walls.", "", "", "", "Start", "", "", "", "", "",
        "BROOMSTICK"}},
      {"Book.wpd",
       {"Book *Start        @Start", "A page of a book.", "Read on.", "", "", "", "", "", "", "",
        "", ""}},
      {"Dark.wpd",
       {"Dark {DARK} {MIGHTY}", "It is dark here", "and words come", "one by one", "#end", "", "",
        "", "Start", "", "", "BIBLE"}},
      {"Heaven.wpd",
       {"Heaven {LIGHT} FINISH", "Clouds.", "", "", "", "", "", "", "", "", "Start", ""}},
      {"Hell.wpd", {"Hell {BAD} *Start", "Fire.", "", "", "", "", "", "", "", "Heaven", "", ""}},
      {"Building.wpd",
       {"Building", "A small building.", "", "", "", "", "", "", "", "", "", "FOOD"}},
  };
  return files;
}

std::string FileText(const FixtureFile& f) {
  std::string text;
  for (const char* line : f.lines) text += std::string(line) + "\r\n";
  return text;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// sandbox/ holds the world folder, the decoy Out.wpd and an empty folder the
// game must never write into.
struct Sandbox {
  fs::path root;
  fs::path world;
  fs::path beside;

  Sandbox() {
    root = fs::temp_directory_path() / ("vellumark-fuzz-" + std::to_string(::getpid()));
    world = root / "world";
    beside = root / "beside";
    fs::remove_all(root);
    fs::create_directories(world);
    fs::create_directories(beside);
    WriteFile(root / "Out.wpd", kDecoyText);
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void Reset() {
    for (const auto& entry : fs::directory_iterator(world)) fs::remove_all(entry.path());
    for (const FixtureFile& f : Fixture()) WriteFile(world / f.name, FileText(f));
  }

  void CheckNothingEscaped() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root)) {
      names.push_back(entry.path().filename().string());
    }
    FUZZ_CHECK(names.size() == 3);
    FUZZ_CHECK(fs::is_empty(beside));
    FUZZ_CHECK(ReadFile(root / "Out.wpd") == kDecoyText);
    for (const auto& entry : fs::directory_iterator(world)) {
      // A write either happened whole or not at all: no temporary file of
      // the store (".vm-tmp-" and 12 letters) stays behind.
      const std::string name = entry.path().filename().string();
      FUZZ_CHECK(!(name.rfind(".vm-tmp-", 0) == 0 && name.size() == 20));
    }
  }
};

Sandbox* sandbox = nullptr;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sandbox = new Sandbox();
  std::atexit([] { delete sandbox; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sandbox->Reset();
  std::vector<std::string> lines =
      SplitLines(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> args;
  if (!lines.empty() && !lines.front().empty() && lines.front().front() == '/') {
    args = Words(lines.front());
    lines.erase(lines.begin());
  }

  ScriptedConsole console;
  console.AddInputs(lines);
  int answers = 0;
  console.when_exhausted = [&answers]() -> std::optional<std::string> {
    if (answers++ >= kFurtherAnswers) return std::nullopt;
    return std::string("Y");
  };
  ScriptedClock clock(console);
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  const std::unique_ptr<Disk> disk = MakeRealDisk(sandbox->world.string());
  Platform platform{console, speaker, clock, *disk, runner, args};
  const int code = RunGame(platform);

  FUZZ_CHECK(code == 0 || code == 4 || code == 106);
  // The decoy's text reaches the screen only if it was typed.
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find(kDecoyMark) == std::string::npos) {
    FUZZ_CHECK(console.output().find(kDecoyMark) == std::string::npos);
  }
  sandbox->CheckNothingEscaped();
  return 0;
}
