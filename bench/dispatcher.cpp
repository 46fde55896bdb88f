// Single-line error messages through the whole message path: the issuing
// record, the facade, the dispatcher component (catalogue look-up and
// formatting) and its default manager writing to /dev/null, against fprintf
// producing the same final text from the same argument, and against
// spdlog's synchronous logger writing the same lines. Standard error is
// reopened onto /dev/null and kept unbuffered, as a tool's standard error
// is, so every case pays one write a message.
#include <benchmark/benchmark.h>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>
#include <memory>

#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

#include "MessageWarmUp.h"

namespace {

constexpr int kMessages = 100000;
constexpr const char* kLine = "ERROR:Portability - Cannot open file '%s' for reading.\n";

void BM_DispatchedErrorsOurs(benchmark::State& state) {
  if (!Port_MsgDispatcherIsAlive()) {
    state.SkipWithError("the dispatcher component is not connected");
    return;
  }
  Port_MsgMan* manager = Port_MsgDispatcher::getDefaultMsgMan();
  manager->resetErrCount();
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      Port_MsgManData::createObject("Portability", "Port_File", 120, "$Revision: 1.51 $")
          .issueError("Cannot open file '%s' for reading.\n", "design.v");
    }
  }
  if (manager->getErrCount() != kMessages * static_cast<int>(state.iterations()))
    state.SkipWithError("messages were lost");
  state.counters["max_ratio"] = 1.5;
}

void BM_DispatchedErrorsBesideSpdlog(benchmark::State& state) {
  BM_DispatchedErrorsOurs(state);
  state.counters["max_ratio"] = 1.3;
}

// spdlog's synchronous logger writing the same lines on the same standard
// error, flushed after each line as the message path flushes.
void BM_DispatchedErrorsSpdlog(benchmark::State& state) {
  spdlog::logger logger("bench", std::make_shared<spdlog::sinks::stderr_sink_mt>());
  logger.set_pattern("%v");
  logger.flush_on(spdlog::level::err);
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) logger.error("ERROR:Portability - Cannot open file '{}' for reading.", "design.v");
}

void BM_DispatchedErrorsAnchor(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) std::fprintf(stderr, kLine, "design.v");
}

BENCHMARK(BM_DispatchedErrorsOurs)->Name("dispatched_errors100k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchedErrorsAnchor)->Name("dispatched_errors100k/anchor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchedErrorsBesideSpdlog)->Name("dispatched_errors100k_spdlog/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchedErrorsSpdlog)->Name("dispatched_errors100k_spdlog/anchor")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  bench::WarmUpMessages();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
