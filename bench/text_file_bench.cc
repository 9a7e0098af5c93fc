// What reading a position file costs in each line-end style: twelve lines
// of a typical room, and a room whose first line runs on for 1 MB (the
// look-ahead that judges the style reads at most 64 KiB of it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "text/text_file.h"

namespace vellumark {
namespace {

std::string Room(const char* end, std::size_t first_line) {
  std::string text =
      "Cellar {DARK} READ*Diary   ?Hideout  @Kitchen" + std::string(first_line, 'x') + end;
  for (const char* line :
       {"A damp cellar. Barrels line the walls,", "and a diary lies open on one of them.", "", "",
        "Kitchen", "", "", "", "Kitchen", "", "DIARY CANDLE"}) {
    text += std::string(line) + end;
  }
  return text;
}

void ReadRoom(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    MemorySource source(text);
    TextReader reader(source);
    Str<100> line;
    for (int n = 0; n < 12; ++n) reader.ReadLine(line);
    benchmark::DoNotOptimize(reader.line_end());
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadRoomCrLf(benchmark::State& state) { ReadRoom(state, Room("\r\n", 0)); }
void BM_ReadRoomLf(benchmark::State& state) { ReadRoom(state, Room("\n", 0)); }
void BM_ReadRoomLongLineCrLf(benchmark::State& state) { ReadRoom(state, Room("\r\n", 1 << 20)); }
void BM_ReadRoomLongLineLf(benchmark::State& state) { ReadRoom(state, Room("\n", 1 << 20)); }

BENCHMARK(BM_ReadRoomCrLf);
BENCHMARK(BM_ReadRoomLf);
BENCHMARK(BM_ReadRoomLongLineCrLf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRoomLongLineLf)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumark
