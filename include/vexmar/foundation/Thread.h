// Thread.h
//
// The thread primitives beneath the library: a mutex, a recursive lock, a
// reader-writer lock, threads with a result, per-thread pointer slots, the
// guard that holds a lock for a scope and typed per-thread records.
//
//   static Port_ThrMutex lock;
//   Port::ThrGuard<Port_ThrMutex> guard(&lock);   // throws Port_ThrException on failure
//   ++sharedCounter;                              // unlocked when guard ends
#pragma once

#include "vexmar/foundation/Export.h"

#include <atomic>
#include <cerrno>
#include <exception>

namespace Port::Thread {

// Error
//
// The result of the lock and thread operations: 0 on success, otherwise an
// error number of <cerrno>. The values below are the ones the primitives
// detect themselves; failures of the underlying library pass through with
// their own numbers.
using Error = int;

inline constexpr Error kSuccess = 0;
// unlock() by a thread that does not hold the lock (or a reader-writer read
// release with no reader inside).
inline constexpr Error kNotOwner = EPERM;
// lock() of a non-recursive lock that the calling thread already holds, or a
// thread joining itself.
inline constexpr Error kWouldDeadlock = EDEADLK;
// join() or detach() of a thread already joined or detached; a null lock or
// body.
inline constexpr Error kInvalid = EINVAL;
// The system had no room for a new thread or thread-data key.
inline constexpr Error kNoResources = EAGAIN;
// Memory ran out.
inline constexpr Error kNoMemory = ENOMEM;
// A recursive lock taken more often than its depth counter holds.
inline constexpr Error kTooDeep = EOVERFLOW;

// CurrentThreadTag
//
// An identity of the calling thread: an address that no other live thread
// shares (a thread that has ended may pass its tag on to a new one). Where
// the compiler can read the thread pointer it is inline and costs one
// instruction; the locks record their owner with it on every lock and
// unlock. Any thread may call it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
inline const void* CurrentThreadTag() noexcept { return __builtin_thread_pointer(); }
#else
PORT_API const void* CurrentThreadTag() noexcept;
#endif

}  // namespace Port::Thread

namespace Port::detail {

// The state of a Port_ThrMutex, in the header so that taking a free mutex
// and releasing one that no thread waits for are inline: a lock word (free,
// held, or held while a thread may sleep on it) and the holder's tag.
// Waiting and waking are out of line.
struct ThrMutexImp {
  static constexpr unsigned int kFree = 0;
  static constexpr unsigned int kHeld = 1;
  static constexpr unsigned int kSleepers = 2;

  std::atomic<unsigned int> state{kFree};
  // Written only by the holder (its own tag, then null before it releases),
  // so a thread comparing it with its own tag never sees a stale copy of it.
  std::atomic<const void*> owner{nullptr};
};

class ThrRecursiveLockImp;
class ThrReaderWriterLockImp;
class ThrThreadImp;
class ThrThreadDataHelperImp;
}  // namespace Port::detail

// Port_ThrException
//
// Raised when a guard cannot take its lock, a thread cannot be started or a
// thread-data slot cannot be made or filled. getError() gives the library's
// error number (a Port::Thread::Error); what() a short fixed text.
class PORT_API Port_ThrException : public std::exception {
 public:
  enum Exception {
    LOCK_FAILED,           // a guard's lock() returned an error
    THREAD_CREATE_FAILED,  // a Port_ThrThread could not start its thread
    THREAD_DATA_FAILED,    // a thread-data key could not be made or set
  };

  Port_ThrException(Exception kind, Port::Thread::Error error) noexcept
      : kind_(kind), error_(error) {}

  Exception getException() const noexcept { return kind_; }
  Port::Thread::Error getError() const noexcept { return error_; }
  const char* what() const noexcept override;

 private:
  Exception kind_;
  Port::Thread::Error error_;
};

// Port_ThrMutex
//
// Non-recursive mutual exclusion. lock() blocks until the lock is free;
// unlock() releases it. Both return 0 on success. Detected errors: lock() by
// the thread that already holds it gives kWouldDeadlock (instead of hanging);
// unlock() by a thread that does not hold it gives kNotOwner and changes
// nothing. Any thread may call it. Destroying a mutex that the calling thread
// holds releases it first; destroying one that another thread holds or waits
// for is the caller's fault. Not copyable. Taking a free mutex and releasing
// one that no thread waits for are inline, one atomic operation each; a
// waiter spins briefly and then sleeps until it is woken.
class PORT_API Port_ThrMutex {
 public:
  Port_ThrMutex();
  virtual ~Port_ThrMutex();
  Port_ThrMutex(const Port_ThrMutex&) = delete;
  Port_ThrMutex& operator=(const Port_ThrMutex&) = delete;

