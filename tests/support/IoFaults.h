// IoFaults.h
//
// Test helpers over the platform layer's fault hooks: a budget of bytes
// that writes may move before they fail with an error, and a hook that fails
// the next calls of a kind. Each is set for its scope and cleared after it.
//
//   ScopedWriteBudget budget(100, ENOSPC);   // 100 bytes go, then ENOSPC
//   EXPECT_FALSE(Port::File::appendline("x", name));
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "platform/IoFault.h"

// Writes may move `bytes` bytes in all (a write that wants more gets a short
// count), then every write fails with `error`.
class ScopedWriteBudget {
 public:
  ScopedWriteBudget(long long bytes, int error) : left_(bytes), error_(error) {
    Port::platform::setIoFaultHook(Port::platform::IoCall::Write, &Spend, this);
  }
  ~ScopedWriteBudget() {
    Port::platform::setIoFaultHook(Port::platform::IoCall::Write, nullptr, nullptr);
  }
  ScopedWriteBudget(const ScopedWriteBudget&) = delete;
  ScopedWriteBudget& operator=(const ScopedWriteBudget&) = delete;

  // Calls that asked so far.
  int calls() const { return calls_.load(); }

 private:
  static Port::platform::IoFault Spend(Port::platform::IoCall, std::size_t want, void* context) {
    auto* self = static_cast<ScopedWriteBudget*>(context);
    self->calls_.fetch_add(1);
    long long left = self->left_.load();
    for (;;) {
      if (left <= 0) return Port::platform::IoFault{0, self->error_};
      const long long give = std::min<long long>(left, static_cast<long long>(want));
      if (self->left_.compare_exchange_weak(left, left - give)) {
        return Port::platform::IoFault{give, 0};
      }
    }
  }

  std::atomic<long long> left_;
  int error_;
  std::atomic<int> calls_{0};
};

// The next `count` calls of `call` (Sync, Close or Rename) fail with `error`;
// later ones go through.
class ScopedCallFault {
 public:
  ScopedCallFault(Port::platform::IoCall call, int error, int count = 1 << 30)
      : call_(call), error_(error), left_(count) {
    Port::platform::setIoFaultHook(call_, &Fail, this);
  }
  ~ScopedCallFault() { Port::platform::setIoFaultHook(call_, nullptr, nullptr); }
  ScopedCallFault(const ScopedCallFault&) = delete;
  ScopedCallFault& operator=(const ScopedCallFault&) = delete;

 private:
  static Port::platform::IoFault Fail(Port::platform::IoCall, std::size_t, void* context) {
    auto* self = static_cast<ScopedCallFault*>(context);
    if (self->left_.fetch_sub(1) <= 0) return Port::platform::kNoFault;
    return Port::platform::IoFault{0, self->error_};
  }

  Port::platform::IoCall call_;
  int error_;
  std::atomic<int> left_;
};
