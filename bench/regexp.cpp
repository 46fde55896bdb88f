// Port_Regexp searches over 1 MiB of text beside std::regex_search (the
// anchor of each "<topic>/ours" pair) and RE2 (the anchor of each
// "<topic>_re2/ours" pair, which runs the same search of ours again), and
// every match of the literal-prefixed pattern beside RE2's. The dense text
// holds the class-and-star pattern's last character often, so that the
// search cannot skip to it and runs its matching loop through the text.
#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <random>
#include <regex>
#include <string>

#include "vexmar/system/Regexp.h"

namespace {

constexpr std::size_t kTextSize = 1 << 20;

// Words of lower-case letters with some capitalised words and numbers, one
// line per 60 or so characters; the one match of each pattern is at the end.
const std::string& Text() {
  static const std::string text = [] {
    std::mt19937 rng(12345);
    std::string t;
    t.reserve(kTextSize);
    std::size_t column = 0;
    while (t.size() < kTextSize - 64) {
      const unsigned kind = rng() % 10;
      const unsigned len = 2 + rng() % 8;
      for (unsigned i = 0; i < len; ++i) {
        if (kind == 0) t += static_cast<char>('0' + rng() % 10);
        else if (kind == 1 && i == 0) t += static_cast<char>('A' + rng() % 26);
        else t += static_cast<char>('a' + rng() % 26);
      }
      column += len + 1;
      if (column > 60) {
        t += '\n';
        column = 0;
      } else {
        t += ' ';
      }
    }
    t += "ERROR 4711: disk full\nvalue42=";
    return t;
  }();
  return text;
}

// The same 1 MiB with '=' after about every fourth word of letters: never
// after a number, so the one match is still at the end.
const std::string& DenseText() {
  static const std::string text = [] {
    std::string t = Text();
    std::mt19937 rng(4242);
    for (std::size_t i = 1; i + 16 < t.size(); ++i)
      if (t[i] == ' ' && t[i - 1] >= 'a' && t[i - 1] <= 'z' && rng() % 4 == 0) t[i] = '=';
    return t;
  }();
  return text;
}

struct Topic {
  const char* name;
  const char* pattern;
  const std::string& (*text)() = Text;
};

constexpr Topic kLiteralPrefix{"literal_prefix", "ERROR [0-9]+:"};
constexpr Topic kClassStar{"class_star", "[a-z]*[0-9]+="};
constexpr Topic kClassStarDense{"class_star_dense", "[a-z]*[0-9]+=", DenseText};

void Ours(benchmark::State& state, const Topic& topic) {
  const std::string& text = topic.text();
  const Port_Regexp re(topic.pattern);
  for (auto _ : state) {
    const Port_Range r = re.GetRangeOfMatch(text.data(), static_cast<unsigned>(text.size()), 0u);
    benchmark::DoNotOptimize(r);
    if (r.IsClear()) state.SkipWithError("no match");
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
  state.counters["max_ratio"] = 0.1;
}

void StdRegex(benchmark::State& state, const Topic& topic) {
  const std::string& text = topic.text();
  const std::regex re(topic.pattern);
  for (auto _ : state) {
    std::cmatch m;
    const bool found = std::regex_search(text.data(), text.data() + text.size(), m, re);
    benchmark::DoNotOptimize(found);
    if (!found) state.SkipWithError("no match");
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

void Re2(benchmark::State& state, const Topic& topic) {
  const std::string& text = topic.text();
  const RE2 re(topic.pattern);
  for (auto _ : state) {
    re2::StringPiece match;
    const bool found = re.Match(text, 0, text.size(), RE2::UNANCHORED, &match, 1);
    benchmark::DoNotOptimize(found);
    if (!found) state.SkipWithError("no match");
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

// Beside RE2 the bound is to be as fast.
void OursBesideRe2(benchmark::State& state, const Topic& topic) {
  Ours(state, topic);
  state.counters["max_ratio"] = 1.0;
}

// The same 1 MiB with an "ERROR <n>:" line every 40 or so lines: every
// match of the literal-prefixed pattern, each search starting after the
// last match.
const std::string& ManyMatchesText() {
  static const std::string text = [] {
    std::string t = Text();
    std::mt19937 rng(99);
    for (std::size_t at = t.find('\n'); at != std::string::npos && at + 20 < t.size(); at = t.find('\n', at + 2400)) {
      const std::string line = "ERROR " + std::to_string(rng() % 10000) + ": x";
      t.replace(at + 1, line.size(), line);
    }
    return t;
  }();
  return text;
}

void EveryMatchOurs(benchmark::State& state) {
  const std::string& text = ManyMatchesText();
  const Port_Regexp re(kLiteralPrefix.pattern);
  long long found = 0;
  for (auto _ : state) {
    unsigned from = 0;
    for (;;) {
      const Port_Range r = re.GetRangeOfMatch(text.data(), static_cast<unsigned>(text.size()), from);
      if (r.IsClear()) break;
      ++found;
      from = static_cast<unsigned>(r.GetEndIndex()) + 1;
    }
  }
  if (found == 0) state.SkipWithError("no match");
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
  state.counters["max_ratio"] = 1.0;
}

void EveryMatchRe2(benchmark::State& state) {
  const std::string& text = ManyMatchesText();
  const RE2 re(kLiteralPrefix.pattern);
  long long found = 0;
  for (auto _ : state) {
    std::size_t from = 0;
    re2::StringPiece match;
    while (re.Match(text, from, text.size(), RE2::UNANCHORED, &match, 1)) {
      ++found;
      from = static_cast<std::size_t>(match.data() - text.data()) + match.size();
    }
  }
  if (found == 0) state.SkipWithError("no match");
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

void Register(const Topic& topic) {
  const std::string name = topic.name;
  benchmark::RegisterBenchmark((name + "/ours").c_str(), Ours, topic)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((name + "/anchor").c_str(), StdRegex, topic)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((name + "_re2/ours").c_str(), OursBesideRe2, topic)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((name + "_re2/anchor").c_str(), Re2, topic)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register(kLiteralPrefix);
  Register(kClassStar);
  benchmark::RegisterBenchmark("class_star_dense_re2/ours", OursBesideRe2, kClassStarDense)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("class_star_dense_re2/anchor", Re2, kClassStarDense)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("literal_prefix_every_re2/ours", EveryMatchOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("literal_prefix_every_re2/anchor", EveryMatchRe2)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
