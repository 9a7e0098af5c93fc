// Counts the bytes the heap holds between Start() and Stop(), so a benchmark
// can report what a piece of work keeps at its peak. Outside that window the
// allocator only passes calls on.
#pragma once

#include <cstdint>

namespace vellumark::bench {

class HeapCount {
 public:
  // Counts from now on, from zero: blocks freed in the window that were
  // taken before it count as less held.
  static void Start();
  static void Stop();
  // The most the heap held more than at Start(), in bytes.
  static std::int64_t Peak();
};

}  // namespace vellumark::bench
