/*
 * Reads the system's monotonic clock as one count of nanoseconds, which setting the wall clock
 * does not move.
 */
#include "platform/Clock.h"

#include <time.h>

namespace Port::platform {

unsigned long long monotonicNanoseconds() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
         static_cast<unsigned long long>(now.tv_nsec);
}

}  // namespace Port::platform
