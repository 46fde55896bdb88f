// Child processes against the bare system calls: spawning /bin/true and
// waiting for it (UT_SPAWN, Port::Process with and without a receiver,
// against posix_spawn + waitpid), and capturing 256 MiB of a child's output
// through a receiver against read() on the pipe in 64 KiB blocks. The
// writing child is this program started with "--write <bytes>".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vexmar/process/Process.h"
#include "vexmar/process/Spawn.h"

// Times pairs of rows named "topic/ours" and "topic/anchor"; the "ours" rows also carry a
// max_ratio counter. The three spawn topics share one anchor function, registered again under each
// name so that every pair has its own anchor row. The capture pair starts this same executable as
// its child, passes the byte count as text, and checks that the same number of bytes comes back.
// The environment declared here is handed to posix_spawn, so anchor children inherit it.
extern char** environ;

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr long long kCaptureBytes = 256LL << 20;

// Resolves the link to a full path, since posix_spawn does not search PATH and argv[0] may be
// relative.
std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// A partial write lowers n only by what was accepted, so the loop carries on with the rest. If
// every write is taken whole, 100000 bytes go out as 65536 and then 34464.
int WriteBytes(long long n) {
  std::vector<char> block(kBlock, 'a');
  // Ends a line at indices 63, 127, up to 65535: 1024 lines of 64 bytes in a block.
  for (std::size_t i = 63; i < block.size(); i += 64) block[i] = '\n';
  while (n > 0) {
    const std::size_t chunk = n < static_cast<long long>(kBlock) ? static_cast<std::size_t>(n) : kBlock;
    const ssize_t put = write(1, block.data(), chunk);
    if (put <= 0) return 1;
    n -= put;
  }
  return 0;
}

// posix_spawn + waitpid: the anchor of every spawn case.
void SpawnTrueBare() {
  const char* argv[] = {"/bin/true", nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
  int status = 0;
  // Reaps the child inside the timed step; otherwise each iteration would leave a zombie behind.
  waitpid(pid, &status, 0);
}

void SpawnAndWait_Anchor(benchmark::State& state) {
  for (auto _ : state) SpawnTrueBare();
}

void SpawnAndWait_Ours(benchmark::State& state) {
  UT_SPAWN spawn;
  for (auto _ : state) {
    if (spawn.spawn_and_wait("/bin/true") != UT_SPAWN::Success) state.SkipWithError("spawn failed");
  }
  state.counters["max_ratio"] = 1.1;
}

void ProcessRun_Ours(benchmark::State& state) {
  Port::Process process;
  for (auto _ : state) {
    if (process.Run("/bin/true", true, false) != Port::Process::Finished) state.SkipWithError("run failed");
  }
  state.counters["max_ratio"] = 1.3;
}

// Counts what it gets.
class Counter : public Port::ChildOutput {
 public:
  // The total stays with the caller, because the counter itself is handed over in a unique_ptr; it
  // must outlive the run.
  explicit Counter(long long* total) : total_(total) {}
  void OnOutput(const char* text, bool) override {
    // strlen suffices because the writing child sends only letters and newlines, never a zero
    // byte.
    if (text != nullptr) *total_ += static_cast<long long>(std::strlen(text));
  }
  void OnWait() override {}

 private:
  long long* total_;
};

void ProcessRunReceiver_Ours(benchmark::State& state) {
  Port::Process process;
  long long total = 0;
  for (auto _ : state) {
    if (process.Run("/bin/true", std::make_unique<Counter>(&total), 200, true, false, false) !=
        Port::Process::Finished)
      state.SkipWithError("run failed");
  }
  state.counters["max_ratio"] = 1.3;
}

void Capture_Anchor(benchmark::State& state) {
  const std::string self = SelfPath();
  const std::string size = std::to_string(state.range(0));
  const char* argv[] = {self.c_str(), "--write", size.c_str(), nullptr};
  std::vector<char> buffer(kBlock);
  for (auto _ : state) {
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 makes as
    // descriptor 1 stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read() would never report end of file.
    close(fds[1]);
    long long total = 0;
    for (ssize_t got; (got = read(fds[0], buffer.data(), buffer.size())) > 0;) total += got;
    close(fds[0]);
    int status = 0;
    // Waits only after draining: 256 MiB does not fit in a pipe, so a child not being read would
    // block and never exit.
    waitpid(pid, &status, 0);
    if (total != state.range(0)) state.SkipWithError("short capture");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Capture_Ours(benchmark::State& state) {
  const std::string self = SelfPath();
  const std::string size = std::to_string(state.range(0));
  const char* argv[] = {self.c_str(), "--write", size.c_str(), nullptr};
  Port::Process process;
  for (auto _ : state) {
    long long total = 0;
    if (process.Run(3, argv, std::make_unique<Counter>(&total), 200, true, false, false) != Port::Process::Finished ||
        total != state.range(0))
      state.SkipWithError("short capture");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["max_ratio"] = 1.5;
}

}  // namespace

BENCHMARK(SpawnAndWait_Anchor)->Name("spawn_and_wait/anchor")->Unit(benchmark::kMicrosecond);
BENCHMARK(SpawnAndWait_Ours)->Name("spawn_and_wait/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(SpawnAndWait_Anchor)->Name("process_run/anchor")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessRun_Ours)->Name("process_run/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(SpawnAndWait_Anchor)->Name("process_run_receiver/anchor")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessRunReceiver_Ours)->Name("process_run_receiver/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Capture_Anchor)->Name("capture/anchor")->Arg(kCaptureBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(Capture_Ours)->Name("capture/ours")->Arg(kCaptureBytes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Tested before the benchmark library sees the arguments, so the child only writes and its exit
  // status is the result of WriteBytes.
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return WriteBytes(std::atoll(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