  Port::Thread::Error lock() {
    unsigned int expected = Port::detail::ThrMutexImp::kFree;
    if (!imp_->state.compare_exchange_strong(expected, Port::detail::ThrMutexImp::kHeld,
                                             std::memory_order_acquire, std::memory_order_relaxed))
      return lockContended();
    imp_->owner.store(Port::Thread::CurrentThreadTag(), std::memory_order_relaxed);
    return Port::Thread::kSuccess;
  }

  Port::Thread::Error unlock() {
    if (imp_->owner.load(std::memory_order_relaxed) != Port::Thread::CurrentThreadTag())
      return Port::Thread::kNotOwner;
    imp_->owner.store(nullptr, std::memory_order_relaxed);
    if (imp_->state.exchange(Port::detail::ThrMutexImp::kFree, std::memory_order_release) ==
        Port::detail::ThrMutexImp::kSleepers)
      wakeOne();
    return Port::Thread::kSuccess;
  }

 private:
  // lock() of a mutex that is not free: refuses the holder, else spins a
  // little and then sleeps until the mutex is released.
  Port::Thread::Error lockContended();
  // Wakes one thread sleeping in lockContended().
  void wakeOne() noexcept;

  Port::detail::ThrMutexImp* imp_;
};

// Port_ThrRecursiveLock
//
// Mutual exclusion that the owning thread may take again; each lock() is
// matched by an unlock() and the last one releases it. unlock() by a thread
// that does not hold it gives kNotOwner and changes nothing. Any thread may
// call it. Destruction follows the rule of Port_ThrMutex. Not copyable.
class PORT_API Port_ThrRecursiveLock {
 public:
  Port_ThrRecursiveLock();
  virtual ~Port_ThrRecursiveLock();
  Port_ThrRecursiveLock(const Port_ThrRecursiveLock&) = delete;
  Port_ThrRecursiveLock& operator=(const Port_ThrRecursiveLock&) = delete;

  Port::Thread::Error lock();
  Port::Thread::Error unlock();

 private:
  Port::detail::ThrRecursiveLockImp* imp_;
};

// Port_ThrReaderWriterLock
//
// A lock with one writer or many readers. lock() takes it exclusively (it is
// the write lock of the caches built on it); unlock() and writeUnlock() both
// release that exclusive hold. readLock() and readUnlock() take and release a
// shared hold; a waiting writer keeps new readers out so that it is not
// starved. Detected errors: lock() by the thread that already writes gives
// kWouldDeadlock; unlock() or writeUnlock() by a thread that does not write
// gives kNotOwner, so the error path of a failed lock may call writeUnlock()
// safely; readUnlock() with no reader inside gives kNotOwner. Shared holds are
// counted, not tracked per thread: a reader that calls lock(), or takes a
// second shared hold while a writer waits, waits for itself. Any thread may
// call it; destroying it while another thread holds or waits for it is the
// caller's fault. Not copyable.
class PORT_API Port_ThrReaderWriterLock {
 public:
  Port_ThrReaderWriterLock();
  virtual ~Port_ThrReaderWriterLock();
  Port_ThrReaderWriterLock(const Port_ThrReaderWriterLock&) = delete;
  Port_ThrReaderWriterLock& operator=(const Port_ThrReaderWriterLock&) = delete;

  Port::Thread::Error lock();
  Port::Thread::Error unlock();
  Port::Thread::Error writeUnlock();
  Port::Thread::Error readLock();
  Port::Thread::Error readUnlock();

 private:
  Port::detail::ThrReaderWriterLockImp* imp_;
};

// Port_ThrThread
//
// Runs `body(arg)` on a new thread from the constructor on. join() waits for
// the body and returns its result; detach() lets it run on its own. Each
// thread is joined or detached once: a second join() or detach() returns
// kInvalid (the one-argument join() gives null), and a thread joining itself
// gets kWouldDeadlock. Destroying the object of a thread that was neither
// joined nor detached detaches it. An exception that escapes the body ends
// the process, as for any thread. The constructor throws Port_ThrException
// (THREAD_CREATE_FAILED) when the thread cannot be started. join() and
// detach() may be called from any thread. Not copyable.
class PORT_API Port_ThrThread {
 public:
  using Body = void* (*)(void*);

  Port_ThrThread(Body body, void* arg);
  virtual ~Port_ThrThread();
  Port_ThrThread(const Port_ThrThread&) = delete;
  Port_ThrThread& operator=(const Port_ThrThread&) = delete;

