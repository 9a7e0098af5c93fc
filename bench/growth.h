#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace vellumark::bench {

// Seconds a unit of `runs` calls of `run`, each handling `units` units, each
// from memory given back to the system first (not timed), as a fresh run
// of the program starts.
template <typename Run>
double SecondsAUnit(int runs, std::int64_t units, Run&& run) {
  using Clock = std::chrono::steady_clock;
  Clock::duration spent{};
  for (int i = 0; i < runs; ++i) {
    ::malloc_trim(0);
    const auto start = Clock::now();
    run();
    spent += Clock::now() - start;
  }
  return std::chrono::duration<double>(spent).count() / static_cast<double>(runs * units);
}

// A unit of the large size against one of the small, both measured in each
// iteration: half of the small size's runs before the large size's and half
// after, so that both see the same state of a shared machine, and about
// 100,000 units on each side. `large_over_small` is the ratio of their times
// a unit: the growth that separate benchmarks of each size show, without a
// loaded moment falling on one size alone.
template <typename RunSmall, typename RunLarge>
void MeasureGrowth(benchmark::State& state, std::int64_t small_units, RunSmall&& run_small,
                   std::int64_t large_units, RunLarge&& run_large) {
  constexpr std::int64_t kUnits = 100000;
  const int small_halves = static_cast<int>(std::max<std::int64_t>(1, kUnits / small_units / 2));
  const int large_runs = static_cast<int>(std::max<std::int64_t>(1, kUnits / large_units));
  double small_seconds = 0;
  double large_seconds = 0;
  for (auto _ : state) {
    small_seconds += SecondsAUnit(small_halves, small_units, run_small);
    large_seconds += SecondsAUnit(large_runs, large_units, run_large);
    small_seconds += SecondsAUnit(small_halves, small_units, run_small);
  }
  state.counters["large_over_small"] = large_seconds / (small_seconds / 2);
}

}  // namespace vellumark::bench
