// UT_TIMER and UT_DELAY: duration texts in both styles, processor time that
// grows with work, wall-clock time across delays.
#include "vexmar/time/Time.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(TimerAsciiTime, WritesBothStyles) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double seconds;
    const char* units;  // style 0
    const char* clock;  // style 1
  } cases[] = {
      {90061.5, "1 days 1 hrs 1 mins 1 secs ", "1:01:01:01"},
      {3600, "1 hrs ", "01:00:00"},
      {59.9, "59 secs ", "59"},
      {1.0, "0 secs ", "00"},
      {1.5, "1 secs ", "01"},
      {7200, "2 hrs ", "02:00:00"},
      {61, "1 mins 1 secs ", "01:01"},
      {60.5, "1 mins ", "01:00"},
      {86400, "1 days ", "1:00:00:00"},
      {90000, "1 days 1 hrs ", "1:01:00:00"},
      {0.0, "0 secs ", "00"},
      {-5.0, "0 secs ", "00"},
      {nan, "0 secs ", "00"},  // NaN is not above 1.0
      {1e12, "11574074 days 1 hrs 46 mins 40 secs ", "11574074:01:46:40"},
      // Counts beyond a long are clamped; the largest unit takes them all.
      {inf, "9223372036854775807 days ", "9223372036854775807:00:00:00"},
      {1e300, "9223372036854775807 days ", "9223372036854775807:00:00:00"},
  };
  UT_TIMER timer;
  for (const auto& c : cases) {
    EXPECT_STREQ(timer.asciitime(c.seconds, UT_TIMER::AsciiType(0)), c.units) << c.seconds;
    EXPECT_STREQ(timer.asciitime(c.seconds, UT_TIMER::AsciiType(1)), c.clock) << c.seconds;
  }
}

TEST(TimerAsciiTime, EachTimerHasItsOwnBufferAndCopiesShareNone) {
  UT_TIMER a;
  UT_TIMER b(a);
  const char* first = a.asciitime(61, UT_TIMER::kUnits);
  const char* second = b.asciitime(3600, UT_TIMER::kUnits);
  EXPECT_NE(first, second);
  EXPECT_STREQ(first, "1 mins 1 secs ");
  EXPECT_STREQ(second, "1 hrs ");
}

// Spins until the processor time has grown: no sleep, the work itself is the
// event awaited.
TEST(Timer, ProcessorTimeGrowsWithWork) {
  UT_TIMER timer;
  const double start = timer.get_delta_cpu();
  EXPECT_GE(start, 0.0);
  volatile unsigned long long sink = 0;
  double delta = start;
  while (delta < 0.02) {
    for (int i = 0; i < 100000; ++i) sink = sink + static_cast<unsigned long long>(i);
    delta = timer.get_delta_cpu();
  }
  EXPECT_GE(delta, 0.02);
  EXPECT_GE(timer.get_delta_real(), 0.0);
  timer.reset_cpu();
  EXPECT_LT(timer.get_delta_cpu(), delta);
}

TEST(Timer, CopiesKeepTheStartTimes) {
  UT_TIMER original;
  UT_DELAY::Millidelay(5);
  UT_TIMER copy(original);
  UT_TIMER assigned;
  assigned = original;
  original.reset();
  const double copied = copy.get_delta_real();
  EXPECT_GE(copied, 0.005);
  EXPECT_GE(assigned.get_delta_real(), 0.005);
  EXPECT_LT(original.get_delta_real(), copied);
}

std::atomic<int> gAlarms{0};
void CountAlarm(int) { ++gAlarms; }

// Signals arriving during a delay do not cut it short.
TEST(Delay, SleepsTheWholeTimeThroughSignals) {
  struct sigaction action {};
  struct sigaction saved {};
  action.sa_handler = &CountAlarm;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &saved), 0);
  itimerval every{{0, 2000}, {0, 2000}};
  itimerval off{};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);

  const struct {
    const char* what;
    void (*delay)();
    double seconds;
  } cases[] = {
      {"Millidelay(30)", [] { UT_DELAY::Millidelay(30); }, 0.030},
      {"Microdelay(25000)", [] { UT_DELAY::Microdelay(25000); }, 0.025},
  };
  for (const auto& c : cases) {
    gAlarms = 0;
    UT_TIMER timer;
    c.delay();
    EXPECT_GE(timer.get_delta_real(), c.seconds) << c.what;
    EXPECT_GT(gAlarms.load(), 0) << c.what << ": no signal arrived during the delay";
  }
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &saved, nullptr);
}

TEST(Delay, SecdelaySleepsWholeSeconds) {
  UT_TIMER timer;
  UT_DELAY::Secdelay(1);
  EXPECT_GE(timer.get_delta_real(), 1.0);
}

}  // namespace
