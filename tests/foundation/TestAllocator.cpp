/*
 * Replaces the plain global operator new and delete forms with versions that keep allocation
 * statistics and can fail on request. Every replaced new goes through Allocate and every replaced
 * delete through Free, so the live count stays balanced whichever pair is used. The counters are
 * shared by all threads, while the failure flag and last size belong to the calling thread.
 */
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

namespace {

void* Allocate(std::size_t size) noexcept {
  // The request is used up here, so one call fails and the next works again. Throwing forms turn
  // the null into std::bad_alloc; nothrow forms return it.
  if (tFailNext) {
    tFailNext = false;
    return nullptr;
  }
  // malloc(0) may return null, which would look like a failed allocation, so zero is raised to one
  // byte.
  void* p = std::malloc(size ? size : 1);
  if (!p) return nullptr;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gLive.fetch_add(1, std::memory_order_relaxed);
  tLastSize = size;
  return p;
}

void Free(void* p) noexcept {
  if (!p) return;
  gLive.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

// Every plain form is replaced (the sanitizer runtimes would otherwise serve
// the array and nothrow forms themselves); the aligned forms stay the
// runtime's, in matching pairs.
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
