/*
 * One atomic countdown, lowered by each counted allocation while armed, picks the one that fails.
 */
#include "foundation/AllocationFaults.h"

#if defined(PORT_FAULT_INJECTION)

#include <atomic>

namespace Port::detail::AllocationFaults {
namespace {

std::atomic<long> countdown{0};

}  // namespace

void FailAfter(long n) { countdown.store(n < 0 ? 0 : n); }

bool ShouldFail() {
  long left = countdown.load(std::memory_order_relaxed);
  while (left > 0) {
    // A lost race reloads left, so only one caller takes 1 to 0 and gets true.
    if (countdown.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

bool Pending() { return countdown.load() > 0; }

}  // namespace Port::detail::AllocationFaults

#endif
