// ProcessImp.h: the implementation object of Port::Process and the state of
// one run, which a watching thread shares with it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "process/ChildRun.h"
#include "process/CmdLine.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/process/Process.h"

namespace Port::detail {

constexpr unsigned int kNoTimeLimit = 0xFFFFFFFFu;
constexpr unsigned int kDefaultStep = 100;  // milliseconds, when the poll interval is 0
constexpr int kEndedByLibrary = 199;

// What one run and the thread watching it share. The thread holds its own
// reference, so an object destroyed while the child runs on leaves the
// thread writing into live state.
struct RunState {
  std::atomic<int> status{Process::NotStarted};
  std::atomic<int> exitCode{0};
  std::atomic<unsigned long> pid{kNoPid};
  std::atomic<unsigned long> errorCode{0};
  std::atomic<bool> started{false};
  std::atomic<bool> killFlag{false};
  // The exit code recorded for a child this library ended, -1 while none.
  std::atomic<int> endedWith{-1};

  // Reaping and signalling the child are serialised, so that a signal never
  // reaches a process that took over the pid of a reaped child.
  std::mutex childLock;
  int childPid = -1;
  bool reaped = true;

  std::mutex stdinLock;
  int stdinWrite = -1;
};

// Everything a waiting loop needs: on the caller's thread for a synchronous
// run, on the watching thread otherwise.
struct Watch {
  std::shared_ptr<RunState> state;
  Child child;
  std::unique_ptr<ChildOutput> receiver;
  unsigned int pollInterval = 0;
  unsigned int timeout = kNoTimeLimit;
  bool watched = false;
};

// Waits for the child as the run's kind asks, passes its output on, applies
// the time limit and the kill flag, reaps it and stores the outcome.
Process::PROCESS_STATUS WatchChild(Watch& watch);

// Kills the child unless it has been reaped, recording `code` as its exit code.
void KillChild(RunState& state, int code);

class ProcessImp {
 public:
  explicit ProcessImp(unsigned int timeLimit) : timeout(timeLimit) {}
  ~ProcessImp();

  Process::PROCESS_STATUS start(const CmdLine& cmd, std::unique_ptr<ChildOutput> receiver,
                                unsigned int poll, bool waitForEnd, bool kill, bool stdinPipe,
                                bool noWindow);
  bool terminateTree(bool quiet);

  unsigned int pollInterval = 0;
  bool wait = true;
  bool killOnDestroy = false;
  unsigned int timeout;
  CmdLine* command = nullptr;
  Port_ThrThread* watcher = nullptr;
  bool pipeStdin = false;
  std::shared_ptr<RunState> run = std::make_shared<RunState>();

 private:
  Process::PROCESS_STATUS runWatched(std::unique_ptr<Watch> watch);
  void retireWatcher();
};

}  // namespace Port::detail
