// HeapMonitor.h
//
// Byte counts of the objects of classes that opt in: a class that derives
// from Port::HeapMonitor (or, for single-threaded use, HeapMonitorNoLock)
// has its heap allocations counted while "VMR_MEM_MONITOR" is set to a
// non-empty value; usage snapshots give the change since they were taken.
//
//   class Net : public Port::HeapMonitor { /* ... */ };
//   Port::HeapMonitorUsage before;
//   Net* n = new Net;  long long grown = before.getDelta();  delete n;
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>

namespace Port {

// HeapMonitor
//
// Base class whose allocation operators a class inherits to be counted.
// Whether counting is on is decided at the first allocation or release
// through this family ("VMR_MEM_MONITOR" set and not empty) and never
// revised. When on, each block carries its size in a small header and the
// process-wide counter grows and shrinks by the object sizes; when off, the
// operators are the plain global ones. The counter is guarded by the mutex
// of Port::HeapMonitorInit; any thread. Allocation failure ends the process
// through the library's new-handler.
class PORT_API HeapMonitor {
 public:
  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;

  // The bytes counted now (0 while counting is off).
  static long long getBytesAllocated();
};

// HeapMonitorNoLock
//
// The same with its own counter and its own decision, and no lock: for
// classes used by one thread only.
class PORT_API HeapMonitorNoLock {
 public:
  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;

  static long long getBytesAllocated();
};

// HeapMonitorUsage, HeapMonitorNoLockUsage
//
// A snapshot of the family's counter: construction and reset() store the
// current count, getDelta() gives the current count less the stored one.
// Copies copy the snapshot. A snapshot is used by one thread at a time.
class PORT_API HeapMonitorUsage {
 public:
  HeapMonitorUsage();
  void reset();
  long long getDelta() const;

 private:
  long long start_;
};

class PORT_API HeapMonitorNoLockUsage {
 public:
  HeapMonitorNoLockUsage();
  void reset();
  long long getDelta() const;

 private:
  long long start_;
};

// HeapMonitorInit
//
// The Init object of the heap monitor: every unit that includes this header
// holds one. The first creates the counter's mutex, the last destroys it.
// Runs during static initialisation and destruction, on one thread.
class PORT_API HeapMonitorInit {
 public:
  HeapMonitorInit();
  HeapMonitorInit(const HeapMonitorInit&) = delete;
  ~HeapMonitorInit();
  HeapMonitorInit& operator=(const HeapMonitorInit&) { return *this; }

  static int counter;
};

}  // namespace Port

// This unit's share in keeping the heap monitor's mutex alive.
static Port::HeapMonitorInit port_HeapMonitorInit;
