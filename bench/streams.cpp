// Port::Stream against stdio and the standard file streams: 64 KiB blocks
// written and read through a file (256 MiB by default; the size is the
// case's argument), and ten million 32-bit values written and read one at a
// time, and lines of a 100 MiB text read one at a time. Files go to TMPDIR (else /tmp) and are removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "vexmar/streams/Stream.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;
// A whole number of blocks: 268435456 / 65536 = 4096.
constexpr long long kBlockTotal = 256LL << 20;
constexpr int kValues = 10'000'000;

// An unset or empty TMPDIR falls back to /tmp. The random number at the end keeps runs that share
// the directory from using the same file.
std::string TempName(const char* what) {
  const char* dir = std::getenv("TMPDIR");
  std::filesystem::path p = (dir && *dir) ? dir : "/tmp";
  return (p / ("port_bench_streams_" + std::string(what) + "_" + std::to_string(std::random_device{}()))).string();
}

// A file removed when the benchmark is done with it.
struct ScratchFile {
  // Only chooses the name. The file comes into being when a benchmark first writes to the path.
  explicit ScratchFile(const char* what) : path(TempName(what)) {}
  ~ScratchFile() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor. A file that was not created is no error either.
    std::filesystem::remove(path, ec);
  }
  std::string path;
};

std::vector<unsigned char> Block() {
  std::vector<unsigned char> b(kBlock);
  // The factor 31 is odd, so the bytes run through all 256 values before they repeat: 7, 38, 69
  // and so on, with 255 at index 8 wrapping to 30 at index 9.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 31 + 7);
  return b;
}

// The division rounds down. An argument that is no multiple of 64 KiB would write less than
// state.range(0), and the read benchmarks would then report a short read.
long long Blocks(const benchmark::State& state) { return state.range(0) / static_cast<long long>(kBlock); }

