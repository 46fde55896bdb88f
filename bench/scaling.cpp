// The library used by many threads at once, at 1, 2, 4 and 8 threads, each
// row beside its anchor in the same run:
//   scaling_messages  single-line errors through the whole message path to
//                     /dev/null, against spdlog's thread-safe logger writing
//                     the same lines to a file sink on /dev/null ("%v"),
//                     flushed after each line: one write a message for both
//   scaling_strings   copies of one shared 1 KiB Port::StringBase (each copy
//                     an atomic add on the one shared count), against copies
//                     of a std::string; reported, no bound
//   scaling_regexp    searches of one compiled Port_Regexp over 64 KiB,
//                     against the same search with RE2
// Every case counts its work as items, so items_per_second is the total
// throughput of all threads. The machine's cores are printed as "cores".
#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/system/Regexp.h"

#include "MessageWarmUp.h"

namespace {

constexpr int kMessagesPerThread = 5000;
constexpr int kCopiesPerThread = 100000;
constexpr const char* kLine = "ERROR:Portability - Cannot open file 'design.v' for reading.";

// A counter that every thread sets to the same value (not summed up).
void Set(benchmark::State& state, const char* name, double value) {
  state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgThreads);
}

void Cores(benchmark::State& state) { Set(state, "cores", static_cast<double>(std::thread::hardware_concurrency())); }

void MessagesOurs(benchmark::State& state) {
  if (!Port_MsgDispatcherIsAlive()) {
    state.SkipWithError("the dispatcher component is not connected");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kMessagesPerThread; ++i) {
      Port_MsgManData::createObject("Portability", "Port_File", 120, "$Revision: 1.51 $")
          .issueError("Cannot open file '%s' for reading.\n", "design.v");
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerThread);
  if (state.threads() == 1) Set(state, "max_ratio", 1.3);
  if (state.threads() == 8) Set(state, "max_ratio", 1.0 / 1.5);  // 1.5x spdlog's throughput
  Cores(state);
}

spdlog::logger& SharedLogger() {
  static spdlog::logger logger("scaling", std::make_shared<spdlog::sinks::basic_file_sink_mt>("/dev/null"));
  // One write a message, as the message path makes on standard error.
  static const bool once = [] {
    logger.set_pattern("%v");
    logger.flush_on(spdlog::level::err);
    return true;
  }();
  (void)once;
  return logger;
}

void MessagesAnchor(benchmark::State& state) {
  spdlog::logger& logger = SharedLogger();
  for (auto _ : state) {
    for (int i = 0; i < kMessagesPerThread; ++i) logger.error(kLine);
    logger.flush();
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerThread);
}

const Port::StringBase<char>& SharedString() {
  static const Port::StringBase<char> text(std::string(1024, 'q').c_str());
  return text;
}

const std::string& SharedStdString() {
  static const std::string text(1024, 'q');
  return text;
}

void StringsOurs(benchmark::State& state) {
  const Port::StringBase<char>& shared = SharedString();
  for (auto _ : state) {
    for (int i = 0; i < kCopiesPerThread; ++i) {
      Port::StringBase<char> copy(shared);
      benchmark::DoNotOptimize(copy.GetBuffer());
    }
  }
  state.SetItemsProcessed(state.iterations() * kCopiesPerThread);
  Cores(state);
}

void StringsAnchor(benchmark::State& state) {
  const std::string& shared = SharedStdString();
  for (auto _ : state) {
    for (int i = 0; i < kCopiesPerThread; ++i) {
      std::string copy(shared);
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kCopiesPerThread);
}

// 64 KiB of words and numbers with the one match at the end.
const std::string& SearchText() {
  static const std::string text = [] {
    std::mt19937 rng(7);
    std::string t;
    while (t.size() < (64u << 10) - 32) {
      const unsigned len = 2 + rng() % 8;
      for (unsigned i = 0; i < len; ++i) t += static_cast<char>('a' + rng() % 26);
      t += (rng() % 10 == 0) ? '\n' : ' ';
    }
    return t + "ERROR 4711: disk full\n";
  }();
  return text;
}

constexpr const char* kPattern = "[a-z]*[0-9]+:";

void RegexpOurs(benchmark::State& state) {
  static const Port_Regexp re(kPattern);
  const std::string& text = SearchText();
  for (auto _ : state) {
    const Port_Range r = re.GetRangeOfMatch(text.data(), static_cast<unsigned>(text.size()), 0u);
    if (r.IsClear()) state.SkipWithError("no match");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  Set(state, "scale_min", 6);  // 8 threads: at least 6 times the searches of 1
  Cores(state);
}

void RegexpAnchor(benchmark::State& state) {
  static const RE2 re(kPattern);
  const std::string& text = SearchText();
  for (auto _ : state) {
    re2::StringPiece match;
    if (!re.Match(text, 0, text.size(), RE2::UNANCHORED, &match, 1)) state.SkipWithError("no match");
    benchmark::DoNotOptimize(match);
  }
  state.SetItemsProcessed(state.iterations());
}

void Register(const char* name, void (*fn)(benchmark::State&)) {
  for (int threads : {1, 2, 4, 8}) benchmark::RegisterBenchmark(name, fn)->Threads(threads)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  Register("scaling_messages/ours", MessagesOurs);
  Register("scaling_messages/anchor", MessagesAnchor);
  Register("scaling_strings/ours", StringsOurs);
  Register("scaling_strings/anchor", StringsAnchor);
  Register("scaling_regexp/ours", RegexpOurs);
  Register("scaling_regexp/anchor", RegexpAnchor);
  bench::WarmUpMessages();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
