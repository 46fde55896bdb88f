#include "TestAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> gAllocations{0};
std::atomic<long long> gLive{0};
thread_local bool tFailNext = false;
thread_local std::size_t tLastSize = 0;
}  // namespace

namespace TestAllocator {
long long Allocations() { return gAllocations.load(); }
long long LiveBlocks() { return gLive.load(); }
std::size_t LastSize() { return tLastSize; }
void FailNextAllocation() { tFailNext = true; }
}  // namespace TestAllocator

void* operator new(std::size_t size) {
  if (tFailNext) {
    tFailNext = false;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gLive.fetch_add(1, std::memory_order_relaxed);
  tLastSize = size;
  return p;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  gLive.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
