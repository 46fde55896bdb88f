// FAMImpl.h
//
// The implementation of Port::FAM: its records, the callback, the flags, the
// current polling run and its thread; and the polling run itself, which the
// polling thread owns jointly with the monitor so that either may go first.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileMonitor.h"
#include "vexmar/files/FAM.h"
#include "vexmar/foundation/Thread.h"

class Port_ThrThread;

namespace Port {

class FileCallback;

namespace detail {

// One watched file. The name, paths and flags never change after
// MonitorFile; the data and `present` belong to the polling thread of the
// run that holds the record.
struct FAMRecord {
  std::string name;       // as given
  std::string path;       // the absolute name as handed to the system
  std::string directory;  // the directory of `path`, likewise
  unsigned int flags = 0;
  platform::WatchedFileData previous;
  platform::WatchedFileData current;
  bool present = true;  // the data could be read when last compared
};

// The callback, shared by the monitor and its runs so that a replacement
// reaches a running thread.
struct FAMCallbackSlot {
  Port_ThrMutex lock;
  std::shared_ptr<FileCallback> callback;
};

// FAMRun
//
// One start of a monitor: the records of that start with the watch of each
// record's directory, the notifier, the run's exit and suspend flags and the
// polling loop. `lock` guards the flags, the polling thread's identity and
// the notifier's signal, which the thread closes under it at its end; the
// records and watches belong to the polling thread once it runs.
class FAMRun {
 public:
  FAMRun(std::vector<std::shared_ptr<FAMRecord>> records, std::shared_ptr<FAMCallbackSlot> slot,
         bool exit, bool suspend);
  FAMRun(const FAMRun&) = delete;
  FAMRun& operator=(const FAMRun&) = delete;

  // Watches the directory of record `i` (on the starting thread): throws
  // FAMException "Event Object Could Not Be Created %s\n" with the system's
  // error number when the notifier or the watch cannot be had.
  void watchRecord(std::size_t i);
  // Whether the notifier is open, opening it when it is not yet.
  bool notifierOpen();
  std::size_t recordCount() const { return records_.size(); }
  const std::string& recordName(std::size_t i) const { return records_[i]->name; }

  // Flag changes from any thread; each wakes the polling thread.
  void requestExit();
  void setSuspended(bool suspended);

  // Whether the calling thread is this run's polling thread.
  bool onPollingThread();

  // The body of the polling thread: runs the loop, then closes the notifier.
  static void* ThreadBody(void* run);

 private:
  struct Directory {
    std::string path;
    unsigned changes = 0;
    int id = -1;       // watch id; -1 while the directory has no watch
    bool lost = false;  // the watch went with the directory
  };
  struct Flags {
    bool exit;
    bool suspend;
  };

  Flags flags();
  void wake();
  void loop();
  bool round(bool all);
  void rearm(Directory& directory);
  void retryLost(std::vector<bool>& woken);
  bool compare(FAMRecord& record);
  void notify(const FAMRecord& record);
  void closeNotifier();

  std::vector<std::shared_ptr<FAMRecord>> records_;
  std::vector<std::size_t> recordDirectory_;  // index into directories_, per record
  std::vector<Directory> directories_;
  std::shared_ptr<FAMCallbackSlot> slot_;
  platform::DirectoryNotifier notifier_;

  Port_ThrMutex lock_;
  bool exit_;
  bool suspend_;
  bool closed_ = false;
  std::thread::id pollingThread_;
};

}  // namespace detail

// FAMImpl
//
// The state of one monitor; `lock` guards the records, the flags and the
// current run and thread. The polling thread never takes it, so a callback
// may call any operation of the monitor.
class FAMImpl {
 public:
  FAMImpl();
  virtual ~FAMImpl();
  FAMImpl(const FAMImpl&) = delete;
  FAMImpl& operator=(const FAMImpl&) = delete;

  bool monitorFile(const char* name, unsigned int flags);
  void setCallback(std::shared_ptr<FileCallback> callback);
  void setInterval(unsigned int interval);
  unsigned int interval() const;
  void start();
  void suspend();
  void resume();
  void exit();
  // Ends the current run and, unless called on its own polling thread,
  // waits for its thread.
  void stopRun();

  // The number of monitors alive in the process (for tests).
  static std::size_t liveCount();

 private:
  mutable Port_ThrMutex lock_;
  std::vector<std::shared_ptr<detail::FAMRecord>> records_;
  std::shared_ptr<detail::FAMCallbackSlot> slot_;
  std::shared_ptr<detail::FAMRun> run_;
  Port_ThrThread* thread_ = nullptr;
  unsigned int interval_ = 0;
  bool exitFlag_ = false;
  bool suspendFlag_ = false;
};

}  // namespace Port
