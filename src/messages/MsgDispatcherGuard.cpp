#include <atomic>

#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace {

// The message lock. Created once, by the message Init object or by the first
// guard, and kept to the end of the process: guards may still run while
// static objects are destroyed.
std::atomic<Port_ThrRecursiveLock*> gMessageLock{nullptr};

}  // namespace

namespace Port {

namespace detail {

Port_ThrRecursiveLock& MsgDispatcherConnection::messageLock() {
  Port_ThrRecursiveLock* lock = gMessageLock.load(std::memory_order_acquire);
  if (lock != nullptr) return *lock;
  auto* created = new Port_ThrRecursiveLock();
  if (gMessageLock.compare_exchange_strong(lock, created, std::memory_order_acq_rel)) {
    return *created;
  }
  delete created;  // another thread was first
  return *lock;
}

}  // namespace detail

MsgDispatcherGuard::MsgDispatcherGuard()
    : guard_(new Port_ThrGuard<Port_ThrRecursiveLock>(
          &detail::MsgDispatcherConnection::messageLock())) {}

MsgDispatcherGuard::~MsgDispatcherGuard() { delete guard_; }

}  // namespace Port
