/*
 * Starts child processes and reports on them, either waiting on the caller's thread or leaving the
 * wait to a watcher thread. The Run and RunNoWindow overloads build a CmdLine and meet in
 * ProcessImp::start, which creates a fresh RunState, starts the child and passes a Watch to
 * WatchChild, directly or through runWatched. The RunState is shared by the object and the
 * watcher, so the status, exit code and pid getters read what the watcher stores. An object
 * handles one running child at a time.
 */
#include "vexmar/process/Process.h"

#include <cerrno>
#include <utility>

#include "platform/Process.h"
#include "process/ProcessImp.h"

namespace Port {

ChildOutput::~ChildOutput() = default;

namespace detail {

namespace {

// Takes ownership of the Watch given as a raw pointer. The started flag tells runWatched that the
// thread has its own hold on the state and that the object may go on without it.
void* WatcherMain(void* arg) {
  std::unique_ptr<Watch> watch(static_cast<Watch*>(arg));
  std::shared_ptr<RunState> state = watch->state;
  state->started = true;
  state->started.notify_all();
  WatchChild(*watch);
  return nullptr;
}

}  // namespace

ProcessImp::~ProcessImp() {
  // The flag must be set before the join below, or the destructor would wait for the child to end
  // by itself. The watcher looks at it after its next waiting step.
  if (killOnDestroy && !wait) run->killFlag = true;
  if (killOnDestroy && watcher != nullptr) {
    watcher->join();  // the watcher reaps the child before it returns
  }
  delete watcher;
  delete command;
}

// Must not be called while a run is in progress, because the join would block until the child
// ends; start checks the status first.
void ProcessImp::retireWatcher() {
  if (watcher == nullptr) return;
  watcher->join();  // a kept watcher whose child has ended; a detached one refuses at once
  delete watcher;
  watcher = nullptr;
}

Process::PROCESS_STATUS ProcessImp::start(const CmdLine& cmd, std::unique_ptr<ChildOutput> receiver,
                                          unsigned int poll, bool waitForEnd, bool kill,
                                          bool stdinPipe, bool noWindow) {
  // A second start leaves the running child alone. The two families of overloads differ only in
  // this answer: Run gives Running, RunNoWindow gives NotStarted.
  if (run->status.load() == Process::Running) return noWindow ? Process::NotStarted : Process::Running;
  retireWatcher();
  delete command;
  command = new CmdLine(cmd);
  // A new state is made instead of resetting the old one, because a detached watcher of the
  // previous run may still hold that.
  run = std::make_shared<RunState>();
  pollInterval = poll;
  wait = waitForEnd;
  killOnDestroy = kill;
  pipeStdin = stdinPipe;
  if (!command->isValid()) {
    run->status = Process::InvalidCommand;
    return Process::InvalidCommand;
  }

  auto watch = std::make_unique<Watch>();
  watch->state = run;
  watch->pollInterval = poll;
  watch->timeout = timeout;
  // For a synchronous run this stays false, and WatchChild then ignores the kill flag and reports
  // Finished even for a non-zero exit code.
  watch->watched = !waitForEnd;
  // This has to be worked out before the receiver is moved away on the next line.
  const bool capture = receiver != nullptr;
  watch->receiver = std::move(receiver);
  if (int e = StartChild(ChildArguments(*command, true), capture, stdinPipe, watch->child)) {
    run->errorCode = static_cast<unsigned long>(e);
    run->pid = kNoPid;
    run->status = Process::Failed;
    return Process::Failed;
  }
  run->pid = static_cast<unsigned long>(watch->child.pid);
  run->childPid = watch->child.pid;
  run->reaped = false;
  // The write end of the child's input moves to the run state, where WriteToChild uses it under
  // stdinLock; the -1 left behind keeps it from having two owners.
  run->stdinWrite = std::exchange(watch->child.stdinWrite, -1);
  if (waitForEnd) return WatchChild(*watch);
  return runWatched(std::move(watch));
}

Process::PROCESS_STATUS ProcessImp::runWatched(std::unique_ptr<Watch> watch) {
  // Running is stored before the thread exists; stored later, it could overwrite the final status
  // of a child that ended quickly.
  run->status = Process::Running;
  // The thread takes over the raw pointer. If the thread cannot be made, the handler below wraps
  // it again so that it is freed.
  Watch* handed = watch.release();
  try {
    watcher = new Port_ThrThread(&WatcherMain, handed);
  } catch (...) {
    std::unique_ptr<Watch> back(handed);
    // With no watcher to do it, the child is killed, reaped and its descriptors closed here.
    // Marking it reaped keeps a later terminateTree from signalling a pid that may be in use
    // again.
    KillChild(*run, kEndedByLibrary);
    int code = 0;
    platform::ReapChild(back->child.pid, code, true);
    run->reaped = true;
    run->exitCode = kEndedByLibrary;
    CloseChild(back->child);
    std::lock_guard<std::mutex> lock(run->stdinLock);
    platform::CloseFd(std::exchange(run->stdinWrite, -1));
    run->status = Process::Failed;
    return Process::Failed;
  }
  // Returns at once when the flag is already true, so a thread that started early is not missed.
  run->started.wait(false);
  // A watcher is kept only when the destructor must join it. Otherwise it runs on alone, and the
  // shared state lives until it finishes.
  if (!killOnDestroy) {
    watcher->detach();
    delete watcher;
    watcher = nullptr;
  }
  // A short-lived child may have ended by now, so the caller can get Finished or Failed here
  // instead of Running.
  return static_cast<Process::PROCESS_STATUS>(run->status.load());
}

}  // namespace detail

namespace {

// Milliseconds between two looks at the time limit and the kill flag in the overloads that take no
// receiver.
constexpr unsigned int kReceiverlessPoll = 200;

}  // namespace

Process::Process() : imp_(new detail::ProcessImp(detail::kNoTimeLimit)) {}

Process::Process(unsigned int timeout) : imp_(new detail::ProcessImp(timeout)) {}

Process::~Process() { delete imp_; }

Process::PROCESS_STATUS Process::Run(char const* command, std::unique_ptr<ChildOutput> receiver,
                                     unsigned int pollInterval, bool wait, bool killOnDestroy,
                                     bool pipeStdin) {
  return imp_->start(CmdLine(command), std::move(receiver), pollInterval, wait, killOnDestroy,
                     pipeStdin, false);
}

Process::PROCESS_STATUS Process::RunNoWindow(char const* command, std::unique_ptr<ChildOutput> receiver,
                                             unsigned int pollInterval, bool wait,
                                             bool killOnDestroy, bool pipeStdin) {
  return imp_->start(CmdLine(command), std::move(receiver), pollInterval, wait, killOnDestroy,
                     pipeStdin, true);
}

Process::PROCESS_STATUS Process::Run(int argc, char const* const* argv,
                                     std::unique_ptr<ChildOutput> receiver, unsigned int pollInterval,
                                     bool wait, bool killOnDestroy, bool pipeStdin) {
  return imp_->start(CmdLine(argc, argv), std::move(receiver), pollInterval, wait, killOnDestroy,
                     pipeStdin, false);
}

Process::PROCESS_STATUS Process::RunNoWindow(int argc, char const* const* argv,
                                             std::unique_ptr<ChildOutput> receiver,
                                             unsigned int pollInterval, bool wait,
                                             bool killOnDestroy, bool pipeStdin) {
  return imp_->start(CmdLine(argc, argv), std::move(receiver), pollInterval, wait, killOnDestroy,
                     pipeStdin, true);
}

Process::PROCESS_STATUS Process::Run(char const* command, bool wait, bool killOnDestroy) {
  return imp_->start(CmdLine(command), nullptr, kReceiverlessPoll, wait, killOnDestroy, false, false);
}

Process::PROCESS_STATUS Process::Run(int argc, char const* const* argv, bool wait, bool killOnDestroy) {
  return imp_->start(CmdLine(argc, argv), nullptr, kReceiverlessPoll, wait, killOnDestroy, false,
                     false);
}

Process::PROCESS_STATUS Process::RunNoWindow(char const* command, bool wait, bool killOnDestroy) {
  return imp_->start(CmdLine(command), nullptr, kReceiverlessPoll, wait, killOnDestroy, false, true);
}

Process::PROCESS_STATUS Process::RunNoWindow(int argc, char const* const* argv, bool wait,
                                             bool killOnDestroy) {
  return imp_->start(CmdLine(argc, argv), nullptr, kReceiverlessPoll, wait, killOnDestroy, false,
                     true);
}

// The lock keeps the watcher from closing the pipe in the middle of a write. The result is the
// number of bytes written, which callers should compare with size, or -1 for empty data, a failed
// write, or a pipe that was not requested or is already closed.
long long Process::WriteToChild(void const* data, unsigned long long size) const {
  detail::RunState& state = *imp_->run;
  std::lock_guard<std::mutex> lock(state.stdinLock);
  if (state.stdinWrite < 0 || data == nullptr || size == 0) return -1;
  const long long written = platform::WriteToPipe(state.stdinWrite, data, static_cast<std::size_t>(size));
  return written > 0 ? written : -1;
}

Process::PROCESS_STATUS Process::ChildProcStatus() const {
  return static_cast<PROCESS_STATUS>(imp_->run->status.load());
}

int Process::GetChildRetcode() const { return imp_->run->exitCode.load(); }

unsigned long Process::GetChildPID() const { return imp_->run->pid.load(); }

unsigned long Process::GetParentPID() { return static_cast<unsigned long>(platform::OwnProcessId()); }

bool Process::IsAbortExitCode(int code) { return code == platform::kInterruptExitCode; }

// Looks at the top two bits of the code, so ordinary small codes such as 1 or 199 give false,
// while 0xC0000005 gives true. The interrupt code is left to IsAbortExitCode.
bool Process::IsCrashExitCode(int code) {
  return (static_cast<unsigned int>(code) & 0xC0000000u) != 0 && code != platform::kInterruptExitCode;
}

wchar_t* Process::GetProcessErrmsg() const {
  return detail::BuildProcessErrmsg(imp_->command, imp_->run->errorCode.load());
}

bool Process::TerminateChildProc(bool quiet) { return imp_->terminateTree(quiet); }

}  // namespace Port
