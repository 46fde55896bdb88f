// Reading command files: UT_CMDFILE::load of a 20 MiB file of a million
// path-like words against std::getline with a hand split into
// std::vector<std::string>, over the same file in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vexmar/cmdline/CmdFile.h"

namespace {

// Highest ratio of our time to the anchor's that is accepted. It is only published as the
// max_ratio counter; the benchmark itself neither compares it nor fails on it.
constexpr double kMaxRatio = 2.0;
constexpr int kWords = 1000000;

// The file: ten words a line, each like "/proj/lib/m12/src/file_123456.v".
const std::string& CommandFile() {
  // A static local, so the file is written once, on the first call, and later calls return the
  // same name. Both cases call this before their timed loop, which keeps the writing out of the
  // measurement.
  static const std::string name = [] {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_cmdfile_" + std::to_string(::getpid()) + ".cmd")).string();
    std::ofstream out(path);
    // A newline follows words 9, 19, 29 and so on. The last word, 999999, gets one too, so the
    // file ends in a complete line.
    for (int i = 0; i < kWords; ++i)
      out << "/proj/lib/m" << i % 97 << "/src/file_" << i << ".v" << (i % 10 == 9 ? '\n' : ' ');
    // The stream is destroyed as the lambda ends, which flushes and closes the file before a
    // caller can open it by name.
    return path;
  }();
  return name;
}

struct Cleanup {
  ~Cleanup() { std::remove(CommandFile().c_str()); }
} cleanup;

void Ours(benchmark::State& state) {
  const std::string& file = CommandFile();
  for (auto _ : state) {
    UT_CMDFILE words;
    words.load(file.c_str(), 0);
    benchmark::DoNotOptimize(words.getargv());
    // Guards the timing: a load that dropped words would look faster than it is.
    if (words.getargc() != kWords) state.SkipWithError("wrong word count");
  }
  state.counters["max_ratio"] = kMaxRatio;
}
BENCHMARK(Ours)->Name("cmdfile_load/ours")->Unit(benchmark::kMillisecond);

void Anchor(benchmark::State& state) {
  const std::string& file = CommandFile();
  for (auto _ : state) {
    std::ifstream in(file);
    std::vector<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
      std::size_t at = 0;
      while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        // Only separators are left, so the line holds no further word.
        if (start == std::string::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        // The last word of a line has no separator after it and runs to the end of the line.
        if (end == std::string::npos) end = line.size();
        words.emplace_back(line, start, end - start);
        at = end;
      }
    }
    benchmark::DoNotOptimize(words.data());
    if (static_cast<int>(words.size()) != kWords) state.SkipWithError("wrong word count");
  }
}
BENCHMARK(Anchor)->Name("cmdfile_load/anchor")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
