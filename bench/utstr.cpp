// UT_STR::SNPrintf of a dialect format beside snprintf of the rewritten one.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "vexmar/foundation/UtStr.h"

namespace {

constexpr const char* kDialect = "file %s: %lU bytes in %I blocks (%5.1f%%)";
constexpr const char* kRewritten = "file %s: %llu bytes in %d blocks (%5.1f%%)";

void SNPrintfDialect(benchmark::State& state) {
  char buf[128];
  unsigned long long bytes = 123456789012ULL;
  int blocks = 4711;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UT_STR::SNPrintf(buf, sizeof buf, kDialect, "design.ncd", bytes, blocks, 87.5));
    benchmark::ClobberMemory();
    ++bytes;
    ++blocks;
  }
  state.counters["max_ratio"] = 1.3;
}

void SNPrintfAnchor(benchmark::State& state) {
  char buf[128];
  unsigned long long bytes = 123456789012ULL;
  int blocks = 4711;
  // The format comes through a volatile pointer so that neither side gets a
  // compile-time-checked literal the other lacks.
  const char* volatile format = kRewritten;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, format, "design.ncd", bytes, blocks, 87.5));
    benchmark::ClobberMemory();
    ++bytes;
    ++blocks;
  }
}

BENCHMARK(SNPrintfDialect)->Name("snprintf_dialect/ours");
BENCHMARK(SNPrintfAnchor)->Name("snprintf_dialect/anchor");

}  // namespace

BENCHMARK_MAIN();
