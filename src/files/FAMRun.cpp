#include <algorithm>
#include <cwchar>
#include <exception>
#include <memory>
#include <string>

#include "files/FAMImpl.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"

namespace Port::detail {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_FAM";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr std::size_t kNoDirectory = static_cast<std::size_t>(-1);

using Guard = Port_ThrGuard<Port_ThrMutex>;

[[noreturn]] void throwFAM(int line, const char* description, const char* argument = nullptr) {
  FAMException e(kModule, kSource, kRevision, line);
  if (argument != nullptr) e.setDescription(description, argument);
  else e.setDescription(description);
  throw e;
}

// The changes a record's flags ask its directory's watch to report.
unsigned changesOf(unsigned flags) {
  unsigned changes = 0;
  if (flags & FAM::WatchSize) changes |= platform::kWatchContent;
  if (flags & FAM::WatchAttributes) changes |= platform::kWatchAttributes;
  return changes;
}

bool sameSize(const platform::WatchedFileData& a, const platform::WatchedFileData& b) {
  return a.sizeHigh == b.sizeHigh && a.sizeLow == b.sizeLow;
}

// The text of an exception caught on the polling thread.
std::string textOf(const Port::Exception& e) {
  const wchar_t* text = e.getLocalized();
  if (text == nullptr) return "File Alteration Monitor Exception";
  std::unique_ptr<char[]> narrow(Port::wcstombs(text));
  std::string out = narrow ? narrow.get() : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

void issueCaught(const std::string& text) {
  try {
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueError("The file monitor's polling thread caught an exception: %s\n", text.c_str());
  } catch (...) {
    // Nothing may leave the polling thread, not even a failing message.
  }
}

// Runs `step`; whatever it throws is issued as an error message.
template <class Step>
void guarded(Step step) {
  try {
    step();
  } catch (const Port::Exception& e) {
    issueCaught(textOf(e));
  } catch (const std::exception& e) {
    issueCaught(e.what());
  } catch (...) {
    issueCaught("unknown exception");
  }
}

}  // namespace

FAMRun::FAMRun(std::vector<std::shared_ptr<FAMRecord>> records,
               std::shared_ptr<FAMCallbackSlot> slot, bool exit, bool suspend)
    : records_(std::move(records)),
      recordDirectory_(records_.size(), kNoDirectory),
      slot_(std::move(slot)),
      exit_(exit),
      suspend_(suspend) {}

void FAMRun::watchRecord(std::size_t i) {
  if (const int error = notifier_.open(); error != 0)
    throwFAM(__LINE__, "Event Object Could Not Be Created %s\n", std::to_string(error).c_str());
  const FAMRecord& record = *records_[i];
  auto at = std::find_if(directories_.begin(), directories_.end(),
                         [&](const Directory& d) { return d.path == record.directory; });
  if (at == directories_.end()) at = directories_.insert(at, Directory{record.directory});
  const unsigned changes = at->changes | changesOf(record.flags);
  int id = -1;
  if (const int error = notifier_.watch(record.directory.c_str(), changes, id); error != 0)
    throwFAM(__LINE__, "Event Object Could Not Be Created %s\n", std::to_string(error).c_str());
  at->changes = changes;
  at->id = id;
  recordDirectory_[i] = static_cast<std::size_t>(at - directories_.begin());
}

bool FAMRun::notifierOpen() {
  return notifier_.isOpen() || notifier_.open() == 0;
}

void FAMRun::wake() {
  if (!closed_) notifier_.signal();
}

void FAMRun::requestExit() {
  Guard guard(lock_);
  exit_ = true;
  wake();
}

void FAMRun::setSuspended(bool suspended) {
  Guard guard(lock_);
  suspend_ = suspended;
  wake();
}

bool FAMRun::onPollingThread() {
  Guard guard(lock_);
  return pollingThread_ == std::this_thread::get_id();
}

FAMRun::Flags FAMRun::flags() {
  Guard guard(lock_);
  return Flags{exit_, suspend_};
}

void FAMRun::closeNotifier() {
  Guard guard(lock_);
  closed_ = true;
  notifier_.close();
}

void* FAMRun::ThreadBody(void* arg) {
  // The thread's share of the run: it lives until the loop is over, also when
  // the monitor is destroyed meanwhile (from the callback).
  std::unique_ptr<std::shared_ptr<FAMRun>> holder(static_cast<std::shared_ptr<FAMRun>*>(arg));
  FAMRun& run = **holder;
  {
    Guard guard(run.lock_);
    run.pollingThread_ = std::this_thread::get_id();
  }
  guarded([&] { run.loop(); });
  run.closeNotifier();
  return nullptr;
}

// Waits for notifications or flag changes until the run is to end or a wait
// fails. A suspended run waits for the signal only; on resuming it drops
// what came meanwhile and compares every record, so no change is missed.
void FAMRun::loop() {
  bool compareAll = false;
  for (;;) {
    const Flags now = flags();
    if (now.exit) return;
    platform::DirectoryNotifier::Wakeup woken;
    if (now.suspend) {
      if (notifier_.wait(false, woken) != 0) return;
      notifier_.clearSignal();
      compareAll = true;
      continue;
    }
    if (compareAll) {
      compareAll = false;
      bool go = true;
      guarded([&] { go = round(true); });
      if (!go) return;
      continue;
    }
    if (notifier_.wait(true, woken) != 0) return;
    if (woken.signalled) notifier_.clearSignal();
    if (!woken.events) continue;
    bool go = true;
    guarded([&] { go = round(false); });
    if (!go) return;
  }
}

// One round: drains the notifications, watches again what lost its watch,
// and compares each record of a directory that reported (every record with
// `all`) once, in record order. False when the run is to end.
bool FAMRun::round(bool all) {
  platform::DirectoryNotifier::Events events;
  if (notifier_.drain(events) != 0) return false;
  std::vector<bool> woken(directories_.size(), all || events.overflow);
  for (std::size_t d = 0; d < directories_.size(); ++d) {
    const int id = directories_[d].id;
    if (id >= 0 && std::find(events.fired.begin(), events.fired.end(), id) != events.fired.end())
      woken[d] = true;
  }
  // A watch that followed its directory to another name watches the wrong
  // place: it is ended and counts as lost.
  for (int id : events.moved) {
    notifier_.unwatch(id);
    events.lost.push_back(id);
  }
  // A lost watch took its directory along: its records are compared (their
  // files are gone) and the watch is set again.
  for (int id : events.lost) {
    for (std::size_t d = 0; d < directories_.size(); ++d) {
      Directory& directory = directories_[d];
      if (directory.id != id) continue;
      woken[d] = true;
      directory.id = -1;
      directory.lost = true;
      guarded([&] { rearm(directory); });
    }
  }
  retryLost(woken);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const std::size_t d = recordDirectory_[i];
    if (!all && (d == kNoDirectory || !woken[d])) continue;
    bool changed = false;
    guarded([&] { changed = compare(*records_[i]); });
    if (!changed) continue;
    guarded([&] { notify(*records_[i]); });
    if (flags().exit) return false;
  }
  return true;
}

