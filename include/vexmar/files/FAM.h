// FAM.h
//
// Port::FAM, the file alteration monitor: watches a set of files and calls a
// callback with a file's name when its size or attributes change, or when it
// goes away or comes back. One background thread per started monitor waits
// for the system's change notifications on the files' directories.
//
//   Port::FAM monitor;
//   monitor.MonitorFile("build.log", Port::FAM::WatchSize);
//   monitor.SetFileCallback(std::make_shared<MyCallback>());
//   monitor.StartMonitor();   // ... and ExitMonitor(), or let the monitor go
#pragma once

#include "vexmar/foundation/Export.h"

#include <memory>

#include "vexmar/foundation/Exception.h"

namespace Port {

template <class T>
class StringBase;
class FileCallback;
class FAMImpl;

// FAM
//
// The records are the files given to MonitorFile, in order of addition, each
// with its watch flags (WatchSize, WatchAttributes or both). A started
// monitor compares a record each time its directory reports a change: with
// WatchAttributes a change of the mode bits, with WatchSize a change of the
// size, and for any record the file ceasing to be readable (removed, moved
// away) or becoming readable again, is a change. A change stores the new
// data and, when a callback is set, calls it on the polling thread with the
// name as it was given. The callback's result is not used.
//
// Records added while the monitor runs count from the next StartMonitor.
// StartMonitor ends a running thread first; SuspendMonitor makes the thread
// drop notifications until ResumeMonitor, which then compares every record,
// so a change made meanwhile is reported; ExitMonitor ends the thread. As
// the exit flag stays set until ResumeMonitor, a StartMonitor after
// ExitMonitor needs a ResumeMonitor to monitor again.
//
// Any thread may call any operation, also the callback on the polling
// thread (the destructor included). The destructor ends the thread and waits
// for it, except on the polling thread itself, whose thread then ends when
// the callback returns. Failures: MonitorFile throws FAMException when the
// file's data cannot be read; StartMonitor issues error messages (source
// "Port_FAM") for files it cannot watch and when no thread can be started;
// anything thrown on the polling thread (the callback included) is issued as
// an error message and the thread goes on. Not copyable.
class PORT_API FAM {
 public:
  // The watch flags.
  enum WatchFlags : unsigned int {
    WatchSize = 2,
    WatchAttributes = 4,
  };

  FAM();
  virtual ~FAM();
  FAM(const FAM&) = delete;
  FAM& operator=(const FAM&) = delete;

  // MonitorFile()
  //
  // Reads the data of `name` (a FAMException "Could not get stats for file
  // %s\n" when it cannot) and adds a record for it: true, or false when a
  // record has exactly this name or Port::File::exist(name) does not hold.
  // A relative name is taken against the current directory now.
  bool MonitorFile(const StringBase<char>& name, unsigned int flags);

  // Replaces the callback (an empty pointer for none); true. A running
  // thread uses the new one from its next change on.
  bool SetFileCallback(std::shared_ptr<FileCallback> callback);

  // Stores the polling interval; the monitor waits for notifications and
  // does not poll, so the value is only kept.
  void SetPollingInterval(unsigned int interval);
  unsigned int GetPollingInterval() const;

  // Starts a polling thread over the current records; true.
  bool StartMonitor();
  // Sets the suspend flag; true.
  bool SuspendMonitor();
  // Clears the suspend and exit flags; true.
  bool ResumeMonitor();
  // Ends the polling thread (it is not waited for); a second call does
  // nothing. True.
  bool ExitMonitor();

 private:
  FAMImpl* imp_;
};

}  // namespace Port
