// Port::StringBase searching against std::string_view::find: the index of a
// 16-character pattern at the end of 1 MiB of word-like text, exactly and
// without case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "vexmar/foundation/StringBase.h"

namespace {

using S = Port::StringBase<char>;

constexpr std::size_t kTextSize = 1u << 20;
const char kPattern[] = "quantum-register";  // 16 characters

// Lowercase words of 2 to 9 letters with blanks between, from a fixed
// generator, followed by the pattern: every search walks the whole text.
std::string Haystack() {
  std::string text;
  text.reserve(kTextSize + 32);
  std::uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  while (text.size() < kTextSize - sizeof kPattern) {
    const unsigned word = 2 + (next() >> 24) % 8;
    for (unsigned i = 0; i < word; ++i) text += static_cast<char>('a' + (next() >> 24) % 26);
    text += ' ';
  }
  text += kPattern;
  return text;
}

const std::string& Text() {
  static const std::string text = Haystack();
  return text;
}

void BM_FindOurs(benchmark::State& state) {
  const S text(Text().c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.GetIndexOfString(kPattern, S::CaseSensitive));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTextSize);
  state.counters["max_ratio"] = 1.5;
}
BENCHMARK(BM_FindOurs)->Name("GetIndexOfString16/ours");

void BM_FindAnchor(benchmark::State& state) {
  const std::string_view text(Text());
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.find(kPattern));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTextSize);
}
BENCHMARK(BM_FindAnchor)->Name("GetIndexOfString16/anchor");

}  // namespace

BENCHMARK_MAIN();
