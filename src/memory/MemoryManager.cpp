#include "memory/MemoryManager.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <new>

#include "platform/Environment.h"
#include "platform/ProcessExit.h"
#include "vexmar/foundation/Exception.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/foundation/VmrAlloc.h"
#include "vexmar/memory/Memory.h"
#include "vexmar/messages/MsgDispatcher.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutmemory";
constexpr const char* kRevision = "$Revision: 1.1 $";

constexpr const char kReportFormat[] =
    "A Vexmar application has run out of memory, the current memory usage is:  %d kb.\n";
constexpr const char kDirectFormat[] =
    "A Vexmar application has run out of memory, the current memory usage is:  %d kb\n";

// Created at the first use and kept to the end of the process: reports may
// come while static objects are destroyed.
std::atomic<Port_ThrRecursiveLock*> gLock{nullptr};
bool gInitialized = false;     // under the lock
void* gReserve = nullptr;      // under the lock
bool gFirstReport = true;      // under the lock

Port_ThrRecursiveLock& ManagerLock() {
  Port_ThrRecursiveLock* lock = gLock.load(std::memory_order_acquire);
  if (lock != nullptr) return *lock;
  auto* created = new Port_ThrRecursiveLock();
  if (gLock.compare_exchange_strong(lock, created, std::memory_order_acq_rel)) return *created;
  delete created;  // another thread was first
  return *lock;
}

void FreeReserve() {
  void* reserve = gReserve;
  gReserve = nullptr;
  vmr_free(reserve);
}

// The usage in kilobytes as the report's "%d" takes it.
int UsageKilobytes(unsigned long long bytes) {
  const unsigned long long kb = bytes / 1024;
  return kb > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(kb);
}

[[noreturn]] void PrintAndExit(int kilobytes) {
  char text[sizeof kDirectFormat + 16];
  std::snprintf(text, sizeof text, kDirectFormat, kilobytes);
  Port::PrintError(text);
  Port::platform::ExitProcess(Port::detail::MemoryManager::kExitCode);
}

// Initialises the manager when the library is loaded.
struct LoadTimeInitialization {
  LoadTimeInitialization() { Port::detail::MemoryManager::Initialize(); }
} gLoadTimeInitialization;

}  // namespace

namespace Port::detail {

void MemoryManager::Initialize() {
  Port_ThrGuard<Port_ThrRecursiveLock> guard(ManagerLock());
  if (gInitialized) return;
  gInitialized = true;  // first, so that a report from here does not re-enter
  std::set_new_handler(&MemoryManager::NewHandler);
  gReserve = vmr_malloc(kReserveBytes);
  if (gReserve == nullptr) OutOfMemory();
}

void MemoryManager::OutOfMemory() {
  Initialize();
  Port_ThrGuard<Port_ThrRecursiveLock> guard(ManagerLock());
  const int kilobytes = UsageKilobytes(UT_MEMORY::getMemoryUsage());
  FreeReserve();  // so that reporting has memory to work with
  // Without a connected dispatcher the user-fatal message would reach no one
  // and end the process with the facade's -1: print it directly instead.
  if (gFirstReport && !Port::platform::isEnvironmentVariableSet("VMR_NO_REALLY_DIE") &&
      Port_MsgDispatcherIsAlive()) {
    gFirstReport = false;
    // The allocation may have failed inside the message path, holding a lock
    // the report needs (the lock then refuses with an exception): the report
    // is printed directly instead, and the process still ends with 19.
    try {
      Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
          .issueUserFatal(kExitCode, kReportFormat, kilobytes);
    } catch (...) {
    }
  }
  PrintAndExit(kilobytes);
}

void MemoryManager::NewHandler() {
  // The report never returns: both of its ways end the process.
  Port_ThrGuard<Port_ThrRecursiveLock> guard(ManagerLock());
  FreeReserve();
  OutOfMemory();
}

bool MemoryManager::HoldsReserve() {
  Port_ThrGuard<Port_ThrRecursiveLock> guard(ManagerLock());
  return gReserve != nullptr;
}

}  // namespace Port::detail
