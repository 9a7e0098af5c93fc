// What a terminal redraw costs: a whole new screen, one changed cell, a
// scroll by one row, and a clear that keeps the old screen in the
// terminal's scrollback.
#include <benchmark/benchmark.h>

#include "screen/screen_painter.h"

namespace vellumark {
namespace {

void FillScreen(ScreenModel& model, char first) {
  model.Clear();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    model.SetTextColor(row % 16);
    std::string line(ScreenModel::kColumns - 1, static_cast<char>(first + row % 20));
    model.GotoXY(1, row);
    model.Write(line);
  }
}

// Runs `paint` (which changes the model and returns the bytes a flush sends)
// as the benchmark's loop, and reports the bytes of the last one.
template <typename Paint>
void MeasurePaints(benchmark::State& state, Paint paint) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = paint();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// A painter of an 80x25 terminal that already shows `model`.
void ShowOnce(ScreenPainter& painter, const ScreenModel& model) {
  painter.Resize({80, 25});
  painter.Paint(model, -1);
}

void BM_PaintWholeScreen(benchmark::State& state) {
  ScreenModel model;
  ScreenPainter painter;
  painter.Resize({80, 25});
  char first = 'A';
  MeasurePaints(state, [&] {
    FillScreen(model, first);
    first = first == 'A' ? 'a' : 'A';  // every cell differs from the last paint
    return painter.Paint(model, -1);
  });
}
BENCHMARK(BM_PaintWholeScreen);

void BM_PaintOneCell(benchmark::State& state) {
  ScreenModel model;
  FillScreen(model, 'A');
  ScreenPainter painter;
  ShowOnce(painter, model);
  int n = 0;
  MeasurePaints(state, [&] {
    model.GotoXY(1 + n % 79, 1 + n % 25);
    model.Write(n % 2 ? "x" : "y");
    ++n;
    return painter.Paint(model, 0);
  });
}
BENCHMARK(BM_PaintOneCell);

void BM_PaintScrollByOneRow(benchmark::State& state) {
  ScreenModel model;
  FillScreen(model, 'A');
  ScreenPainter painter;
  ShowOnce(painter, model);
  int n = 0;
  MeasurePaints(state, [&] {
    model.GotoXY(1, 25);
    const int before = model.scrolled();
    model.Write("\r\nA new line at the bottom " + std::to_string(n++));
    return painter.Paint(model, model.scrolled() - before);
  });
}
BENCHMARK(BM_PaintScrollByOneRow);

// A turn's screen: blank rows, four of description, a prompt.
void WriteLocation(ScreenModel& model, int n) {
  model.SetTextColor(2);
  model.GotoXY(1, 8);
  for (int line = 1; line <= 4; ++line) {
    model.Write("Location " + std::to_string(n) + ", line " + std::to_string(line) +
                " of its description.\r\n");
  }
  model.GotoXY(1, 13);
  model.Write("Moves: " + std::to_string(n) + " NSEWUDHQ ?: n");
}

// The old screen into the scrollback, then the new one drawn: what a move
// from one location to the next sends.
void BM_ClearLocationScreen(benchmark::State& state) {
  ScreenModel model;
  WriteLocation(model, 0);
  ScreenPainter painter;
  ShowOnce(painter, model);
  int n = 1;
  MeasurePaints(state, [&] {
    std::string out = painter.KeepInScrollback(model);
    model.Clear();
    WriteLocation(model, n++);
    return out + painter.Paint(model, -1);
  });
}
BENCHMARK(BM_ClearLocationScreen);

// The worst case: every row written before the clear and after it.
void BM_ClearFullScreen(benchmark::State& state) {
  ScreenModel model;
  FillScreen(model, 'A');
  ScreenPainter painter;
  ShowOnce(painter, model);
  char first = 'a';
  MeasurePaints(state, [&] {
    std::string out = painter.KeepInScrollback(model);
    FillScreen(model, first);
    first = first == 'A' ? 'a' : 'A';
    return out + painter.Paint(model, -1);
  });
}
BENCHMARK(BM_ClearFullScreen);

}  // namespace
}  // namespace vellumark
