#include "vexmar/foundation/Thread.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/ThreadLocalSlot.h"

namespace Port::detail {

namespace {

using Port::Thread::Error;

// The error number inside a system_error thrown by the standard library.
Error ErrorOf(const std::system_error& e) {
  // A code of 0 is replaced, so a caught failure never comes back as 0.
  const int value = e.code().value();
  return value != 0 ? value : Port::Thread::kInvalid;
}

// Records which thread holds a lock. Only the holder writes its own tag and
// clears it, so a thread comparing the owner with itself reads its own last
// write or another thread's tag, never a stale copy of its own.
class Owner {
 public:
  bool isCaller() const noexcept {
    return tag_.load(std::memory_order_relaxed) == Port::Thread::CurrentThreadTag();
  }
  void setCaller() noexcept { tag_.store(Port::Thread::CurrentThreadTag(), std::memory_order_relaxed); }
  void clear() noexcept { tag_.store(nullptr, std::memory_order_relaxed); }

 private:
  std::atomic<const void*> tag_{nullptr};
};

// Tells the processor that this thread spins on a lock word.
inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

// Rounds of spinning before a waiter sleeps: the library's critical sections
// are short, so a waiter usually gets the mutex without a system call.
constexpr int kSpinRounds = 100;

}  // namespace

class ThrRecursiveLockImp {
 public:
  ~ThrRecursiveLockImp() {
    // One unlock is enough at any depth, since nested locks only raise the count and leave the
    // mutex alone.
    if (owner_.isCaller()) mutex_.unlock();
  }

  Error lock() {
    if (owner_.isCaller()) {
      // One more increment would wrap the depth to 0 and lose count of the nested locks, so the
      // call is refused and the depth stays as it was.
      if (depth_ == UINT_MAX) return Port::Thread::kTooDeep;
      ++depth_;
      return Port::Thread::kSuccess;
    }
    try {
      mutex_.lock();
    } catch (const std::system_error& e) {
      return ErrorOf(e);
    }
    owner_.setCaller();
    depth_ = 1;
    return Port::Thread::kSuccess;
  }

  Error unlock() {
    if (!owner_.isCaller()) return Port::Thread::kNotOwner;
    // After two locks the depth is 2: the first unlock makes it 1 and keeps the mutex, the second
    // makes it 0 and releases it.
    if (--depth_ == 0) {
      owner_.clear();
      mutex_.unlock();
    }
    return Port::Thread::kSuccess;
  }

 private:
  std::mutex mutex_;
  Owner owner_;
  unsigned int depth_ = 0;  // touched only by the owner
};

// Writer-preferring reader-writer lock on a mutex and a condition variable,
// so that every misuse is a state test rather than undefined behaviour.
class ThrReaderWriterLockImp {
 public:
  Error lock() {
    try {
      std::unique_lock<std::mutex> hold(mutex_);
      if (writer_ == std::this_thread::get_id()) return Port::Thread::kWouldDeadlock;
      // Counted before waiting, so that readers arriving from now on hold back. With two readers
      // inside, a third one waits; once both have left, the writer goes in first.
      ++waitingWriters_;
      changed_.wait(hold, [this] { return !writing() && readers_ == 0; });
      --waitingWriters_;
      // The waiting count drops and the writer id is set under one hold of the mutex, so no reader
      // can see a moment with neither in force.
      writer_ = std::this_thread::get_id();
    } catch (const std::system_error& e) {
      return ErrorOf(e);
    }
    return Port::Thread::kSuccess;
  }

  Error writeUnlock() {
    try {
      std::lock_guard<std::mutex> hold(mutex_);
      if (writer_ != std::this_thread::get_id()) return Port::Thread::kNotOwner;
      writer_ = std::thread::id();
    } catch (const std::system_error& e) {
      return ErrorOf(e);
    }
    // Readers and writers wait on the same condition variable with different tests, so all are
    // woken and each checks its own.
    changed_.notify_all();
    return Port::Thread::kSuccess;
  }

  Error readLock() {
    try {
      std::unique_lock<std::mutex> hold(mutex_);
      if (writer_ == std::this_thread::get_id()) return Port::Thread::kWouldDeadlock;
      changed_.wait(hold, [this] { return !writing() && waitingWriters_ == 0; });
      ++readers_;
    } catch (const std::system_error& e) {
      return ErrorOf(e);
    }
    return Port::Thread::kSuccess;
  }

  Error readUnlock() {
    bool last = false;
    try {
      std::lock_guard<std::mutex> hold(mutex_);
      // Only the number of readers is kept, not which threads they are, so this test catches an
      // unlock when nobody is reading.
      if (readers_ == 0) return Port::Thread::kNotOwner;
      last = --readers_ == 0;
    } catch (const std::system_error& e) {
      return ErrorOf(e);
    }
    // Only a writer waits for the readers to leave, and it needs the count at 0, so earlier
    // departures wake nobody.
    if (last) changed_.notify_all();
    return Port::Thread::kSuccess;
  }

