/*
 * Runs one command on the caller's thread and hands its output to DispatchOutput. Run parses the
 * command, starts the child with its output on a pipe, then alternates between waiting for an
 * event and reading the pipe until the child ends, and finally reaps it and makes a last dispatch
 * with the flag 1. Port_ProcessImp keeps the parsed command, error number, exit code and pid that
 * the getters and the error message use afterwards.
 */
#include "vexmar/process/PortProcess.h"

#include <cerrno>
#include <functional>
#include <string>

#include "platform/Environment.h"
#include "platform/Process.h"
#include "process/ChildRun.h"
#include "process/CmdLine.h"

namespace {

constexpr int kWineStepMs = 10;
constexpr std::size_t kWineBlock = 16384;

// "VMR_LINUX_WINE" set and not empty, read once per process.
bool UnderWine() {
  static const bool wine = [] {
    const char* value = Port::platform::getEnvironmentVariable("VMR_LINUX_WINE");
    return value != nullptr && value[0] != '\0';
  }();
  return wine;
}

}  // namespace

// Holds the settings and the outcome of the latest run. The limit is kept in milliseconds: 5
// seconds become 5000, while 0 or less becomes -1, which Run passes to WaitForChild as its
// timeout. The object owns the parsed command.
class Port_ProcessImp {
 public:
  explicit Port_ProcessImp(int seconds) : timeoutMs(seconds > 0 ? seconds * 1000LL : -1) {}
  ~Port_ProcessImp() { delete command; }

  long long timeoutMs;
  Port::CmdLine* command = nullptr;
  unsigned long errorCode = 0;
  int exitCode = 0;
  unsigned long pid = Port::detail::kNoPid;
  void* userData = nullptr;
};

namespace {

using Port::detail::Child;

// Reads up to one block at a time and hands each on, as the reads under
// the compatibility layer came in.
bool PassOnInBlocks(Child& child, const std::function<void(std::string&)>& dispatch) {
  char buffer[kWineBlock];
  for (;;) {
    // A positive count is passed on and the loop reads again, so one call empties what the pipe
    // holds at the moment.
    const long long got = Port::platform::ReadSome(child.outputRead, buffer, sizeof buffer);
    if (got > 0) {
      std::string text(buffer, static_cast<std::size_t>(got));
      Port::detail::RemoveCarriageReturnsBeforeLineFeeds(text);
      dispatch(text);
      continue;
    }
    // Zero means end of file: eof makes Run wait with descriptor -1 from then on, as a closed pipe
    // would otherwise keep reporting itself ready. EAGAIN and EWOULDBLOCK mean the pipe is empty
    // for now, which is success.
    if (got == 0) child.eof = true;
    return got == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

}  // namespace

Port_Process::Port_Process(int timeoutSeconds) : imp_(new Port_ProcessImp(timeoutSeconds)) {}

Port_Process::~Port_Process() { delete imp_; }

void Port_Process::SetUserData(void* userData) { imp_->userData = userData; }

int Port_Process::GetChildRetcode() const { return imp_->exitCode; }

unsigned long Port_Process::GetProcessID() const { return imp_->pid; }

wchar_t* Port_Process::GetProcessErrmsg() const {
  return Port::detail::BuildProcessErrmsg(imp_->command, imp_->errorCode);
}

void Port_Process::DispatchOutput(char const*, unsigned char, void*) {}

Port_Process::PROCESS_STATUS Port_Process::Run(char const* command) {
  // The command is kept after the run because GetProcessErrmsg builds its text from it.
  delete imp_->command;
  imp_->command = new Port::CmdLine(command);
  imp_->errorCode = 0;
  Port::CmdLine& cmd = *imp_->command;
  // A refused command returns before a child exists, with the error number at 0.
  if (!cmd.isValid() || cmd.text() == nullptr || Port::NeedsShell(cmd.text())) return InvalidCommand;

  Child child;
  if (int e = Port::detail::StartChild(Port::detail::ChildArguments(cmd, false), true, false, child)) {
    imp_->errorCode = static_cast<unsigned long>(e);
    imp_->pid = Port::detail::kNoPid;
    return Failed;
  }
  imp_->pid = static_cast<unsigned long>(child.pid);

  const bool wine = UnderWine();
  // The time limit bounds a single wait and not the whole run: with 5000, a child silent for five
  // seconds causes a dispatch, then the loop waits again.
  const long long step = wine ? kWineStepMs : imp_->timeoutMs;
  // With a limit (or under the compatibility layer) output is passed on as
  // it arrives; without one it is gathered and passed on at the end. It is
  // always read as it arrives, so a child never blocks on a full pipe.
  const bool passOn = wine || imp_->timeoutMs > 0;
  std::string gathered;
  auto dispatch = [this](std::string& text) { DispatchOutput(text.c_str(), 0, imp_->userData); };

  for (;;) {
    const auto event = Port::platform::WaitForChild(child.pid, child.processFd,
                                                    child.eof ? -1 : child.outputRead,
                                                    static_cast<int>(step));
    if (event == Port::platform::WaitEvent::ChildEnded) break;
    bool ok = true;
    if (event == Port::platform::WaitEvent::Failed) {
      ok = false;
    } else if (wine) {
      ok = PassOnInBlocks(child, dispatch);
    } else {
      std::string text;
      ok = Port::detail::DrainOutput(child, text, passOn ? Port::detail::kPassOnLimit : static_cast<std::size_t>(-1));
      if (passOn) {
        Port::detail::RemoveCarriageReturns(text);
        // Text is skipped when empty unless the wait timed out, so DispatchOutput is still called
        // once for each quiet interval.
        if (!text.empty() || event == Port::platform::WaitEvent::TimedOut) dispatch(text);
      } else {
        gathered += text;
      }
    }
    if (!ok) {
      // errno is saved first, since the calls that follow may change it.
      imp_->errorCode = static_cast<unsigned long>(errno);
      Port::platform::KillProcess(child.pid);
      int ignored = 0;
      // The killed child must still be reaped, or it would remain as a zombie.
      Port::platform::ReapChild(child.pid, ignored, true);
      Port::detail::CloseChild(child);
      imp_->pid = Port::detail::kNoPid;
      return Failed;
    }
  }

  int code = 0;
  Port::platform::ReapChild(child.pid, code, true);
  imp_->exitCode = code;
  // The child can end with output still in the pipe, so the pipe is read once more before it is
  // closed.
  std::string rest;
  if (wine) {
    PassOnInBlocks(child, [&rest](std::string& text) { rest += text; });
  } else {
    Port::detail::DrainOutput(child, rest);
    // The gathered text came first and goes in front; carriage returns are then removed from the
    // whole in one pass.
    rest.insert(0, gathered);
    Port::detail::RemoveCarriageReturns(rest);
  }
  Port::detail::CloseChild(child);
  // This last call is made even when no text is left, so the receiver learns from the flag that
  // the run is over.
  DispatchOutput(rest.c_str(), 1, imp_->userData);
  return Finished;
}
