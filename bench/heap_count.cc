/*
 * Replaces the global new and delete with Take and Give, which pass on to malloc and free. While
 * the flag is up they also track the bytes held and their highest total. Start zeroes both before
 * raising the flag, and Peak stays readable after Stop.
 */
#include "heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace vellumark::bench {
namespace {

// Counted on the benchmark's own thread; others only look at the flag.
std::atomic<bool> counting = false;
std::int64_t held = 0;
std::int64_t peak = 0;

void* Take(std::size_t size) {
  // malloc(0) may return null, which the next line would take for failure.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) {
    held += static_cast<std::int64_t>(malloc_usable_size(block));
    // Taking 40 and 24 usable bytes, freeing the 40, then taking 8 leaves held at 32 and peak at
    // 64.
    if (held > peak) peak = held;
  }
  return block;
}

void Give(void* block) noexcept {
  if (block == nullptr) return;
  // The size must be read before free, while the block is still valid.
  if (counting.load(std::memory_order_relaxed))
    held -= static_cast<std::int64_t>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void HeapCount::Start() {
  held = 0;
  peak = 0;
  counting = true;
}

void HeapCount::Stop() { counting = false; }

std::int64_t HeapCount::Peak() { return peak; }

}  // namespace vellumark::bench

void* operator new(std::size_t size) { return vellumark::bench::Take(size); }
void* operator new[](std::size_t size) { return vellumark::bench::Take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving this noexcept function would end the program.
  try {
    return vellumark::bench::Take(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept { vellumark::bench::Give(block); }
void operator delete[](void* block) noexcept { vellumark::bench::Give(block); }
void operator delete(void* block, std::size_t) noexcept { vellumark::bench::Give(block); }
void operator delete[](void* block, std::size_t) noexcept { vellumark::bench::Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { vellumark::bench::Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  vellumark::bench::Give(block);
}
