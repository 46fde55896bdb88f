// vmrutil watch [-log <file>] <file>: watches a file's size and attributes
// and says one status message per change (its size and modification time,
// or that it is gone) until interrupted. With -log the messages also go to
// a log file, through a message stream beside the console.
#include <atomic>
#include <memory>
#include <string>

#include "Tool.h"
#include "vexmar/Portability.h"

namespace vmrutil {
namespace {

constexpr int kPollMs = 50;

std::atomic<bool> gInterrupted{false};

// Ctrl-C (the action "no command") or a halt request from another process.
void OnHalt() {
  const int action = Port_Halt::GetAction();
  if (Port_Halt::CodeMeansHalt(action) || action == Port_Halt::HaltNone) gInterrupted = true;
}

// Says what became of the file, on the monitor's polling thread.
class ReportChange : public Port::FileCallback {
 public:
  bool operator()(const Port::StringBase<char>& name) override {
    const std::string file = name.GetLength() != 0 ? std::string(name.GetBuffer(), name.GetLength()) : "";
    long long modified = 0;
    if (!Port::File::exist(file.c_str()) || !Port::File::getdatetime(file.c_str(), modified)) {
      say(__LINE__).issueStatus("%s is gone.\n", file.c_str());
      return true;
    }
    UT_TIME::Tm local{};
    char when[32] = "";
    if (UT_TIME::LocalTime_r(&modified, &local) != nullptr)
      UT_TIME::StrFTime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    say(__LINE__).issueStatus("%s changed: %lld bytes, modified %s\n", file.c_str(),
                              Port::File::getsize_noopen(file.c_str()), when);
    return true;
  }
};

// The log: a stream manager beside the console, writing to the file.
class Log {
 public:
  // The log on `name`, or null when the file cannot be opened for writing.
  static std::unique_ptr<Log> Open(const char* name) {
    Port::Stream::clearerror();
    std::unique_ptr<Log> log(new Log(name));
    if (Port::Stream::geterror() == kOpenFailed) return nullptr;
    log->manager_.addStream(log->stream_);
    Port_MsgDispatcher::addMsgMan(&log->manager_);
    return log;
  }
  ~Log() {
    if (Port_MsgDispatcher::containsMsgMan(&manager_)) Port_MsgDispatcher::removeMsgMan(&manager_);
  }
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

 private:
  // The error number of a stream whose file could not be opened.
  static constexpr int kOpenFailed = 5;

  explicit Log(const char* name) : stream_(name, Port::Stream::Write), manager_("vmrutil watch") {}

  Port::Stream stream_;
  Port_MsgStream manager_;
};

}  // namespace

int runWatch(const UT_CMDARGS& args) {
  const char* file = argText(args, 0);
  const UT_CMDSWINFO* logSwitch = args.getsw("-log", 0);
  std::unique_ptr<Log> log;
  if (logSwitch != nullptr) {
    const char* logName = logSwitch->getargtxt(0);
    log = Log::Open(logName);
    if (!log) {
      say(__LINE__).issueError("The log file %s cannot be written.\n", logName);
      return 1;
    }
  }

  Port::FAM monitor;
  try {
    if (!monitor.MonitorFile(file, Port::FAM::WatchSize | Port::FAM::WatchAttributes)) {
      say(__LINE__).issueError("%s is not a file that can be watched.\n", file);
      return 1;
    }
  } catch (const Port::FAMException&) {
    say(__LINE__).issueError("The data of %s cannot be read.\n", file);
    return 1;
  }
  monitor.SetFileCallback(std::make_shared<ReportChange>());

  Port_Halt::SetHandler(&OnHalt);
  Port_Halt::Start();
  monitor.StartMonitor();
  say(__LINE__).issueStatus("Watching %s; interrupt to stop.\n", file);
  while (!gInterrupted) {
    Port_Halt::CheckHalt();
    UT_DELAY::Millidelay(kPollMs);
  }
  monitor.ExitMonitor();
  Port_Halt::Stop();
  say(__LINE__).issueStatus("Stopped watching %s.\n", file);
  return 0;
}

}  // namespace vmrutil
