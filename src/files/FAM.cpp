#include "vexmar/files/FAM.h"

#include <algorithm>
#include <string>

#include "files/FAMImpl.h"
#include "files/FileImp.h"
#include "vexmar/files/File.h"
#include "vexmar/files/FileName.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"

namespace Port {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_FAM";
constexpr const char* kRevision = "$Revision: 1.1 $";

using Guard = Port_ThrGuard<Port_ThrMutex>;

// Every monitor of the process, from construction to destruction. Made on
// first use and never destroyed, so monitors of static objects may come and
// go in any order.
struct MonitorList {
  Port_ThrMutex lock;
  std::vector<const FAMImpl*> monitors;
};

MonitorList& monitorList() {
  static MonitorList* list = new MonitorList();
  return *list;
}

// The directory of an absolute system path: up to and including its last
// separator (the path itself when it ends with one).
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

template <class... Args>
void issueError(int line, const char* format, Args... args) {
  Port_MsgManData::createObject(kModule, kSource, line, kRevision).issueError(format, args...);
}

}  // namespace

// ---------------------------------------------------------------------------
// FAMImpl

FAMImpl::FAMImpl() : slot_(std::make_shared<detail::FAMCallbackSlot>()) {
  MonitorList& list = monitorList();
  Guard guard(list.lock);
  list.monitors.push_back(this);
}

FAMImpl::~FAMImpl() {
  stopRun();
  MonitorList& list = monitorList();
  Guard guard(list.lock);
  list.monitors.erase(std::find(list.monitors.begin(), list.monitors.end(), this));
}

std::size_t FAMImpl::liveCount() {
  MonitorList& list = monitorList();
  Guard guard(list.lock);
  return list.monitors.size();
}

bool FAMImpl::monitorFile(const char* name, unsigned int flags) {
  auto record = std::make_shared<detail::FAMRecord>();
  record->name = name;
  record->path = detail::OsForm(detail::FullNameOf(FileName(name)));
  record->directory = directoryOf(record->path);
  record->flags = flags;
  if (platform::ReadWatchedFileData(record->path.c_str(), record->previous) != 0) {
    FAMException e(kModule, kSource, kRevision, __LINE__);
    e.setDescription("Could not get stats for file %s\n", name);
    throw e;
  }
  record->current = record->previous;
  Guard guard(lock_);
  for (const auto& r : records_)
    if (r->name == record->name) return false;
  if (!File::exist(name)) return false;
  records_.push_back(std::move(record));
  return true;
}

void FAMImpl::setCallback(std::shared_ptr<FileCallback> callback) {
  Guard guard(slot_->lock);
  slot_->callback = std::move(callback);
}

void FAMImpl::setInterval(unsigned int interval) {
  Guard guard(lock_);
  interval_ = interval;
}

unsigned int FAMImpl::interval() const {
  Guard guard(lock_);
  return interval_;
}

// The polling thread never takes the monitor's lock, so the run can be
// ended and waited for only after the lock is released.
void FAMImpl::stopRun() {
  std::shared_ptr<detail::FAMRun> run;
  Port_ThrThread* thread = nullptr;
  {
    Guard guard(lock_);
    run = std::move(run_);
    run_.reset();
    thread = thread_;
    thread_ = nullptr;
  }
  if (run) run->requestExit();
  if (thread == nullptr) return;
  // On its own polling thread (from the callback) the run cannot be waited
  // for: dropping the object lets the thread end by itself once the callback
  // returns, and it keeps the run alive until then.
  if (!(run && run->onPollingThread())) thread->join();
  delete thread;
}

void FAMImpl::start() {
  stopRun();
  Guard guard(lock_);
  auto run = std::make_shared<detail::FAMRun>(records_, slot_, exitFlag_, suspendFlag_);
  for (std::size_t i = 0; i < run->recordCount(); ++i) {
    try {
      run->watchRecord(i);
    } catch (const FAMException&) {
      issueError(__LINE__, "Exception Occured While Starting Monitoring on File : %s\n",
                 run->recordName(i).c_str());
    }
  }
  // A thread that cannot be woken could not be ended either.
  if (!run->notifierOpen()) {
    issueError(__LINE__, "Exception While Creating Polling Thread\n");
    return;
  }
  auto* share = new std::shared_ptr<detail::FAMRun>(run);
  try {
    thread_ = new Port_ThrThread(&detail::FAMRun::ThreadBody, share);
  } catch (const Port_ThrException&) {
    delete share;
    issueError(__LINE__, "Exception While Creating Polling Thread\n");
    return;
  }
  run_ = std::move(run);
}

void FAMImpl::suspend() {
  std::shared_ptr<detail::FAMRun> run;
  {
    Guard guard(lock_);
    suspendFlag_ = true;
    run = run_;
  }
  if (run) run->setSuspended(true);
}

void FAMImpl::resume() {
  std::shared_ptr<detail::FAMRun> run;
  {
    Guard guard(lock_);
    suspendFlag_ = false;
    exitFlag_ = false;
    run = run_;
  }
  if (run) run->setSuspended(false);
}

void FAMImpl::exit() {
  std::shared_ptr<detail::FAMRun> run;
  {
    Guard guard(lock_);
    if (exitFlag_) return;
    suspendFlag_ = true;
    exitFlag_ = true;
    run = run_;
  }
  if (run) run->requestExit();
}

// ---------------------------------------------------------------------------
// FAM

FAM::FAM() : imp_(new FAMImpl()) {}

FAM::~FAM() {
  ExitMonitor();
  delete imp_;
}

bool FAM::MonitorFile(const StringBase<char>& name, unsigned int flags) {
  const std::string text = name.GetLength() != 0 ? std::string(name.GetBuffer(), name.GetLength())
                                                 : std::string();
  return imp_->monitorFile(text.c_str(), flags);
}

bool FAM::SetFileCallback(std::shared_ptr<FileCallback> callback) {
  imp_->setCallback(std::move(callback));
  return true;
}

void FAM::SetPollingInterval(unsigned int interval) { imp_->setInterval(interval); }

unsigned int FAM::GetPollingInterval() const { return imp_->interval(); }

bool FAM::StartMonitor() {
  imp_->start();
  return true;
}

bool FAM::SuspendMonitor() {
  imp_->suspend();
  return true;
}

bool FAM::ResumeMonitor() {
  imp_->resume();
  return true;
}

bool FAM::ExitMonitor() {
  imp_->exit();
  return true;
}

}  // namespace Port
