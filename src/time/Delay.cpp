// Delay.cpp: UT_DELAY, sleeping the calling thread.
#include "platform/ProcessTimes.h"
#include "vexmar/time/Time.h"

void UT_DELAY::Millidelay(int ms) {
  // Widened before multiplying: 3000 ms is 3000000000 ns, more than a 32-bit int holds.
  if (ms > 0) Port::platform::sleepNanoseconds(static_cast<long long>(ms) * 1000000LL);
}

void UT_DELAY::Secdelay(int s) {
  // Zero or a negative count sleeps not at all.
  for (int i = 0; i < s; ++i) Port::platform::sleepNanoseconds(1000000000LL);
}

void UT_DELAY::Microdelay(int us) {
  if (us > 0) Port::platform::sleepNanoseconds(static_cast<long long>(us) * 1000LL);
}
