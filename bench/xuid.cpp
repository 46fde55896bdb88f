// Parsing and writing identifiers: Port::XUID against libuuid's own text
// conversions of the same identifier.
#include <benchmark/benchmark.h>

#include <uuid/uuid.h>

#include "vexmar/system/XUID.h"

namespace {

// Both constants must spell the same identifier; uuid_parse takes the 36-character form without
// braces.
constexpr char kText[] = "{18dd76b4-1efa-4d83-8860-57c14f43d193}";
constexpr char kBare[] = "18dd76b4-1efa-4d83-8860-57c14f43d193";  // libuuid's form

void ParseOurs(benchmark::State& state) {
  for (auto _ : state) {
    // Constructed inside the loop, because the constructor is what parses the text.
    Port::XUID id(kText);
    benchmark::DoNotOptimize(id);
  }
  state.counters["max_ratio"] = 1.5;
}
BENCHMARK(ParseOurs)->Name("xuid_parse/ours");

void ParseAnchor(benchmark::State& state) {
  for (auto _ : state) {
    uuid_t id;
    benchmark::DoNotOptimize(uuid_parse(kBare, id));
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(ParseAnchor)->Name("xuid_parse/anchor");

void TextOurs(benchmark::State& state) {
  const Port::XUID id(kText);
  // Kept across iterations, so the loop measures writing into an existing string and not making a
  // new one each time.
  Port::StringBase<char> out;
  for (auto _ : state) {
    id.GetAsString(out);
    benchmark::DoNotOptimize(out.GetBuffer());
  }
  state.counters["max_ratio"] = 1.0;
}
BENCHMARK(TextOurs)->Name("xuid_text/ours");

void TextAnchor(benchmark::State& state) {
  uuid_t id;
  // Parsed ahead of the loop, so only the writing is timed.
  uuid_parse(kBare, id);
  // 36 characters and the terminating null.
  char out[37];
  for (auto _ : state) {
    uuid_unparse_upper(id, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(TextAnchor)->Name("xuid_text/anchor");

}  // namespace

BENCHMARK_MAIN();
