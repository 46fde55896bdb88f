// File operations against the standard library: a 256 MiB copy against
// std::filesystem::copy_file, a listing of 10,000 entries against
// directory_iterator and std::sort, the removal of those entries against
// std::filesystem::remove_all, and an encoded dump and load of 64 MiB against
// fwrite and fread. Files go to TMPDIR (else /tmp) and are removed afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "vexmar/files/File.h"
#include "vexmar/files/UtDir.h"
#include "vexmar/files/UtFileEncode.h"

namespace {

namespace fs = std::filesystem;

// The sizes are whole MiB, because WriteBytes writes in blocks of 1 MiB.
constexpr long long kCopyBytes = 256LL << 20;
constexpr long long kEncodeBytes = 64LL << 20;
constexpr int kEntries = 10000;

// Only builds a name and creates nothing. An empty TMPDIR counts as unset, and the random suffix
// keeps runs at the same time apart.
fs::path Scratch(const char* what) {
  const char* dir = std::getenv("TMPDIR");
  fs::path p = (dir && *dir) ? dir : "/tmp";
  return p / ("port_bench_files_" + std::string(what) + "_" + std::to_string(std::random_device{}()));
}

// A folder removed when the benchmark is done with it.
struct ScratchDir {
  explicit ScratchDir(const char* what) : path(Scratch(what)) { fs::create_directories(path); }
  ~ScratchDir() {
    // The error_code overload reports failure without a filesystem_error, which would end the
    // program if it left a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string at(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

// Fills a file with a repeating pattern. It writes whole blocks until at least the requested size
// is reached, so a request for 1024 bytes gives a file of 1048576.
void WriteBytes(const std::string& name, long long bytes) {
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 17);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  for (long long done = 0; done < bytes; done += static_cast<long long>(block.size())) {
    std::fwrite(block.data(), 1, block.size(), f);
  }
  std::fclose(f);
}

// Names of several lengths in a shuffled order, so sorting has work to do.
void FillFolder(const fs::path& dir) {
  std::vector<int> order(kEntries);
  for (int i = 0; i < kEntries; ++i) order[i] = i;
  // The fixed seed repeats the same order on each call, so both sides of a pair get their files
  // created in the same sequence.
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int i : order) {
    // 100003 is prime and larger than kEntries, so the products stay distinct after the remainder
    // and no two files share a number. For i = 13, 102947 % 100003 = 2944 gives "entry_2944.dat";
    // multiples of 3 get ".txt".
    const std::string name = "entry_" + std::to_string(i * 7919 % 100003) + (i % 3 ? ".dat" : ".txt");
    std::ofstream((dir / name).string()) << i;
  }
}

// --- copy -----------------------------------------------------------------

void BM_CopyOurs(benchmark::State& state) {
  ScratchDir dir("copy");
  WriteBytes(dir.at("from"), state.range(0));
  // The target exists before the first iteration, so every copy replaces a file and the first does
  // not differ in kind from the rest.
  WriteBytes(dir.at("to"), 1024);
  for (auto _ : state) {
    if (!Port::File::copy(dir.at("from").c_str(), dir.at("to").c_str())) state.SkipWithError("copy failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.2;
}

void BM_CopyAnchor(benchmark::State& state) {
  ScratchDir dir("copy");
  WriteBytes(dir.at("from"), state.range(0));
  WriteBytes(dir.at("to"), 1024);
  for (auto _ : state) {
    // Without overwrite_existing, copy_file would throw on the target that is already there.
    fs::copy_file(dir.at("from"), dir.at("to"), fs::copy_options::overwrite_existing);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// --- listing ----------------------------------------------------------------

void BM_ListOurs(benchmark::State& state) {
  ScratchDir dir("list");
  FillFolder(dir.path);
  const std::string path = dir.path.string();
  for (auto _ : state) {
    // Built inside the loop, so each iteration reads the folder again. Adding up the name lengths
    // makes the loop visit every entry.
    UT_DIR listing(path.c_str(), 1);
    std::size_t bytes = 0;
    for (UT_DIR_ITERATOR it = listing.begin(); it != listing.end(); ++it) bytes += std::char_traits<char>::length(*it);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["max_ratio"] = 1.5;
}

void BM_ListAnchor(benchmark::State& state) {
  ScratchDir dir("list");
  FillFolder(dir.path);
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    // directory_iterator gives no particular order, so the anchor has to sort for itself.
    std::sort(names.begin(), names.end());
    std::size_t bytes = 0;
    for (const std::string& n : names) bytes += n.size();
    benchmark::DoNotOptimize(bytes);
  }
}

// --- removal ----------------------------------------------------------------

template <class Remove>
void RemoveTree(benchmark::State& state, Remove remove) {
  // Times only the removal. The tree is gone after each iteration, so it is built again with the
  // clock paused: kEntries files and one empty subfolder. The remove function must delete the top
  // folder as well as its contents.
  ScratchDir dir("remove");
  const fs::path tree = dir.path / "tree";
  for (auto _ : state) {
    state.PauseTiming();
    fs::create_directories(tree / "sub");
    FillFolder(tree);
    state.ResumeTiming();
    remove(tree);
  }
}

void BM_RemoveOurs(benchmark::State& state) {
  // Captures state so that a failed removal is reported as an error instead of being timed as a
  // fast one.
  RemoveTree(state, [&](const fs::path& tree) {
    if (!Port::File::remove_r(tree.string().c_str())) state.SkipWithError("remove_r failed");
  });
  state.counters["max_ratio"] = 1.3;
}

void BM_RemoveAnchor(benchmark::State& state) {
  RemoveTree(state, [](const fs::path& tree) { fs::remove_all(tree); });
}

// --- encoded files ----------------------------------------------------------

void BM_EncodeDumpOurs(benchmark::State& state) {
  ScratchDir dir("dump");
  WriteBytes(dir.at("src"), state.range(0));
  UT_FILEENCODE data;
  // Loaded once before the loop; the iterations time only the dump, each to the same output name.
  data.load(dir.at("src").c_str());
  for (auto _ : state) {
    if (!data.dump(dir.at("out").c_str(), 1)) state.SkipWithError("dump failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.5;
}

void BM_EncodeDumpAnchor(benchmark::State& state) {
  ScratchDir dir("dump");
  // The anchor writes the same number of bytes, but plain and from memory, so the ratio includes
  // the cost of encoding.
  std::vector<char> bytes(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    std::FILE* f = std::fopen(dir.at("out").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_EncodeLoadOurs(benchmark::State& state) {
  ScratchDir dir("load");
  WriteBytes(dir.at("src"), state.range(0));
  {
    // The inner block destroys this object before timing starts, so its copy of the data does not
    // stay in memory beside the measured loads.
    UT_FILEENCODE data;
    data.load(dir.at("src").c_str());
    data.dump(dir.at("enc").c_str(), 1);
  }
  for (auto _ : state) {
    // A fresh object for each iteration, so its construction and destruction are timed, matching
    // the vector in the anchor.
    UT_FILEENCODE data;
    if (!data.load(dir.at("enc").c_str())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(data.getfoffset());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.5;
}

void BM_EncodeLoadAnchor(benchmark::State& state) {
  ScratchDir dir("load");
  WriteBytes(dir.at("src"), state.range(0));
  for (auto _ : state) {
    // Allocated and zeroed within the timed loop, so this is part of the anchor's time along with
    // fread.
    std::vector<char> bytes(static_cast<std::size_t>(state.range(0)));
    std::FILE* f = std::fopen(dir.at("src").c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The argument reaches the function as state.range(0), and the library also appends it to the
// reported name, as in "copy_256MiB/ours/268435456". The listing and removal cases take none and
// use kEntries.
BENCHMARK(BM_CopyOurs)->Name("copy_256MiB/ours")->Arg(kCopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAnchor)->Name("copy_256MiB/anchor")->Arg(kCopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOurs)->Name("list_10000_entries/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAnchor)->Name("list_10000_entries/anchor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveOurs)->Name("remove_10000_entries/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveAnchor)->Name("remove_10000_entries/anchor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDumpOurs)->Name("encoded_dump_64MiB/ours")->Arg(kEncodeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDumpAnchor)->Name("encoded_dump_64MiB/anchor")->Arg(kEncodeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLoadOurs)->Name("encoded_load_64MiB/ours")->Arg(kEncodeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLoadAnchor)->Name("encoded_load_64MiB/anchor")->Arg(kEncodeBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
