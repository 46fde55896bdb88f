#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <thread>
#include <type_traits>

extern char** environ;

namespace Port::platform {

namespace {

// The one lock of every environment read and write: readers share it,
// writers have it alone. Messages read a switch at every message from many
// threads at once, so a reader marks only a counter of its own stripe (no
// cache line that every reader writes); a writer announces itself and waits
// until every stripe is empty. Constant initialised and trivially destroyed,
// so it works during static initialisation and while the process exits.
class EnvironmentLock {
 public:
  void lockShared() noexcept {
    Stripe& mine = stripes_[stripeOfThread()];
    for (;;) {
      // Announce, then look: a writer announces, then looks (both in the
      // single total order), so one of the two always sees the other.
      mine.readers.fetch_add(1, std::memory_order_seq_cst);
      if (!writing_.load(std::memory_order_seq_cst)) return;
      mine.readers.fetch_sub(1, std::memory_order_release);
      while (writing_.load(std::memory_order_acquire)) std::this_thread::yield();
    }
  }
  void unlockShared() noexcept {
    stripes_[stripeOfThread()].readers.fetch_sub(1, std::memory_order_release);
  }
  void lock() noexcept {
    writers_.lock();
    writing_.store(true, std::memory_order_seq_cst);
    for (Stripe& s : stripes_)
      while (s.readers.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
  void unlock() noexcept {
    writing_.store(false, std::memory_order_release);
    writers_.unlock();
  }

 private:
  static constexpr unsigned kStripes = 16;
  struct alignas(64) Stripe {
    std::atomic<int> readers{0};
  };
  static unsigned stripeOfThread() noexcept {
    static constinit std::atomic<unsigned> next{0};
    __attribute__((tls_model("initial-exec"))) static thread_local unsigned stripe = kStripes;
    if (stripe == kStripes) stripe = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
    return stripe;
  }

  Stripe stripes_[kStripes];
  std::atomic<bool> writing_{false};
  std::mutex writers_;  // one writer at a time
};

constinit EnvironmentLock environmentLock;
static_assert(std::is_trivially_destructible_v<EnvironmentLock>);

class SharedHold {
 public:
  SharedHold() noexcept { environmentLock.lockShared(); }
  ~SharedHold() { environmentLock.unlockShared(); }
  SharedHold(const SharedHold&) = delete;
  SharedHold& operator=(const SharedHold&) = delete;
};

// A null name has to be caught before setenv or unsetenv sees it; an empty name or one with '='
// cannot name a variable.
bool ValidName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strchr(name, '=') == nullptr;
}

}  // namespace

const char* getEnvironmentVariable(const char* name) noexcept {
  if (name == nullptr || name[0] == '\0') return nullptr;
  SharedHold hold;
  return std::getenv(name);
}

std::optional<std::string> copyEnvironmentVariable(const char* name) {
  if (name == nullptr || name[0] == '\0') return std::nullopt;
  SharedHold hold;
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool isEnvironmentVariableSet(const char* name) noexcept {
  return getEnvironmentVariable(name) != nullptr;
}

int setEnvironmentVariable(const char* name, const char* value) noexcept {
  if (!ValidName(name) || value == nullptr) return EINVAL;
  std::lock_guard<EnvironmentLock> hold(environmentLock);
  return ::setenv(name, value, 1) == 0 ? 0 : errno;
}

int unsetEnvironmentVariable(const char* name) noexcept {
  if (!ValidName(name)) return EINVAL;
  std::lock_guard<EnvironmentLock> hold(environmentLock);
  return ::unsetenv(name) == 0 ? 0 : errno;
}

std::vector<std::string> copyEnvironment() {
  std::vector<std::string> texts;
  SharedHold hold;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) texts.emplace_back(*entry);
  return texts;
}

char SearchPathSeparator() noexcept { return ':'; }

}  // namespace Port::platform
