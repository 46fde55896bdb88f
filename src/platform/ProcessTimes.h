// ProcessTimes.h
//
// The processor time the process has used, the wall-clock time with
// microseconds, and sleeping. Tests can make the time sources fail, to reach
// the paths that handle a system without them.
#pragma once

namespace Port::platform {

// A time as whole seconds and microseconds (0 to 999,999).
struct SecondsMicros {
  long long seconds = 0;
  long long micros = 0;
};

// The user and system processor time of the whole process (getrusage);
// false when the system cannot tell.
bool processTimes(SecondsMicros* user, SecondsMicros* system) noexcept;

// The wall-clock time since 1970 (the real-time clock); false when the
// system cannot tell.
bool wallClockTime(SecondsMicros* now) noexcept;

// Sleeps `nanoseconds`; a signal that interrupts the sleep does not shorten
// it, the sleep resumes for the time left. Nothing for 0 or less.
void sleepNanoseconds(long long nanoseconds) noexcept;

// Time sources that tests can make fail, as on a system without them.
namespace TimeSource {
constexpr unsigned kProcessTimes = 1;   // processTimes()
constexpr unsigned kProcessorClock = 2; // processorClock()
constexpr unsigned kWallClock = 4;      // wallClockTime()
}  // namespace TimeSource

// The sources named by the TimeSource bits of `mask` fail from now on (0:
// none). For tests; any thread.
void setFailingTimeSourcesForTesting(unsigned mask) noexcept;
bool timeSourceFailing(unsigned source) noexcept;

}  // namespace Port::platform
