#include "vexmar/system/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The first values of the generator from state 1.
constexpr int kFromOne[] = {16838, 5759, 10113};

TEST(Random, FreshProcessStartsFromStateOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-run in a new process
  EXPECT_EXIT(
      {
        bool same = true;
        for (int want : kFromOne) same = same && Port_Random::Rand() == want;
        std::exit(same ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Random, SrandRepeatsTheSequence) {
  Port_Random::Srand(1);
  for (int want : kFromOne) EXPECT_EQ(Port_Random::Rand(), want);
  Port_Random::Srand(987654321u);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(Port_Random::Rand());
  Port_Random::Srand(987654321u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(Port_Random::Rand(), first[i]) << "draw " << i;
    EXPECT_GE(first[i], 0);
    EXPECT_LE(first[i], 32767);
  }
  // A seed of 0 stays 0: the first step gives 12345, so 12345 / 65536 = 0.
  Port_Random::Srand(0);
  EXPECT_EQ(Port_Random::Rand(), 0);
}

TEST(Random, RandRShiftsWhereRandDivides) {
  unsigned int state = 1;
  const int want[] = {16838, 5758, 10113};  // the second state has its sign bit set
  for (int w : want) EXPECT_EQ(Port_Random::Rand_r(&state), w);

  struct Case { unsigned int state; int result; unsigned int after; };
  const Case cases[] = {
      {1u, 16838, 1103527590u},
      {0u, 16838, 1103527590u},  // 0 is taken as 1
      {1103527590u, 5758, 2524885223u},
  };
  for (const Case& c : cases) {
    unsigned int s = c.state;
    EXPECT_EQ(Port_Random::Rand_r(&s), c.result) << "state " << c.state;
    EXPECT_EQ(s, c.after) << "state " << c.state;
  }
  // Rand on the same state gives one more where the state is negative.
  Port_Random::Srand(1103527590u);
  EXPECT_EQ(Port_Random::Rand(), 5759);
  EXPECT_EQ(Port_Random::Rand_r(nullptr), -1);
}

// Each call is one indivisible step: after the same number of draws from
// the same seed, threads or not, the generator stands at the same state.
TEST(Random, ConcurrentRandLosesNoStep) {
  constexpr int kThreads = 8;
  constexpr int kDraws = 5000;
  Port_Random::Srand(7);
  for (int i = 0; i < kThreads * kDraws; ++i) Port_Random::Rand();
  const int expected = Port_Random::Rand();

  Port_Random::Srand(7);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kDraws; ++i) Port_Random::Rand();
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(Port_Random::Rand(), expected);
}

TEST(Random, NoRepeatRandDoesNotRepeat) {
  unsigned int previous = Port_Random::NoRepeatRand();
  for (int i = 0; i < 1000; ++i) {
    const unsigned int next = Port_Random::NoRepeatRand();
    EXPECT_NE(next, previous) << "call " << i;
    previous = next;
  }
}

}  // namespace
