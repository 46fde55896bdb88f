// vmrutil run [-timeout <seconds>] <command> {<argument>}: runs a watched
// child, shows its output as it arrives and ends its whole tree at the time
// limit, on a halt request or on Ctrl-C. The exit status is the child's
// (128 plus the signal that killed it), or 199 when vmrutil ended it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

constexpr int kEndedExit = 199;
constexpr unsigned int kPollMs = 20;
constexpr unsigned int kSignalBase = 0xC0000000u;
constexpr unsigned long kNoPid = 0xFFFFFFFFul;

// The child's output, written to standard output as it comes.
class ShowOutput : public Port::ChildOutput {
 public:
  void OnOutput(const char* text, bool) override {
    if (text == nullptr) return;
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
  void OnWait() override {}
};

std::atomic<bool> gHaltRequested{false};

// A halt code from another process, or Ctrl-C (the action "no command").
void OnHalt() {
  const int action = Port_Halt::GetAction();
  if (Port_Halt::CodeMeansHalt(action) || action == Port_Halt::HaltNone) gHaltRequested = true;
}

// The child's exit code as a shell shows it: 128 plus a killing signal.
int ExitStatusOf(int code) {
  if (Port::Process::IsAbortExitCode(code)) return 128 + 2;
  const unsigned int u = static_cast<unsigned int>(code);
  if (u > kSignalBase && u <= kSignalBase + 64) return 128 + static_cast<int>(u - kSignalBase);
  return code & 0xFF;
}

Port::Process::PROCESS_STATUS Start(Port::Process& child, const UT_CMDARGS& args) {
  const short count = static_cast<short>(args.getnumargs() - 1);
  if (count == 1) return child.Run(argText(args, 0), std::make_unique<ShowOutput>(), kPollMs, false, true, false);
  std::vector<const char*> words;
  for (short i = 0; i < count; ++i) words.push_back(argText(args, i));
  return child.Run(static_cast<int>(words.size()), words.data(), std::make_unique<ShowOutput>(), kPollMs, false,
                   true, false);
}

void ReportFailure(const Port::Process& child) {
  std::unique_ptr<wchar_t[]> reason(child.GetProcessErrmsg());
  std::unique_ptr<char[]> narrow(Port::wcstombs(reason ? reason.get() : L""));
  say(__LINE__).issueError("The command could not be started: %s\n", narrow.get());
}

}  // namespace

int runRun(const UT_CMDARGS& args) {
  const UT_CMDSWINFO* limitSwitch = args.getsw("-timeout", 0);
  const int seconds = limitSwitch != nullptr ? std::stoi(limitSwitch->getargtxt(0)) : 0;

  Port_Halt::SetHandler(&OnHalt);
  Port_Halt::Start();
  Port::Process child;
  const Port::Process::PROCESS_STATUS started = Start(child, args);
  // A quick child may have ended before Run returned: Finished, or Failed
  // with its non-zero exit code. Failed without a pid is a start that failed.
  const bool notStarted = started == Port::Process::InvalidCommand ||
                          (started == Port::Process::Failed && child.GetChildPID() == kNoPid);
  if (notStarted) {
    Port_Halt::Stop();
    if (started == Port::Process::InvalidCommand) {
      say(__LINE__).issueError("The command line is not valid.\n");
      return 2;
    }
    ReportFailure(child);
    return 1;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool limitReached = false;
  while (child.ChildProcStatus() == Port::Process::Running) {
    Port_Halt::CheckHalt();
    limitReached = seconds > 0 && std::chrono::steady_clock::now() >= deadline;
    if (limitReached || gHaltRequested) {
      child.TerminateChildProc(true);
      while (child.ChildProcStatus() == Port::Process::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  Port_Halt::Stop();

  if (limitReached) {
    say(__LINE__).issueStatus("The time limit of %d seconds ended the command and its processes.\n", seconds);
    return kEndedExit;
  }
  if (gHaltRequested) {
    say(__LINE__).issueStatus("A halt request ended the command and its processes.\n");
    return kEndedExit;
  }
  return ExitStatusOf(child.GetChildRetcode());
}

}  // namespace vmrutil
