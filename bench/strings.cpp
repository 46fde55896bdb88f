// Port::StringBase against std::string and strcasecmp: copying, assigning,
// appending one character at a time and comparing without case. Allocations
// are counted by this program's operator new and reported per iteration.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "vexmar/foundation/StringBase.h"

namespace {

// Initialised at compile time, so it is ready for allocations made by the constructors of other
// static objects before main.
std::atomic<long long> gAllocations{0};

// Not a read-modify-write: the benchmarks run on one thread, and a locked
// increment would slow the anchors' allocations down.
void CountAllocation() {
  gAllocations.store(gAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

using S = Port::StringBase<char>;

std::string Text(std::size_t n) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) t += static_cast<char>('a' + i % 26);
  return t;
}

// Turns every third letter, from the first on, into a capital: abcdef becomes AbcDef. The
// arithmetic holds for lower-case letters only, which is what Text gives.
std::string MixedCase(const std::string& t) {
  std::string m = t;
  for (std::size_t i = 0; i < m.size(); i += 3) m[i] = static_cast<char>(m[i] - 'a' + 'A');
  return m;
}

// Reports the allocations made during its own lifetime, divided by the iterations. Declare it
// after the strings a benchmark prepares, so that those are not counted, and before the loop. The
// destructor must run after the loop, when the number of iterations is final: 3000 allocations in
// 1000 iterations give 3.
class AllocationCounter {
 public:
  explicit AllocationCounter(benchmark::State& state) : state_(state), start_(gAllocations.load()) {}
  ~AllocationCounter() {
    const double n = static_cast<double>(state_.iterations());
    // A run without iterations gives 0 and no division by zero.
    state_.counters["allocs_per_iter"] = n ? static_cast<double>(gAllocations.load() - start_) / n : 0;
  }

 private:
  benchmark::State& state_;
  long long start_;
};

void BM_CopyOurs(benchmark::State& state) {
  const S original(Text(1024).c_str());
  {
    // The block ends the counting before max_ratio is added below, since a new entry in the
    // counter map allocates too.
    AllocationCounter count(state);
    for (auto _ : state) {
      S copy(original);
      benchmark::DoNotOptimize(copy);
    }
  }
  state.counters["max_ratio"] = 0.2;
}

void BM_CopyAnchor(benchmark::State& state) {
  const std::string original = Text(1024);
  AllocationCounter count(state);
  for (auto _ : state) {
    // 1024 characters are too many for the string's internal buffer, so each copy allocates and
    // copies the text.
    std::string copy(original);
    benchmark::DoNotOptimize(copy);
  }
}

void BM_AssignOurs(benchmark::State& state) {
  const S a(Text(1024).c_str());
  const S b(Text(1000).c_str());
  // Lives across the iterations, so memory it holds can be used again. Each iteration makes two
  // assignments, and the reported count covers both.
  S target;
  AllocationCounter count(state);
  for (auto _ : state) {
    target = a;
    benchmark::DoNotOptimize(target);
    target = b;
    benchmark::DoNotOptimize(target);
  }
}

void BM_AssignAnchor(benchmark::State& state) {
  const std::string a = Text(1024);
  const std::string b = Text(1000);
  std::string target;
  AllocationCounter count(state);
  for (auto _ : state) {
    // The longer text comes first. Its capacity also holds the 1000 characters of b, so later
    // assignments need no new memory.
    target = a;
    benchmark::DoNotOptimize(target);
    target = b;
    benchmark::DoNotOptimize(target);
  }
}

constexpr int kMiB = 1 << 20;

void BM_AppendCharOurs(benchmark::State& state) {
  {
    AllocationCounter count(state);
    for (auto _ : state) {
      // A new string in each iteration, so that every pass measures growth from empty to 1048576
      // characters.
      S s;
      for (int i = 0; i < kMiB; ++i) s += static_cast<char>('a' + (i & 15));
      benchmark::DoNotOptimize(s.GetBuffer());
    }
  }
  state.counters["max_ratio"] = 2;
}

void BM_AppendCharAnchor(benchmark::State& state) {
  AllocationCounter count(state);
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < kMiB; ++i) s += static_cast<char>('a' + (i & 15));
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_CompareNoCaseOurs(benchmark::State& state) {
  const std::string text = Text(1024);
  const S a(text.c_str());
  // Differs from the text in case alone, so the comparison finds no difference that could end it
  // before the last of the 1024 characters.
  const std::string b = MixedCase(text);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.Compare(b.c_str(), static_cast<unsigned int>(b.size()), S::CaseInsensitive));
  }
  state.counters["max_ratio"] = 1.5;
}

void BM_CompareNoCaseAnchor(benchmark::State& state) {
  const std::string a = Text(1024);
  const std::string b = MixedCase(a);
  for (auto _ : state) {
    benchmark::DoNotOptimize(strcasecmp(a.c_str(), b.c_str()));
  }
}

}  // namespace

// Replaces the global operator for the whole program, so allocations by the libraries through it
// count as well.
void* operator new(std::size_t size) {
  CountAllocation();
  // malloc(0) may return null, which would look like a failure here, so a request for no bytes
  // asks for one.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined into the callers, g++ would take the free() for
// a mismatch with the operator new that the caller sees.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
// The form that is given the size must be replaced as well, because this memory comes from malloc
// and has to go back through free.
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK(BM_CopyOurs)->Name("copy_1KiB/ours");
BENCHMARK(BM_CopyAnchor)->Name("copy_1KiB/anchor");
BENCHMARK(BM_AssignOurs)->Name("assign_1KiB/ours");
BENCHMARK(BM_AssignAnchor)->Name("assign_1KiB/anchor");
BENCHMARK(BM_AppendCharOurs)->Name("append_char_1MiB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendCharAnchor)->Name("append_char_1MiB/anchor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareNoCaseOurs)->Name("compare_nocase_1KiB/ours");
BENCHMARK(BM_CompareNoCaseAnchor)->Name("compare_nocase_1KiB/anchor");

BENCHMARK_MAIN();
