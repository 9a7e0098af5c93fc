// Arbitrary bytes as a position file: loading it, reading the link targets
// and the keyword out of line 1, applying its colour tag and showing it both
// ways must never crash, and every result keeps its bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "game/game.h"
#include "host/disk.h"
#include "host/memory_disk.h"
#include "host/program_runner.h"
#include "host/run_end.h"
#include "host/speaker.h"
#include "location/display.h"
#include "location/room.h"
#include "screen/scripted_console.h"
#include "text/characters.h"

namespace {

using namespace vellumark;

void LoadAndShow(const std::string& bytes, bool debug) {
  MemoryDisk disk;
  disk.Put("Here.wpd", bytes);
  ScriptedConsole console;
  // The trace waits for a key after the colour tag: answer every such read.
  console.when_exhausted = [] { return std::string(); };
  ScriptedClock clock(console);
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  Platform platform{console, speaker, clock, disk, runner, {}};
  Game g(platform);
  g.DebugOn = debug;
  // A small word pause, so the dark display's pauses are exercised too.
  g.DelayCount = 1;
  g.Position = "Here";
  g.Oldposition = "Here";

  GetRoom(g, "Here");
  FUZZ_CHECK(g.Position == "Here");
  for (LineNumber n : Lines(1, 12)) FUZZ_CHECK(CharacterCount(g.Line(n).view()) <= 100);

  // Written back in the file's own line ends, the record reads back the same.
  std::string lines[12];
  for (LineNumber n : Lines(1, 12)) lines[n.index()] = g.Line(n).str();
  g.FileName = "Here.wpd";
  MakeAddFile(g);
  const bool lf = g.RoomLineEnd == LineEnd::kLf;
  if (lf) FUZZ_CHECK(disk.Get("Here.wpd")->find('\r') == std::string::npos);
  GetRoom(g, "Here");
  for (LineNumber n : Lines(1, 12)) FUZZ_CHECK(g.Line(n).str() == lines[n.index()]);
  FUZZ_CHECK((g.RoomLineEnd == LineEnd::kLf) == lf);

  // A link target is a window of 8 characters of line 1 (bytes, in a line
  // that is not UTF-8), so it holds at least 8 bytes and at most 8 characters.
  const auto is_window = [&] {
    return g.Position.size() >= 8 && CharacterCount(g.Position.view()) <= 8;
  };
  ReadLinkTarget(g);
  FUZZ_CHECK(is_window());
  LookLinkTarget(g);
  FUZZ_CHECK(is_window());
  BackLinkTarget(g);
  FUZZ_CHECK(is_window());
  for (char c : g.Position.view()) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
  ExtractKeyword(g);
  FUZZ_CHECK(CharacterCount(g.Keyword.view()) <= 7);
  FUZZ_CHECK(g.Keyword.view().find(' ') == std::string_view::npos);

  AtColor(g);
  FUZZ_CHECK(g.ColorNumber >= 0 && g.ColorNumber <= 53);
  SeeRoom(g);
  DarkDisplay(g);
  // The screen model never leaves its 80x25 grid.
  const ScreenModel& screen = console.screen();
  FUZZ_CHECK(screen.CursorColumn() >= 1 && screen.CursorColumn() <= ScreenModel::kColumns);
  FUZZ_CHECK(screen.CursorRow() >= 1 && screen.CursorRow() <= ScreenModel::kRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LoadAndShow(bytes, false);
  LoadAndShow(bytes, true);
  return 0;
}
