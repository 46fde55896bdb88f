// Searching the installation roots: Port_Env::GetDataFileName over three
// roots against stat(2) of the same three candidates, for a file found in
// the first root (the override check tests the other two) and for a missing
// one.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "vexmar/env/Env.h"
#include "vexmar/env/PathList.h"

namespace {

constexpr double kMaxRatio = 1.3;

// Three installation roots in a temporary folder, "VEXMAR" pointing at them;
// data/found.txt exists in the first only.
struct Roots {
  Roots() {
    base = std::filesystem::temp_directory_path() / ("bench_env_" + std::to_string(::getpid()));
    std::string vexmar;
    for (const char* name : {"r1", "r2", "r3"}) {
      std::filesystem::create_directories(base / name / "data");
      dirs.push_back((base / name).string());
      vexmar += (vexmar.empty() ? "" : ";") + dirs.back();
    }
    std::ofstream(base / "r1" / "data" / "found.txt") << "x\n";
    Port::platform::unsetEnvironmentVariable("MYVEXMAR");
    Port::platform::setEnvironmentVariable("VEXMAR", vexmar.c_str());
    Port::VexmarPath::Finalize();
  }
  ~Roots() {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
  std::vector<std::string> Candidates(const char* name) const {
    std::vector<std::string> all;
    for (const std::string& d : dirs) all.push_back(d + "/data/" + name);
    return all;
  }
  std::filesystem::path base;
  std::vector<std::string> dirs;
};

const Roots& TheRoots() {
  static const Roots roots;
  return roots;
}

void Ours(benchmark::State& state, const char* name) {
  TheRoots();
  for (auto _ : state) benchmark::DoNotOptimize(Port_Env::GetDataFileName(name, 1));
  state.counters["max_ratio"] = kMaxRatio;
}

void Anchor(benchmark::State& state, const char* name) {
  const std::vector<std::string> candidates = TheRoots().Candidates(name);
  struct stat status;
  for (auto _ : state)
    for (const std::string& c : candidates) benchmark::DoNotOptimize(::stat(c.c_str(), &status));
}

BENCHMARK_CAPTURE(Ours, found, "found.txt")->Name("env_data_found/ours");
BENCHMARK_CAPTURE(Anchor, found, "found.txt")->Name("env_data_found/anchor");
BENCHMARK_CAPTURE(Ours, missing, "missing.txt")->Name("env_data_missing/ours");
BENCHMARK_CAPTURE(Anchor, missing, "missing.txt")->Name("env_data_missing/anchor");

}  // namespace

BENCHMARK_MAIN();