// A watch lost with its directory is added again; failing that is the
// failure to set the next notification.
void FAMRun::rearm(Directory& directory) {
  int id = -1;
  if (notifier_.watch(directory.path.c_str(), directory.changes, id) != 0)
    throwFAM(__LINE__, "Could Not Set Next Change Notification For File\n");
  directory.id = id;
  directory.lost = false;
}

// Directories whose watch could not be set again are tried once more each
// round, quietly: one that is back counts as reporting.
void FAMRun::retryLost(std::vector<bool>& woken) {
  for (std::size_t d = 0; d < directories_.size(); ++d) {
    Directory& directory = directories_[d];
    if (!directory.lost || woken[d]) continue;
    int id = -1;
    if (notifier_.watch(directory.path.c_str(), directory.changes, id) != 0) continue;
    directory.id = id;
    directory.lost = false;
    woken[d] = true;
  }
}

// Reads the record's data and decides whether it changed: the mode with
// WatchAttributes, the size with WatchSize, and for every record ceasing or
// resuming to be readable. A change makes the data the previous data.
bool FAMRun::compare(FAMRecord& record) {
  const bool readable = platform::ReadWatchedFileData(record.path.c_str(), record.current) == 0;
  if (!readable) {
    const bool wasPresent = record.present;
    record.present = false;
    return wasPresent;
  }
  bool changed = !record.present;
  if ((record.flags & FAM::WatchAttributes) && record.current.mode != record.previous.mode)
    changed = true;
  if ((record.flags & FAM::WatchSize) && !sameSize(record.current, record.previous))
    changed = true;
  record.present = true;
  if (changed) record.previous = record.current;
  return changed;
}

void FAMRun::notify(const FAMRecord& record) {
  std::shared_ptr<FileCallback> callback;
  {
    Guard guard(slot_->lock);
    callback = slot_->callback;
  }
  if (callback) (*callback)(StringBase<char>(record.name.c_str()));
}

}  // namespace Port::detail
