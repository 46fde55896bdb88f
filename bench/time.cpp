// Calendar time, processor time and progress updates against the C
// library calls they wrap, and a scan with and without progress updates.
// The calendar-time rows from 8 threads are reported beside the single-thread
// ones without a bound.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "vexmar/time/CpuTime.h"
#include "vexmar/time/ProgressCallback.h"
#include "vexmar/time/Time.h"

namespace {

// One fixed input for both sides, so each pair of rows converts the same instant.
constexpr long long kWhen = 1339201800;

// The output record is local to the function, so in the 8-thread run every thread fills its own
// and the threads meet only inside the call itself.
void LocalTimeOurs(benchmark::State& state) {
  const long long t = kWhen;
  UT_TIME::Tm fields{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(UT_TIME::LocalTime_r(&t, &fields));
    // Treats memory as read here, so the writes into `fields` cannot be dropped as dead stores.
    benchmark::ClobberMemory();
  }
  // This function is also registered with 8 threads, and that row is to carry no bound. Without
  // the test the library would also add up the counter over the threads, giving 8 * 1.3 = 10.4.
  if (state.threads() == 1) state.counters["max_ratio"] = 1.3;
}
BENCHMARK(LocalTimeOurs)->Name("localtime/ours");

// The forms that return the calling thread's record.
void LocalTimeRecordOurs(benchmark::State& state) {
  const long long t = kWhen;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UT_TIME::LocalTime(&t));
    benchmark::ClobberMemory();
  }
  // Needs no thread test, unlike LocalTimeOurs: this function is registered for a single thread.
  state.counters["max_ratio"] = 1.3;
}
BENCHMARK(LocalTimeRecordOurs)->Name("localtime_record/ours");
// Real time makes the rate follow the wall clock rather than the processor time of the threads.
BENCHMARK(LocalTimeOurs)->Name("localtime_8threads/ours")->Threads(8)->UseRealTime();

void LocalTimeAnchor(benchmark::State& state) {
  const time_t t = kWhen;
  std::tm fields{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(localtime_r(&t, &fields));
    benchmark::ClobberMemory();
  }
}
// The anchor runs once under each name prefix, so that every ours row has a partner of the same
// name and thread count.
BENCHMARK(LocalTimeAnchor)->Name("localtime/anchor");
BENCHMARK(LocalTimeAnchor)->Name("localtime_record/anchor");
BENCHMARK(LocalTimeAnchor)->Name("localtime_8threads/anchor")->Threads(8)->UseRealTime();

void CTimeOurs(benchmark::State& state) {
  const long long t = kWhen;
  char buf[UT_TIME::kTextSize];
  for (auto _ : state) {
    benchmark::DoNotOptimize(UT_TIME::CTime_r(&t, buf));
    benchmark::ClobberMemory();
  }
  if (state.threads() == 1) state.counters["max_ratio"] = 1.3;
}
BENCHMARK(CTimeOurs)->Name("ctime/ours");

void CTimeRecordOurs(benchmark::State& state) {
  const long long t = kWhen;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UT_TIME::CTime(&t));
    benchmark::ClobberMemory();
  }
  state.counters["max_ratio"] = 1.3;
}
BENCHMARK(CTimeRecordOurs)->Name("ctime_record/ours");
BENCHMARK(CTimeOurs)->Name("ctime_8threads/ours")->Threads(8)->UseRealTime();

void CTimeAnchor(benchmark::State& state) {
  const time_t t = kWhen;
  // ctime_r needs room for 26 bytes, so kTextSize must not fall below that.
  char buf[UT_TIME::kTextSize];
  for (auto _ : state) {
    benchmark::DoNotOptimize(ctime_r(&t, buf));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CTimeAnchor)->Name("ctime/anchor");
BENCHMARK(CTimeAnchor)->Name("ctime_record/anchor");
BENCHMARK(CTimeAnchor)->Name("ctime_8threads/anchor")->Threads(8)->UseRealTime();

void DeltaTimeOurs(benchmark::State& state) {
  // Taken once before the loop, so the timed part holds the delta query and not the construction
  // of a start point.
  const UT_CPUTIME start;
  UT_CPUTIME::TimeVal delta{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(start.getdeltatime(&delta));
    benchmark::ClobberMemory();
  }
  state.counters["max_ratio"] = 1.1;
}
BENCHMARK(DeltaTimeOurs)->Name("cputime_delta/ours");

void DeltaTimeAnchor(benchmark::State& state) {
  rusage usage{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(getrusage(RUSAGE_SELF, &usage));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeltaTimeAnchor)->Name("cputime_delta/anchor");

// 256 MiB scanned for a byte that is not there, 4 KiB at a time.
constexpr std::size_t kScanBytes = std::size_t{256} << 20;
// Must divide kScanBytes evenly, or the last memchr would read past the buffer: 268435456 / 4096 =
// 65536 blocks.
constexpr std::size_t kBlock = 4096;

// Allocates and fills the buffer at the first call and hands the same one to both scans. They call
// it before their timed loops, so neither the allocation nor the first touch of the pages is
// measured.
const unsigned char* ScanData() {
  static const std::unique_ptr<unsigned char[]> data = [] {
    std::unique_ptr<unsigned char[]> d(new unsigned char[kScanBytes]);
    std::memset(d.get(), 'a', kScanBytes);
    return d;
  }();
  return data.get();
}

class Silent : public Port::ProgressCallback {
 public:
  // Zero is what ScanOurs takes as leave to go on, so the scan runs to its end.
  Port::ProgressStatus ReportProgress() override { return 0; }
};

void ScanOurs(benchmark::State& state) {
  const unsigned char* data = ScanData();
  Silent progress;
  for (auto _ : state) {
    // Set again for every pass, since the position starts over at 0. The limit of 268435456 fits
    // an unsigned int; a kScanBytes of 4 GiB or more would be cut by the cast.
    progress.SetNextTaskMinMaxLimits(0, static_cast<unsigned int>(kScanBytes));
    for (std::size_t at = 0; at < kScanBytes; at += kBlock) {
      benchmark::DoNotOptimize(std::memchr(data + at, 'z', kBlock));
      // Reports the end of the block just scanned, so the last update of a pass equals the upper
      // limit.
      if (progress.UpdateTaskProgress(static_cast<unsigned int>(at + kBlock)) != 0) break;
    }
  }
  state.counters["max_ratio"] = 1.02;
}
BENCHMARK(ScanOurs)->Name("progress_scan/ours")->Unit(benchmark::kMillisecond);

// The same scan over the same data without the progress calls, so the difference between the rows
// is their cost.
void ScanAnchor(benchmark::State& state) {
  const unsigned char* data = ScanData();
  for (auto _ : state) {
    for (std::size_t at = 0; at < kScanBytes; at += kBlock)
      benchmark::DoNotOptimize(std::memchr(data + at, 'z', kBlock));
  }
}
BENCHMARK(ScanAnchor)->Name("progress_scan/anchor")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
