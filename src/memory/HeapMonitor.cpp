#include "vexmar/memory/HeapMonitor.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/Environment.h"
#include "vexmar/foundation/Thread.h"

namespace Port {

int HeapMonitorInit::counter = 0;

namespace {

// The size header in front of a counted block. It takes a whole alignment
// unit, so that the object behind it keeps the alignment operator new gives.
constexpr std::size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kHeader >= sizeof(std::size_t));

Port_ThrMutex* gMutex = nullptr;  // made by the first HeapMonitorInit
long long gBytes = 0;             // under gMutex
long long gNoLockBytes = 0;       // one thread

// One family's monitor switch: -1 undecided, 0 off, 1 on. Two threads
// deciding at once read the same variable and store the same answer.
bool MonitoringOn(std::atomic<int>& state) {
  int on = state.load(std::memory_order_acquire);
  if (on < 0) {
    const char* value = platform::getEnvironmentVariable("VMR_MEM_MONITOR");
    on = (value != nullptr && value[0] != '\0') ? 1 : 0;
    state.store(on, std::memory_order_release);
  }
  return on == 1;
}

std::atomic<int> gLockedSwitch{-1};
std::atomic<int> gNoLockSwitch{-1};

// The counter change of the locked family; unguarded while no mutex exists
// (before the first Init object or after the last).
void AddLocked(long long delta) {
  if (gMutex == nullptr) {
    gBytes += delta;
    return;
  }
  Port_ThrGuard<Port_ThrMutex> guard(gMutex);
  gBytes += delta;
}

long long ReadLocked() {
  if (gMutex == nullptr) return gBytes;
  Port_ThrGuard<Port_ThrMutex> guard(gMutex);
  return gBytes;
}

void* CountedBlock(std::size_t size) {
  auto* block = static_cast<unsigned char*>(::operator new(size + kHeader));
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

// The object's size from its header; `block` is set to the whole block.
std::size_t UncountBlock(void* object, void*& block) {
  auto* start = static_cast<unsigned char*>(object) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, start, sizeof size);
  block = start;
  return size;
}

void* LockedNew(std::size_t size) {
  if (!MonitoringOn(gLockedSwitch)) return ::operator new(size);
  void* object = CountedBlock(size);
  AddLocked(static_cast<long long>(size));
  return object;
}

void LockedDelete(void* object) noexcept {
  if (object == nullptr) return;
  if (!MonitoringOn(gLockedSwitch)) {
    ::operator delete(object);
    return;
  }
  void* block = nullptr;
  const std::size_t size = UncountBlock(object, block);
  try {
    AddLocked(-static_cast<long long>(size));
  } catch (...) {
    // A failed lock must not escape a release; the count stays as it was.
  }
  ::operator delete(block);
}

void* NoLockNew(std::size_t size) {
  if (!MonitoringOn(gNoLockSwitch)) return ::operator new(size);
  void* object = CountedBlock(size);
  gNoLockBytes += static_cast<long long>(size);
  return object;
}

void NoLockDelete(void* object) noexcept {
  if (object == nullptr) return;
  if (!MonitoringOn(gNoLockSwitch)) {
    ::operator delete(object);
    return;
  }
  void* block = nullptr;
  gNoLockBytes -= static_cast<long long>(UncountBlock(object, block));
  ::operator delete(block);
}

}  // namespace

void* HeapMonitor::operator new(std::size_t size) { return LockedNew(size); }
void* HeapMonitor::operator new[](std::size_t size) { return LockedNew(size); }
void HeapMonitor::operator delete(void* block) noexcept { LockedDelete(block); }
void HeapMonitor::operator delete[](void* block) noexcept { LockedDelete(block); }
long long HeapMonitor::getBytesAllocated() { return ReadLocked(); }

void* HeapMonitorNoLock::operator new(std::size_t size) { return NoLockNew(size); }
void* HeapMonitorNoLock::operator new[](std::size_t size) { return NoLockNew(size); }
void HeapMonitorNoLock::operator delete(void* block) noexcept { NoLockDelete(block); }
void HeapMonitorNoLock::operator delete[](void* block) noexcept { NoLockDelete(block); }
long long HeapMonitorNoLock::getBytesAllocated() { return gNoLockBytes; }

HeapMonitorUsage::HeapMonitorUsage() : start_(HeapMonitor::getBytesAllocated()) {}
void HeapMonitorUsage::reset() { start_ = HeapMonitor::getBytesAllocated(); }
long long HeapMonitorUsage::getDelta() const { return HeapMonitor::getBytesAllocated() - start_; }

HeapMonitorNoLockUsage::HeapMonitorNoLockUsage() : start_(HeapMonitorNoLock::getBytesAllocated()) {}
void HeapMonitorNoLockUsage::reset() { start_ = HeapMonitorNoLock::getBytesAllocated(); }
long long HeapMonitorNoLockUsage::getDelta() const {
  return HeapMonitorNoLock::getBytesAllocated() - start_;
}

HeapMonitorInit::HeapMonitorInit() {
  if (counter++ == 0) gMutex = new (std::nothrow) Port_ThrMutex();
}

HeapMonitorInit::~HeapMonitorInit() {
  if (counter-- == 1) {
    delete gMutex;
    gMutex = nullptr;
  }
}

}  // namespace Port
