// The waiting loop of a child run: synchronous or on the watching thread.
#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/Clock.h"
#include "platform/Process.h"
#include "process/ProcessImp.h"

namespace Port::detail {

namespace {

// A monotonic clock keeps deadlines unaffected by changes of the system time. Fractions are
// dropped: 2,500,000 ns give 2.
long long NowMs() { return static_cast<long long>(platform::monotonicNanoseconds() / 1000000ull); }

// One step's text to the receiver: the text (when there is some), then a
// null text unless this was the last step and text was passed.
void PassOn(ChildOutput& receiver, std::string& text, bool last) {
  RemoveCarriageReturns(text);
  const bool gave = !text.empty();
  if (gave) receiver.OnOutput(text.c_str(), last);
  // A middle step with "ab" gives two calls, "ab" and then null; a last step with "ab" gives one.
  // A last step without text gives a single null call, so the receiver hears of the end either
  // way.
  if (!(last && gave)) receiver.OnOutput(nullptr, last);
  text.clear();
}

// Reaps the ended child under the child lock; the exit code, or the one
// recorded by whoever ended it.
int ReapEnded(RunState& state) {
  int code = 0;
  {
    std::lock_guard<std::mutex> lock(state.childLock);
    if (!state.reaped) {
      if (!platform::ReapChild(state.childPid, code, true)) code = 0;
      state.reaped = true;
    }
  }
  const int recorded = state.endedWith.load();
  // A recorded code of 0 is valid and wins too, hence the test against -1 and not against 0.
  return recorded >= 0 ? recorded : code;
}

void CloseStdin(RunState& state) {
  std::lock_guard<std::mutex> lock(state.stdinLock);
  platform::CloseFd(state.stdinWrite);
  // From here on WriteToChild finds no pipe and returns -1.
  state.stdinWrite = -1;
}

}  // namespace

void KillChild(RunState& state, int code) {
  std::lock_guard<std::mutex> lock(state.childLock);
  if (state.reaped) return;
  int expected = -1;
  // The first code recorded stays. WatchChild may call this on several steps before the child's
  // end is seen, and terminateTree may have set the code earlier.
  state.endedWith.compare_exchange_strong(expected, code);
  platform::KillProcess(state.childPid);
}

Process::PROCESS_STATUS WatchChild(Watch& watch) {
  RunState& state = *watch.state;
  ChildOutput* receiver = watch.receiver.get();
  const bool limited = watch.timeout != kNoTimeLimit;
  const long long deadline = limited ? NowMs() + watch.timeout : 0;
  long long step = watch.pollInterval != 0 ? watch.pollInterval : kDefaultStep;
  if (watch.watched && limited) step = std::min<long long>(step, watch.timeout);
  // With a poll interval of 0 the output collects in pending and is delivered once at the end,
  // though OnWait is still called on each step.
  const bool passOn = receiver != nullptr && watch.pollInterval != 0;
  // Hitting the limit ends a watched run with 199 and so as Failed; a synchronous run gets 0 and
  // ends as Finished.
  const int limitCode = watch.watched ? kEndedByLibrary : 0;

  std::string pending;
  bool failed = false;
  int failure = 0;
  for (;;) {
    long long wait = step;
    // The last wait is cut to the time left: with a step of 100 and 30 ms to go it is 30. Past the
    // deadline it is 0, never negative.
    if (limited) wait = std::max<long long>(0, std::min(wait, deadline - NowMs()));
    const int outputFd = receiver != nullptr && !watch.child.eof ? watch.child.outputRead : -1;
    const platform::WaitEvent event =
        platform::WaitForChild(watch.child.pid, watch.child.processFd, outputFd, static_cast<int>(wait));
    if (event == platform::WaitEvent::ChildEnded) break;
    if (event == platform::WaitEvent::Failed) {
      failed = true;
      failure = errno;
      break;
    }
    if (receiver != nullptr) {
      if (!DrainOutput(watch.child, pending, passOn ? kPassOnLimit : static_cast<std::size_t>(-1))) {
        failed = true;
        failure = errno;
        break;
      }
      if (passOn) PassOn(*receiver, pending, false);
      receiver->OnWait();
    }
    if ((watch.watched && state.killFlag.load()) || (limited && NowMs() >= deadline)) {
      // The loop is not left here; it goes on until the end of the killed child is reported.
      KillChild(state, limitCode);
    }
  }

  Process::PROCESS_STATUS result = Process::Finished;
  if (failed) {
    KillChild(state, limitCode);
    ReapEnded(state);
    state.errorCode = static_cast<unsigned long>(failure);
    state.pid = kNoPid;
    result = Process::Failed;
  } else {
    const int code = ReapEnded(state);
    state.exitCode = code;
    if (watch.watched && code != 0) result = Process::Failed;
  }
  if (receiver != nullptr) {
    // Picks up what the child wrote just before its end, ahead of the final call to the receiver.
    DrainOutput(watch.child, pending);
    PassOn(*receiver, pending, true);
  }
  CloseStdin(state);
  CloseChild(watch.child);
  watch.receiver.reset();
  // The status is stored last: whoever sees it leave Running finds the exit code set, the receiver
  // destroyed and the pipes closed.
  state.status = result;
  return result;
}

}  // namespace Port::detail
