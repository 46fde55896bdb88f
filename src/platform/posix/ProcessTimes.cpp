/*
 * Reads the process's CPU times and the wall clock and sleeps for a given span, with a bit mask in
 * gFailing that can make either reading report failure.
 */
#include "platform/ProcessTimes.h"

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cerrno>

namespace Port::platform {

namespace {

std::atomic<unsigned> gFailing{0};

SecondsMicros FromTimeval(const timeval& value) {
  return SecondsMicros{static_cast<long long>(value.tv_sec), static_cast<long long>(value.tv_usec)};
}

}  // namespace

// Both results are written only on success.
bool processTimes(SecondsMicros* user, SecondsMicros* system) noexcept {
  if (timeSourceFailing(TimeSource::kProcessTimes)) return false;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return false;
  *user = FromTimeval(usage.ru_utime);
  *system = FromTimeval(usage.ru_stime);
  return true;
}

bool wallClockTime(SecondsMicros* now) noexcept {
  if (timeSourceFailing(TimeSource::kWallClock)) return false;
  timespec value{};
  if (clock_gettime(CLOCK_REALTIME, &value) != 0) return false;
  now->seconds = static_cast<long long>(value.tv_sec);
  // Division drops the rest: 1999 ns become 1 microsecond.
  now->micros = static_cast<long long>(value.tv_nsec / 1000);
  return true;
}

void sleepNanoseconds(long long nanoseconds) noexcept {
  if (nanoseconds <= 0) return;
  timespec left{};
  // 2500000000 ns split into 2 s and 500000000 ns, as tv_nsec must stay below one second.
  left.tv_sec = static_cast<time_t>(nanoseconds / 1000000000LL);
  left.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
  // An interrupted nanosleep stores the time left in the same variable, so the loop sleeps only
  // for the remainder.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void setFailingTimeSourcesForTesting(unsigned mask) noexcept { gFailing.store(mask); }

// Sources are bits, so several can fail at once.
bool timeSourceFailing(unsigned source) noexcept { return (gFailing.load(std::memory_order_relaxed) & source) != 0; }

}  // namespace Port::platform
