// Single-line error messages through the whole message path: the issuing
// record, the facade, the dispatcher component (catalogue look-up and
// formatting) and its default manager writing to /dev/null, against fprintf
// producing the same final text from the same argument. Standard error is reopened onto /dev/null and kept
// unbuffered, as a tool's standard error is, so both pay one write a message.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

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
  state.counters["max_ratio"] = 3;
}

void BM_DispatchedErrorsAnchor(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) std::fprintf(stderr, kLine, "design.v");
}

BENCHMARK(BM_DispatchedErrorsOurs)->Name("dispatched_errors100k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchedErrorsAnchor)->Name("dispatched_errors100k/anchor")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