 private:
  bool writing() const { return writer_ != std::thread::id(); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread::id writer_;
  unsigned long readers_ = 0;
  unsigned long waitingWriters_ = 0;
};

class ThrThreadImp {
 public:
  ThrThreadImp(Port_ThrThread::Body body, void* arg) : result_(std::make_shared<void*>(nullptr)) {
    if (body == nullptr) throw Port_ThrException(Port_ThrException::THREAD_CREATE_FAILED, Port::Thread::kInvalid);
    // The result lives in shared storage so that a detached body may outlive
    // this object.
    std::shared_ptr<void*> result = result_;
    try {
      // The lambda holds its own reference to the result storage, which keeps the write valid
      // after this object is gone.
      thread_ = std::thread([body, arg, result] { *result = body(arg); });
    } catch (const std::system_error& e) {
      throw Port_ThrException(Port_ThrException::THREAD_CREATE_FAILED, ErrorOf(e));
    }
  }

  ~ThrThreadImp() {
    // Destroying a joinable std::thread ends the program, so a thread nobody joined is let go and
    // runs on.
    if (thread_.joinable()) thread_.detach();
  }

  Error detach() {
    std::lock_guard<std::mutex> hold(mutex_);
    // A thread already joined or detached is no longer joinable, so a second call ends here.
    if (!thread_.joinable()) return Port::Thread::kInvalid;
    thread_.detach();
    return Port::Thread::kSuccess;
  }

  Error join(void** result) {
    // The wait happens on a local handle outside the mutex, so a concurrent join or detach returns
    // kInvalid at once instead of blocking until the body ends.
    std::thread running;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (!thread_.joinable()) return Port::Thread::kInvalid;
      if (thread_.get_id() == std::this_thread::get_id()) return Port::Thread::kWouldDeadlock;
      running = std::move(thread_);  // claimed: a second join finds nothing
    }
    try {
      running.join();
    } catch (const std::system_error& e) {
      return ErrorOf(e);
    }
    // Reading without a lock is sound here because join orders the body's write before this line.
    // On the failure paths the caller's variable is left untouched.
    if (result != nullptr) *result = *result_;
    return Port::Thread::kSuccess;
  }

 private:
  std::mutex mutex_;
  std::thread thread_;
  std::shared_ptr<void*> result_;
};

// The per-thread slot holds a node rather than the user's pointer so that a
// thread ending after its helper was destroyed still finds the cleanup; the
// shared state (and with it the key) lives until the last node is gone.
class ThrThreadDataHelperImp {
 public:
  explicit ThrThreadDataHelperImp(Port_ThrThreadDataHelper::Cleanup cleanup)
      : state_(std::make_shared<State>(cleanup)) {
    if (!state_->slot.ok()) {
      const Error error = state_->slot.error();
      throw Port_ThrException(Port_ThrException::THREAD_DATA_FAILED,
                              error != 0 ? error : Port::Thread::kNoResources);
    }
  }

  ~ThrThreadDataHelperImp() {
    Node* node = static_cast<Node*>(state_->slot.get());
    if (node != nullptr) {
      // The slot is emptied before the node is deleted, so this thread's exit does not end the
      // same node twice. Nodes of other threads stay and are ended when those threads exit.
      state_->slot.set(nullptr);
      EndNode(node);
    }
  }

  void* getData() const {
    const Node* node = static_cast<const Node*>(state_->slot.get());
    return node != nullptr ? node->data : nullptr;
  }

  Error setData(const void* data) {
    Node* node = static_cast<Node*>(state_->slot.get());
    if (node != nullptr) {
      // The old pointer is simply replaced; the cleanup does not run on it, so the caller still
      // has to dispose of it.
      node->data = const_cast<void*>(data);
      return Port::Thread::kSuccess;
    }
    // Without a node getData already returns null, so storing null needs no allocation.
    if (data == nullptr) return Port::Thread::kSuccess;
    node = new (std::nothrow) Node{state_, const_cast<void*>(data)};
    if (node == nullptr) return Port::Thread::kNoMemory;
    const Error error = state_->slot.set(node);
    // A node that did not reach the slot would never be found at thread exit, so it is freed here,
    // without a cleanup call on the caller's data.
    if (error != 0) delete node;
    return error;
  }

 private:
  struct State {
    explicit State(Port_ThrThreadDataHelper::Cleanup c) : cleanup(c), slot(&AtThreadExit) {}
    Port_ThrThreadDataHelper::Cleanup cleanup;
    Port::platform::ThreadLocalSlot slot;
  };
  struct Node {
    std::shared_ptr<State> state;
    void* data;
  };

