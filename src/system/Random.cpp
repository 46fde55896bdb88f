/*
 * Hands out pseudo-random numbers from two generators that share one lock: a linear congruential
 * one that can be seeded, and one that folds in the clock on each draw. Rand_r takes no lock,
 * because its state belongs to the caller.
 */
#include "vexmar/system/Random.h"

#include <cstdint>
#include <cstdio>

#include "platform/Clock.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Thread.h"

namespace {

constexpr std::uint32_t kMultiplier = 1103515245u;
constexpr std::uint32_t kIncrement = 12345u;
constexpr unsigned long long kMixMultiplier = 2038074742ull;
constexpr unsigned long long kMixModulus = 2038074743ull;

// The generators' state, all under one mutex.
struct RandomState {
  Port_ThrMutex lock;
  std::uint32_t rand = 1;
  unsigned long long mix = 101;
};

// Never destroyed, so that code running during static teardown can still
// draw numbers.
RandomState& State() {
  static RandomState* const state = new RandomState;
  return *state;
}

std::uint32_t Step(std::uint32_t state) { return state * kMultiplier + kIncrement; }

}  // namespace

int Port_Random::Rand() {
  RandomState& s = State();
  Port_ThrGuard<Port_ThrMutex> guard(&s.lock);
  s.rand = Step(s.rand);
  // Signed division rounds toward zero: state 0x80000001 gives -32767, masked to 1, where the
  // shift in Rand_r would give 0.
  return (static_cast<std::int32_t>(s.rand) / 65536) & 0x7FFF;
}

void Port_Random::Srand(unsigned int seed) {
  RandomState& s = State();
  Port_ThrGuard<Port_ThrMutex> guard(&s.lock);
  s.rand = seed;
}

int Port_Random::Rand_r(unsigned int* state) {
  if (state == nullptr) return -1;
  if (*state == 0) *state = 1;
  *state = Step(*state);
  return static_cast<int>((*state >> 16) & 0x7FFF);
}

unsigned int Port_Random::NoRepeatRand() {
  RandomState& s = State();
  Port_ThrGuard<Port_ThrMutex> guard(&s.lock);
  const unsigned long long counter = Port::platform::monotonicNanoseconds();
  // The remainder keeps mix below kMixModulus, so the product stays under 2^62 and leaves room for
  // the counter.
  s.mix = (s.mix * kMixMultiplier + counter) % kMixModulus;
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%llu", s.mix);
  return Port::strcrc32(text, static_cast<std::size_t>(length));
}
