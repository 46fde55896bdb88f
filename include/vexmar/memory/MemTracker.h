// MemTracker.h
//
// Byte counts that code keeps by hand: Port::MemTracker (locked) and
// Port::MemTrackerNoLock (one thread) hold one process-wide counter each;
// usage snapshots give the change since they were taken.
//
//   Port::MemTrackerUsage before;
//   Port::MemTracker::incrementUsage(bytes);   // ... and decrementUsage when freed
//   long long held = before.getDelta();
#pragma once

#include "vexmar/foundation/Export.h"

namespace Port {

// MemTracker
//
// Static operations on the process-wide tracker counter, guarded by the
// mutex of Port::MemTrackerInit. Any thread. A failed lock throws
// Port_ThrException.
class PORT_API MemTracker {
 public:
  MemTracker() = delete;
  static void incrementUsage(long long bytes);
  static void decrementUsage(long long bytes);
  static long long getBytesAllocated();
};

// MemTrackerNoLock
//
// The same on a counter of its own, without a lock: for one thread.
class PORT_API MemTrackerNoLock {
 public:
  MemTrackerNoLock() = delete;
  static void incrementUsage(long long bytes);
  static void decrementUsage(long long bytes);
  static long long getBytesAllocated();
};

// MemTrackerUsage, MemTrackerNoLockUsage
//
// A snapshot of the counter: construction and reset() store the current
// count, getDelta() gives the current count less the stored one. Copies
// copy the snapshot. A snapshot is used by one thread at a time.
class PORT_API MemTrackerUsage {
 public:
  MemTrackerUsage();
  void reset();
  long long getDelta() const;

 private:
  long long start_;
};

class PORT_API MemTrackerNoLockUsage {
 public:
  MemTrackerNoLockUsage();
  void reset();
  long long getDelta() const;

 private:
  long long start_;
};

// MemTrackerInit
//
// The Init object of the tracker: every unit that includes this header holds
// one. The first creates the counter's mutex, the last destroys it. Runs
// during static initialisation and destruction, on one thread.
class PORT_API MemTrackerInit {
 public:
  MemTrackerInit();
  MemTrackerInit(const MemTrackerInit&) = delete;
  ~MemTrackerInit();
  MemTrackerInit& operator=(const MemTrackerInit&) { return *this; }

  static int counter;
};

}  // namespace Port

// This unit's share in keeping the tracker's mutex alive.
static Port::MemTrackerInit port_MemTrackerInit;
