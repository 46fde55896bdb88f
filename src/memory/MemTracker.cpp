/*
 * Keeps two running byte totals that callers adjust themselves; nothing is allocated on their
 * behalf. One total is guarded by a mutex that lives as long as some MemTrackerInit object exists,
 * the other is for a single thread. The usage classes remember a total and report the change since
 * then.
 */
#include "vexmar/memory/MemTracker.h"

#include <new>

#include "vexmar/foundation/Thread.h"

namespace Port {

int MemTrackerInit::counter = 0;

namespace {

Port_ThrMutex* gMutex = nullptr;  // made by the first MemTrackerInit
long long gBytes = 0;             // under gMutex
long long gNoLockBytes = 0;       // one thread

// Unguarded while no mutex exists (before the first Init object or after
// the last).
void AddLocked(long long delta) {
  if (gMutex == nullptr) {
    gBytes += delta;
    return;
  }
  Port_ThrGuard<Port_ThrMutex> guard(gMutex);
  gBytes += delta;
}

}  // namespace

void MemTracker::incrementUsage(long long bytes) { AddLocked(bytes); }
void MemTracker::decrementUsage(long long bytes) { AddLocked(-bytes); }
long long MemTracker::getBytesAllocated() {
  if (gMutex == nullptr) return gBytes;
  Port_ThrGuard<Port_ThrMutex> guard(gMutex);
  return gBytes;
}

void MemTrackerNoLock::incrementUsage(long long bytes) { gNoLockBytes += bytes; }
void MemTrackerNoLock::decrementUsage(long long bytes) { gNoLockBytes -= bytes; }
long long MemTrackerNoLock::getBytesAllocated() { return gNoLockBytes; }

MemTrackerUsage::MemTrackerUsage() : start_(MemTracker::getBytesAllocated()) {}
void MemTrackerUsage::reset() { start_ = MemTracker::getBytesAllocated(); }
// Negative when more bytes were released than added since the snapshot.
long long MemTrackerUsage::getDelta() const { return MemTracker::getBytesAllocated() - start_; }

MemTrackerNoLockUsage::MemTrackerNoLockUsage() : start_(MemTrackerNoLock::getBytesAllocated()) {}
void MemTrackerNoLockUsage::reset() { start_ = MemTrackerNoLock::getBytesAllocated(); }
long long MemTrackerNoLockUsage::getDelta() const {
  return MemTrackerNoLock::getBytesAllocated() - start_;
}

MemTrackerInit::MemTrackerInit() {
  // counter and the gMutex pointer are themselves unguarded, so Init objects must come and go
  // while no other thread uses the tracker. If the allocation fails, counting continues without a
  // lock.
  if (counter++ == 0) gMutex = new (std::nothrow) Port_ThrMutex();
}

MemTrackerInit::~MemTrackerInit() {
  if (counter-- == 1) {
    delete gMutex;
    // Null sends later calls down the unguarded path; the total is kept.
    gMutex = nullptr;
  }
}

}  // namespace Port