// Serves both as the timed anchor for writing and as the untimed preparation of the file for the
// two read benchmarks.
void WriteWithStdio(const std::string& path, long long blocks, const std::vector<unsigned char>& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  for (long long i = 0; i < blocks; ++i) std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

void BM_BlockWriteOurs(benchmark::State& state) {
  ScratchFile file("write");
  const auto block = Block();
  for (auto _ : state) {
    // The stream lives for one iteration, so opening it and its destructor are timed too, as fopen
    // and fclose are in the anchor.
    Port::Stream s(file.path.c_str(), Port::Stream::Write);
    for (long long i = 0; i < Blocks(state); ++i) benchmark::DoNotOptimize(s.write(block.data(), block.size()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.2;
}

void BM_BlockWriteAnchor(benchmark::State& state) {
  ScratchFile file("write");
  const auto block = Block();
  for (auto _ : state) WriteWithStdio(file.path, Blocks(state), block);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BlockReadOurs(benchmark::State& state) {
  ScratchFile file("read");
  auto block = Block();
  // Written before the loop and so not timed. Both read benchmarks prepare their file with this
  // same function, and the block then becomes the read buffer.
  WriteWithStdio(file.path, Blocks(state), block);
  for (auto _ : state) {
    Port::Stream s(file.path.c_str(), Port::Stream::Read);
    // A read of 0 bytes ends the loop. The total is checked against the file size so that a reader
    // which stops early is reported and does not pass as a fast one.
    long long total = 0;
    while (const std::size_t n = s.read(block.data(), block.size())) total += static_cast<long long>(n);
    if (total != state.range(0)) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.2;
}

void BM_BlockReadAnchor(benchmark::State& state) {
  ScratchFile file("read");
  auto block = Block();
  WriteWithStdio(file.path, Blocks(state), block);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    long long total = 0;
    while (const std::size_t n = std::fread(block.data(), 1, block.size(), f)) total += static_cast<long long>(n);
    std::fclose(f);
    if (total != state.range(0)) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Int32Ours(benchmark::State& state) {
  ScratchFile file("int32");
  for (auto _ : state) {
    {
      // The inner block destroys the writer before the same path is opened for reading.
      Port::Stream out(file.path.c_str(), Port::Stream::Write);
      for (int i = 0; i < kValues; ++i) out.writeint32(i);
    }
    Port::Stream in(file.path.c_str(), Port::Stream::Read);
    // Needs 64 bits: the values 0 to 9999999 add up to 49999995000000.
    std::int64_t sum = 0;
    for (int i = 0; i < kValues; ++i) sum += in.readint32();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["max_ratio"] = 2.0;
}

void BM_Int32Anchor(benchmark::State& state) {
  ScratchFile file("int32");
  for (auto _ : state) {
    {
      std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
      for (int i = 0; i < kValues; ++i) {
        // Shifts an unsigned copy and stores the most significant byte first, so 258 is written as
        // 0, 0, 1, 2.
        const auto v = static_cast<std::uint32_t>(i);
        const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
        out.write(b, 4);
      }
    }
    // The ofstream has gone out of scope by now, so its buffered bytes are in the file.
    std::ifstream in(file.path, std::ios::binary);
    std::int64_t sum = 0;
    for (int i = 0; i < kValues; ++i) {
      // Unsigned, so that a byte of 128 or more is not sign-extended when it is widened. The zeros
      // give a failed read a defined value.
      unsigned char b[4] = {};
      in.read(reinterpret_cast<char*>(b), 4);
      // Puts the bytes together in unsigned arithmetic and makes the result signed at the end: 0,
      // 0, 1, 2 gives 1 * 256 + 2 = 258.
      sum += static_cast<std::int32_t>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                       (std::uint32_t{b[2]} << 8) | b[3]);
    }
    benchmark::DoNotOptimize(sum);
  }
}

// Divides evenly into 80-character lines: 104857600 / 80 = 1310720 lines.
constexpr long long kTextTotal = 100LL << 20;

// A text of 80-character lines (79 characters and a line feed).
void WriteText(const std::string& path, long long total) {
  std::string line;
  // The alphabet repeats every 26 characters, so the letters hold no line feed and the last one,
  // at index 78, is again an a.
  for (int i = 0; i < 79; ++i) line += static_cast<char>('a' + i % 26);
  line += '\n';
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Writes whole lines until the total is reached. A total that is no multiple of 80 would
  // therefore be exceeded by up to 79 bytes.
  for (long long n = 0; n < total; n += static_cast<long long>(line.size())) std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

void BM_ReadlineOurs(benchmark::State& state) {
  ScratchFile file("text");
  WriteText(file.path, state.range(0));
  for (auto _ : state) {
    // Opened anew in each iteration because the loop below runs the stream to its end.
    Port::Stream in(file.path.c_str(), Port::Stream::Read);
    // Kept outside the reading loop, as in the anchor, so that one string serves all lines of the
    // pass.
    std::string line;
    // The sum gives the results of the calls a use and is not checked against the file size.
    long long chars = 0;
    while (!in.geteof()) chars += in.readline(line);
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.5;
}

// The buffer form, in the 128-character chunks that whole-line readers use.
void BM_ReadlineBufferOurs(benchmark::State& state) {
  ScratchFile file("text");
  WriteText(file.path, state.range(0));
  for (auto _ : state) {
    Port::Stream in(file.path.c_str(), Port::Stream::Read);
    // Larger than a line of this text, 80 characters with its line feed, so no line has to be
    // split over two chunks.
    char chunk[128];
    long long chars = 0;
    while (!in.geteof()) chars += in.readline(chunk, static_cast<int>(sizeof chunk));
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.5;
}

void BM_ReadlineAnchor(benchmark::State& state) {
  ScratchFile file("text");
  WriteText(file.path, state.range(0));
  for (auto _ : state) {
    std::ifstream in(file.path, std::ios::binary);
    std::string line;
    // getline drops the line feed, so this counts 79 characters a line, while SetBytesProcessed
    // reports the full file size.
    long long chars = 0;
    while (std::getline(in, line)) chars += static_cast<long long>(line.size());
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Arg becomes state.range(0), the size of the file in bytes. The int32 pair takes no argument, as
// its size is fixed by kValues.
BENCHMARK(BM_BlockWriteOurs)->Name("write_64KiB_blocks/ours")->Arg(kBlockTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockWriteAnchor)->Name("write_64KiB_blocks/anchor")->Arg(kBlockTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockReadOurs)->Name("read_64KiB_blocks/ours")->Arg(kBlockTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockReadAnchor)->Name("read_64KiB_blocks/anchor")->Arg(kBlockTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Int32Ours)->Name("int32_10M_write_read/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Int32Anchor)->Name("int32_10M_write_read/anchor")->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadlineOurs)->Name("readline_80_char_lines/ours")->Arg(kTextTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadlineAnchor)->Name("readline_80_char_lines/anchor")->Arg(kTextTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadlineBufferOurs)->Name("readline_buffer_80_char_lines/ours")->Arg(kTextTotal)->Unit(benchmark::kMillisecond);
// The same anchor as above under a second name, so that the buffer form has a partner too.
BENCHMARK(BM_ReadlineAnchor)->Name("readline_buffer_80_char_lines/anchor")->Arg(kTextTotal)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
