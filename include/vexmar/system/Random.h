// Random.h
//
// Port_Random: the library's own small pseudo-random generators, the same in
// every tool and independent of the C run time's rand. Rand and Srand drive
// one process-wide linear congruential generator; Rand_r runs the same
// generator over a state of the caller; NoRepeatRand mixes the monotonic
// clock into a second generator so that successive calls do not repeat.
//
//   Port_Random::Srand(42);
//   int die = Port_Random::Rand() % 6 + 1;
//   unsigned int salt = Port_Random::NoRepeatRand();
#pragma once

#include "vexmar/foundation/Export.h"

// Port_Random
//
// Static members only. Rand, Srand and NoRepeatRand share one process-wide
// mutex, so any thread may call them; each call is one indivisible step of
// its generator. A failure to take that mutex throws Port_ThrException.
class PORT_API Port_Random {
 public:
  Port_Random() = delete;

  // Rand()
  //
  // Advances the process-wide state (initially 1) as
  // state = state * 1103515245 + 12345 (mod 2^32) and returns the state as a
  // signed 32-bit number divided by 65536 (truncated toward zero), masked
  // to 0 .. 32767.
  static int Rand();

  // Srand()
  //
  // Sets the process-wide state to `seed` (0 stays 0).
  static void Srand(unsigned int seed);

  // Rand_r()
  //
  // The same step over the caller's `*state`, without any lock: a state of 0
  // is first taken as 1; the result is the new state shifted right by 16,
  // masked to 0 .. 32767. Because it shifts an unsigned state where Rand
  // divides a signed one, a state with its top bit set gives a result one
  // below Rand's. The caller keeps each state to one thread at a time.
  // A null `state` returns -1 and changes nothing.
  static int Rand_r(unsigned int* state);

  // NoRepeatRand()
  //
  // Mixes the monotonic nanosecond counter c into the process-wide mixing
  // state (initially 101) as state = (state * 2038074742 + c) mod 2038074743
  // and returns the CRC-32 of the state's decimal text.
  static unsigned int NoRepeatRand();
};