  static void EndNode(Node* node) {
    // The cleanup runs before the delete because the node's reference may be the last one keeping
    // the state alive.
    if (node->data != nullptr && node->state->cleanup != nullptr) node->state->cleanup(node->data);
    delete node;  // may free the state and delete the key, as thread-exit code may
  }
  static void AtThreadExit(void* node) { EndNode(static_cast<Node*>(node)); }

  std::shared_ptr<State> state_;
};

}  // namespace Port::detail

const char* Port_ThrException::what() const noexcept {
  switch (kind_) {
    case LOCK_FAILED:
      return "thread lock failed";
    case THREAD_CREATE_FAILED:
      return "thread creation failed";
    case THREAD_DATA_FAILED:
      return "thread data slot failed";
  }
  return "thread library failure";
}

#if !(defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__)))
const void* Port::Thread::CurrentThreadTag() noexcept {
  thread_local const char tag = 0;
  return &tag;
}
#endif

// The mutex holds no system resource, so one destroyed while its caller
// holds it needs no release.
Port_ThrMutex::Port_ThrMutex() : imp_(new Port::detail::ThrMutexImp) {}
Port_ThrMutex::~Port_ThrMutex() { delete imp_; }

// After the classic futex mutex: a waiter that stops spinning marks the word
// "sleepers" whenever it takes the mutex, so that its release wakes whoever
// else sleeps (a wrong guess costs one needless wake).
Port::Thread::Error Port_ThrMutex::lockContended() {
  using Imp = Port::detail::ThrMutexImp;
  const void* self = Port::Thread::CurrentThreadTag();
  if (imp_->owner.load(std::memory_order_relaxed) == self) return Port::Thread::kWouldDeadlock;
  for (int round = 0; round < Port::detail::kSpinRounds; ++round) {
    Port::detail::CpuRelax();
    unsigned int seen = imp_->state.load(std::memory_order_relaxed);
    if (seen == Imp::kFree &&
        imp_->state.compare_exchange_weak(seen, Imp::kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
      imp_->owner.store(self, std::memory_order_relaxed);
      return Port::Thread::kSuccess;
    }
  }
  while (imp_->state.exchange(Imp::kSleepers, std::memory_order_acquire) != Imp::kFree)
    imp_->state.wait(Imp::kSleepers, std::memory_order_relaxed);
  imp_->owner.store(self, std::memory_order_relaxed);
  return Port::Thread::kSuccess;
}

void Port_ThrMutex::wakeOne() noexcept { imp_->state.notify_one(); }

Port_ThrRecursiveLock::Port_ThrRecursiveLock() : imp_(new Port::detail::ThrRecursiveLockImp) {}
Port_ThrRecursiveLock::~Port_ThrRecursiveLock() { delete imp_; }
Port::Thread::Error Port_ThrRecursiveLock::lock() { return imp_->lock(); }
Port::Thread::Error Port_ThrRecursiveLock::unlock() { return imp_->unlock(); }

Port_ThrReaderWriterLock::Port_ThrReaderWriterLock() : imp_(new Port::detail::ThrReaderWriterLockImp) {}
Port_ThrReaderWriterLock::~Port_ThrReaderWriterLock() { delete imp_; }
Port::Thread::Error Port_ThrReaderWriterLock::lock() { return imp_->lock(); }
// Releases the write hold only; a reader has to call readUnlock.
Port::Thread::Error Port_ThrReaderWriterLock::unlock() { return imp_->writeUnlock(); }
Port::Thread::Error Port_ThrReaderWriterLock::writeUnlock() { return imp_->writeUnlock(); }
Port::Thread::Error Port_ThrReaderWriterLock::readLock() { return imp_->readLock(); }
Port::Thread::Error Port_ThrReaderWriterLock::readUnlock() { return imp_->readUnlock(); }

Port_ThrThread::Port_ThrThread(Body body, void* arg) : imp_(new Port::detail::ThrThreadImp(body, arg)) {}
Port_ThrThread::~Port_ThrThread() { delete imp_; }
Port::Thread::Error Port_ThrThread::detach() { return imp_->detach(); }
void* Port_ThrThread::join() {
  void* result = nullptr;
  // Null can mean a failed join or a body that returned null; the overload taking a pointer tells
  // them apart.
  return imp_->join(&result) == Port::Thread::kSuccess ? result : nullptr;
}
Port::Thread::Error Port_ThrThread::join(void** result) { return imp_->join(result); }

Port_ThrThreadDataHelper::Port_ThrThreadDataHelper(Cleanup cleanup)
    : imp_(new Port::detail::ThrThreadDataHelperImp(cleanup)) {}
Port_ThrThreadDataHelper::~Port_ThrThreadDataHelper() { delete imp_; }
void* Port_ThrThreadDataHelper::getData() const { return imp_->getData(); }
Port::Thread::Error Port_ThrThreadDataHelper::setData(const void* data) { return imp_->setData(data); }
