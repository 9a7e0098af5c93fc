// Arbitrary bytes as the configuration file. Reading it either gives the
// five values or stops with run-time error 106 (a number line without a
// number); nothing else. What is read and written back reads back the same,
// with the run counter one higher, and the log record is appended whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/config.h"
#include "fuzz_check.h"
#include "game/game.h"
#include "host/disk.h"
#include "host/memory_disk.h"
#include "host/program_runner.h"
#include "host/run_end.h"
#include "host/speaker.h"
#include "screen/scripted_console.h"
#include "text/bounded.h"
#include "text/text_file.h"

namespace {

using namespace vellumark;

struct World {
  MemoryDisk disk;
  ScriptedConsole console;
  ScriptedClock clock{console};
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  Platform platform{console, speaker, clock, disk, runner, {}};
};

// The line ends a reader finds in `content`.
LineEnd LineEndOf(const std::string& content) {
  MemoryDisk scratch;
  scratch.Put("file", content);
  const auto source = scratch.OpenRead("file");
  TextReader reader(*source, "fuzz");
  return reader.line_end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World w;
  const std::string input(reinterpret_cast<const char*>(data), size);
  w.disk.Put("VelCFG.wpd", input);
  Game g(w.platform);
  try {
    GetConfig(g);
  } catch (const RuntimeError& e) {
    FUZZ_CHECK(e.code == 106);
    FUZZ_CHECK(e.place == "GetConfig");
    return 0;
  }
  FUZZ_CHECK(!g.FirstRun);

  PutConfig(g);
  const std::string* written = w.disk.Get("VelCFG.wpd");
  FUZZ_CHECK(written != nullptr);
  // Seventeen lines, each ended in the style the file had. (A line that
  // starts with an LF after a lone CR follows CR LF instead, so that it reads
  // back whole; the values are compared below.)
  const LineEnd style = LineEndOf(input);
  const std::string_view end = LineEndText(style);
  std::size_t line_ends = 0;
  for (std::size_t at = written->find(end); at != std::string::npos;
       at = written->find(end, at + end.size())) {
    ++line_ends;
  }
  FUZZ_CHECK(line_ends >= 17);
  FUZZ_CHECK(written->size() >= end.size() &&
             written->compare(written->size() - end.size(), end.size(), end) == 0);
  if (style == LineEnd::kLf) FUZZ_CHECK(written->find('\r') == std::string::npos);

  Game again(w.platform);
  GetConfig(again);
  FUZZ_CHECK(again.AttemptNumber == Wrap16(g.AttemptNumber + 1L));
  FUZZ_CHECK(again.Position == g.Position);
  FUZZ_CHECK(again.DelayCount == g.DelayCount);
  FUZZ_CHECK(again.WinOBJ == g.WinOBJ);
  FUZZ_CHECK(again.LoseOBJ == g.LoseOBJ);

  MakeLogFile(g);
  const std::string* log = w.disk.Get("VelLOG.wpd");
  FUZZ_CHECK(log != nullptr);
  FUZZ_CHECK(log->find("Vellumark Attempt Number " + IntText(g.AttemptNumber) + "\r\n") !=
             std::string::npos);
  return 0;
}
