// The default message manager writing single-line error messages to
// /dev/null, against fprintf of the same final text and against spdlog
// writing the same lines. Standard error is reopened onto /dev/null and kept
// unbuffered, as a tool's standard error is, so every case pays the same
// write per message.
#include <benchmark/benchmark.h>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../tests/messages/RecordingDispatcher.h"
#include "vexmar/messages/MsgManDefault.h"

namespace {

// The three tests write the same text by different routes, so kText with the header from
// BenchDispatcher, kLine and the spdlog pattern must be changed together. Otherwise the cases no
// longer write the same bytes.
constexpr int kMessages = 100000;
constexpr const wchar_t* kText = L"Cannot open file 'design.v' for reading.\n";
constexpr const char* kLine = "HDR0:Portability - Cannot open file 'design.v' for reading.\n";

// The header words of the test double, without its call log.
class BenchDispatcher : public testing_msg::RecordingDispatcher {
 public:
  explicit BenchDispatcher(testing_msg::CallLog& log) : RecordingDispatcher(log) {}
  const wchar_t* getMsgHeader(MsgType type) override {
    static const wchar_t* const headers[] = {L"HDR0", L"HDR1", L"HDR2", L"HDR3", L"HDR4",
                                             L"HDR5", L"HDR6", L"HDR7", L"HDR8"};
    // Types 0 to 8 have a header. Any other value gives null instead of reading past the table.
    return type >= 0 && type < 9 ? headers[type] : nullptr;
  }
};

// gLog must stay above gDispatcher, whose constructor takes a reference to it: objects in one
// source file are initialised in the order of their definitions.
testing_msg::CallLog gLog;
BenchDispatcher gDispatcher(gLog);

void issueErrors(Port_MsgManDefault& manager) {
  for (int i = 0; i < kMessages; ++i)
    manager.printMsg(Port_MsgMan::MsgError, kText, "Portability", "Port_File", 120,
                     "$Revision: 1.51 $");
}

void BM_ErrorsOurs(benchmark::State& state) {
  // Declared before the manager and so destroyed after it: the dispatcher stays connected for the
  // manager's whole life.
  testing_msg::ScopedConnection connection(&gDispatcher);
  Port_MsgManDefault manager("bench");
  for (auto _ : state) issueErrors(manager);
  // The manager is new for this run, so its count starts with this loop. Three iterations, for
  // example, must give 300000 errors.
  if (manager.getErrCount() != kMessages * static_cast<int>(state.iterations()))
    state.SkipWithError("messages were lost");
  state.counters["max_ratio"] = 3;
}

void BM_ErrorsAnchor(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) std::fprintf(stderr, "%s", kLine);
}

// Runs the same loop as BM_ErrorsOurs under a second name, so that the spdlog anchor has a
// partner. It sets no max_ratio.
void BM_ErrorsSpdlogOurs(benchmark::State& state) {
  testing_msg::ScopedConnection connection(&gDispatcher);
  Port_MsgManDefault manager("bench");
  for (auto _ : state) issueErrors(manager);
}

void BM_ErrorsSpdlogAnchor(benchmark::State& state) {
  spdlog::logger logger("bench", std::make_shared<spdlog::sinks::stderr_sink_mt>());
  logger.set_pattern("HDR0:Portability - %v");
  // Info is the level of the lines logged below, so each is flushed as it is written. The sink
  // adds the line feed, which is why the text has none.
  logger.flush_on(spdlog::level::info);
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) logger.info("Cannot open file 'design.v' for reading.");
}

BENCHMARK(BM_ErrorsOurs)->Name("errors100k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorsAnchor)->Name("errors100k/anchor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorsSpdlogOurs)->Name("errors100k_spdlog/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorsSpdlogAnchor)->Name("errors100k_spdlog/anchor")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
  // Must follow freopen and come before the first output, since setvbuf has to be called on an
  // open stream before any other operation on it.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
