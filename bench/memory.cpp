// The counted allocation of Port::HeapMonitor (monitoring on) against plain
// operator new and delete of an object of the same size, and the locked
// tracker counter against a counter under a standard mutex.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>

#include "vexmar/memory/HeapMonitor.h"
#include "vexmar/memory/MemTracker.h"

namespace {

struct Counted : Port::HeapMonitor {
  char bytes[48];
};
struct Plain {
  char bytes[48];
};

// The switch is decided at the first counted allocation of the process.
[[maybe_unused]] const bool gMonitoring = [] {
  ::setenv("VMR_MEM_MONITOR", "1", 1);
  return true;
}();

void NewDeleteOurs(benchmark::State& state) {
  for (auto _ : state) {
    Counted* object = new Counted;
    benchmark::DoNotOptimize(object);
    delete object;
  }
  if (Port::HeapMonitor::getBytesAllocated() != 0) state.SkipWithError("counter not balanced");
  // Two mutex round trips and the size header on top of the allocation.
  state.counters["max_ratio"] = 6.0;
}
BENCHMARK(NewDeleteOurs)->Name("heap_monitor_new_delete/ours");

void NewDeleteAnchor(benchmark::State& state) {
  for (auto _ : state) {
    Plain* object = new Plain;
    benchmark::DoNotOptimize(object);
    delete object;
  }
}
BENCHMARK(NewDeleteAnchor)->Name("heap_monitor_new_delete/anchor");

void TrackerOurs(benchmark::State& state) {
  for (auto _ : state) {
    Port::MemTracker::incrementUsage(64);
    Port::MemTracker::decrementUsage(64);
  }
  benchmark::DoNotOptimize(Port::MemTracker::getBytesAllocated());
  state.counters["max_ratio"] = 3.0;
}
BENCHMARK(TrackerOurs)->Name("mem_tracker_update/ours");

std::mutex gAnchorMutex;
long long gAnchorBytes = 0;

void TrackerAnchor(benchmark::State& state) {
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> guard(gAnchorMutex);
      gAnchorBytes += 64;
    }
    std::lock_guard<std::mutex> guard(gAnchorMutex);
    gAnchorBytes -= 64;
  }
  benchmark::DoNotOptimize(gAnchorBytes);
}
BENCHMARK(TrackerAnchor)->Name("mem_tracker_update/anchor");

}  // namespace

BENCHMARK_MAIN();