  Port::Thread::Error detach();
  // Waits for the body and returns its result; null when the thread cannot be
  // joined (use the other form to learn why).
  void* join();
  // Waits for the body and stores its result in `*result` (when not null);
  // 0 on success.
  Port::Thread::Error join(void** result);

 private:
  Port::detail::ThrThreadImp* imp_;
};

// Port_ThrThreadDataHelper
//
// One pointer slot per thread, null until the thread sets it. When a thread
// that holds a non-null pointer ends, the cleanup function (which may be
// null) receives that pointer. Destroying the helper hands the calling
// thread's pointer to the cleanup at once; other threads' pointers reach it
// when those threads end. setData() only stores: it never cleans up the
// pointer it replaces. The constructor throws Port_ThrException
// (THREAD_DATA_FAILED) when no thread-local key is left; setData() returns an
// error number. Any thread may call it. Not copyable.
class PORT_API Port_ThrThreadDataHelper {
 public:
  using Cleanup = void (*)(void*);

  explicit Port_ThrThreadDataHelper(Cleanup cleanup);
  virtual ~Port_ThrThreadDataHelper();
  Port_ThrThreadDataHelper(const Port_ThrThreadDataHelper&) = delete;
  Port_ThrThreadDataHelper& operator=(const Port_ThrThreadDataHelper&) = delete;

  void* getData() const;
  Port::Thread::Error setData(const void* data);

 private:
  Port::detail::ThrThreadDataHelperImp* imp_;
};

// Port_ThrGuard<L>
//
// Holds a lock (Port_ThrMutex, Port_ThrRecursiveLock or
// Port_ThrReaderWriterLock, exclusively) for its lifetime. The constructor
// calls lock(); a non-zero result (or a null lock) throws Port_ThrException
// (LOCK_FAILED, with the error) and leaves the guard not holding. The
// destructor calls unlock() only when the guard holds the lock. Use it on the
// thread that made it. Not copyable.
template <class L>
class Port_ThrGuard {
 public:
  explicit Port_ThrGuard(L* lock) : lock_(lock), held_(false) {
    const Port::Thread::Error error = lock_ != nullptr ? lock_->lock() : Port::Thread::kInvalid;
    if (error != Port::Thread::kSuccess) throw Port_ThrException(Port_ThrException::LOCK_FAILED, error);
    held_ = true;
  }
  explicit Port_ThrGuard(L& lock) : Port_ThrGuard(&lock) {}
  virtual ~Port_ThrGuard() {
    if (held_) lock_->unlock();
  }
  Port_ThrGuard(const Port_ThrGuard&) = delete;
  Port_ThrGuard& operator=(const Port_ThrGuard&) = delete;

  // True while the guard holds its lock.
  bool isHeld() const noexcept { return held_; }

 private:
  L* lock_;
  bool held_;
};

namespace Port {
// ThrGuard<L>: the same guard under the library's namespace.
template <class L>
using ThrGuard = Port_ThrGuard<L>;
}  // namespace Port

// Port_ThrThreadData<T*>
//
// A per-thread record of type T: each thread that asks gets its own T,
// created zero-filled (value-initialised) on its first get() and deleted when
// that thread ends (or, for the thread that destroys the holder, then).
// getData() and setData() give the plain slot for callers that build the
// record themselves; a record stored with setData() must come from new, as
// the cleanup deletes it. get() throws Port_ThrException (THREAD_DATA_FAILED)
// when the slot cannot be set, and the holder's constructor when no key is
// left. Any thread may call it.
template <class P>
class Port_ThrThreadData;

template <class T>
class Port_ThrThreadData<T*> {
 public:
  Port_ThrThreadData() : helper_(&DeleteRecord) {}
  virtual ~Port_ThrThreadData() = default;
  Port_ThrThreadData(const Port_ThrThreadData&) = delete;
  Port_ThrThreadData& operator=(const Port_ThrThreadData&) = delete;

  // The calling thread's record, null until set.
  T* getData() const { return static_cast<T*>(helper_.getData()); }
  // Stores the calling thread's record; 0 or an error number.
  Port::Thread::Error setData(T* record) { return helper_.setData(record); }

  // The calling thread's record, created zero-filled on first use.
  T* get() {
    T* record = getData();
    if (record == nullptr) {
      record = new T();
      const Port::Thread::Error error = setData(record);
      if (error != Port::Thread::kSuccess) {
        delete record;
        throw Port_ThrException(Port_ThrException::THREAD_DATA_FAILED, error);
      }
    }
    return record;
  }

 private:
  static void DeleteRecord(void* record) { delete static_cast<T*>(record); }

  Port_ThrThreadDataHelper helper_;
};
