// UT_CPUTIME: normalising, the "m:ss.hh" text, the process and wall-clock
// sources with their fallback, and the fatal end when every source fails.
#include "vexmar/time/CpuTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "platform/ProcessTimes.h"
#include "time/CpuTimeText.h"
#include "vexmar/time/Time.h"

namespace {

using TimeVal = UT_CPUTIME::TimeVal;
namespace source = Port::platform::TimeSource;

// Makes the named sources fail for the lifetime of the object.
class FailingSources {
 public:
  // The mask combines TimeSource flags and stays in force for later calls, not only for those made
  // through this object.
  explicit FailingSources(unsigned mask) { Port::platform::setFailingTimeSourcesForTesting(mask); }
  // Clears all failures instead of restoring an earlier mask, so these objects should not be
  // nested.
  ~FailingSources() { Port::platform::setFailingTimeSourcesForTesting(0); }
  // A copy's destructor would switch the failures off while the first object still needs them.
  FailingSources(const FailingSources&) = delete;
  FailingSources& operator=(const FailingSources&) = delete;
};

// One text for both fields, so that a single comparison covers them and a failure prints readable
// values.
std::string Show(const TimeVal& v) { return std::to_string(v.tv_sec) + "s " + std::to_string(v.tv_usec) + "us"; }

// Afterwards the microseconds lie in 0 to 999999 and only the seconds carry a sign. From {-2,
// -2500000} three seconds are borrowed: -2 - 3 = -5 and -2500000 + 3000000 = 500000. At either end
// of the range the seconds stay put instead of overflowing.
TEST(CpuTimeNormalize, MovesWholeMillionsEitherWay) {
  const struct {
    TimeVal in;
    TimeVal out;
  } cases[] = {
      {{2, -1}, {1, 999999}},
      {{0, 1500000}, {1, 500000}},
      {{0, -1}, {-1, 999999}},
      {{5, -3000000}, {2, 0}},
      {{3, 999999}, {3, 999999}},
      {{0, 1000000}, {1, 0}},
      {{-2, -2500000}, {-5, 500000}},
      {{LLONG_MAX, 2000000}, {LLONG_MAX, 0}},  // stays at the end of the range
      {{LLONG_MIN, -2000000}, {LLONG_MIN, 0}},
  };
  for (const auto& c : cases) {
    TimeVal v = c.in;
    UT_CPUTIME::normalize(v);
    EXPECT_EQ(Show(v), Show(c.out)) << "from " << Show(c.in);
  }
}

// Minutes are never split into hours, so 3725 s gives 62:05, and digits past the hundredths are
// cut: 456700 us shows as .45 and 999999 us as .99, without carrying into the seconds.
TEST(CpuTimeText, MinutesSecondsAndHundredthsWithoutRounding) {
  const struct {
    TimeVal value;
    const char* text;
  } cases[] = {
      {{125, 456700}, "2:05.45"},
      {{3725, 0}, "62:05.00"},
      {{0, 0}, "0:00.00"},
      {{59, 999999}, "0:59.99"},
      {{60, 90000}, "1:00.09"},
      {{-61, 500000}, "-1:01.50"},
      {{LLONG_MAX, 999999}, "153722867280912930:07.99"},
  };
  for (const auto& c : cases) {
    // The longest text here takes 24 characters plus the terminator, so kTextSize must not be
    // fitted to everyday times.
    char buf[UT_CPUTIME::kTextSize];
    EXPECT_STREQ(Port::detail::CpuTimeText(c.value, buf), c.text) << Show(c.value);
  }
  EXPECT_EQ(Port::detail::CpuTimeText(TimeVal{1, 0}, nullptr), nullptr);
}

TEST(CpuTime, RecordsTheProcessTimesAtConstruction) {
  // Must come before getcurtime below, because the test relies on the recorded time being no later
  // than the one read there.
  const UT_CPUTIME recorded;
  TimeVal user{};
  TimeVal system{};
  UT_CPUTIME::getcurtime(user, system, true);
  const TimeVal* u = recorded.getusertime();
  EXPECT_LE(u->tv_sec * 1000000 + u->tv_usec, user.tv_sec * 1000000 + user.tv_usec);
  EXPECT_GE(u->tv_usec, 0);
  EXPECT_LT(u->tv_usec, 1000000);
  EXPECT_GE(recorded.getsystime()->tv_usec, 0);

  TimeVal total{};
  EXPECT_EQ(recorded.gettotaltime(&total), &total);
  const TimeVal* s = recorded.getsystime();
  // Two fractions can add up to more than a second: 600000 + 700000 is 1300000, which normalize
  // turns into 1 s and 300000 us.
  TimeVal sum{u->tv_sec + s->tv_sec, u->tv_usec + s->tv_usec};
  UT_CPUTIME::normalize(sum);
  EXPECT_EQ(Show(total), Show(sum));
  EXPECT_EQ(recorded.gettotaltime(nullptr), nullptr);

  char text[UT_CPUTIME::kTextSize];
  char expected[UT_CPUTIME::kTextSize];
  EXPECT_STREQ(recorded.asciitime_r(text), Port::detail::CpuTimeText(total, expected));
  EXPECT_STREQ(recorded.asciitime(), expected);
  Port::StringBase<char> out;
  recorded.asciitime(&out);
  EXPECT_STREQ(out.GetBuffer(), expected);
  EXPECT_EQ(recorded.asciitime_r(nullptr), nullptr);
  EXPECT_EQ(recorded.asciideltatime_r(nullptr), nullptr);

  // A copy keeps the recorded times and does not take new ones.
  const UT_CPUTIME copy(recorded);
  EXPECT_EQ(Show(*copy.getusertime()), Show(*recorded.getusertime()));
}

TEST(CpuTime, DeltaStartsNearZeroAndGrowsWithWork) {
  const UT_CPUTIME start;
  const std::regex nearZero("0:00\\.[0-9][0-9]");
  EXPECT_TRUE(std::regex_match(start.asciideltatime(), nearZero)) << start.asciideltatime();
  Port::StringBase<char> text;
  start.asciideltatime(&text);
  EXPECT_TRUE(std::regex_match(text.GetBuffer(), nearZero)) << text.GetBuffer();

  // Volatile keeps the compiler from dropping the loop, whose result is otherwise unused.
  volatile unsigned long long sink = 0;
  TimeVal delta{};
  // getdeltatime fills delta and returns it before the right side of && reads tv_usec, so both
  // tests see the same reading. The loop has to compute, since sleeping uses next to no processor
  // time.
  while (start.getdeltatime(&delta)->tv_sec == 0 && delta.tv_usec < 20000)
    for (int i = 0; i < 100000; ++i) sink = sink + static_cast<unsigned long long>(i);
  EXPECT_GE(delta.tv_sec * 1000000 + delta.tv_usec, 20000);
  EXPECT_LT(delta.tv_usec, 1000000);
}

TEST(CpuTime, EachThreadHasItsOwnTextBuffers) {
  const UT_CPUTIME start;
  const char* mine = start.asciitime();
  const char* theirs = nullptr;
  // The thread has ended after join, so the pointer is only compared and its text never read.
  std::thread([&] { theirs = start.asciitime(); }).join();
  EXPECT_NE(mine, theirs);
  // The two kinds of text also have separate buffers, so both can be used in one expression.
  EXPECT_NE(start.asciitime(), start.asciideltatime());
}

TEST(CpuTime, WallClockIsTheCalendarTime) {
  TimeVal now{};
  // Taken before the call, with a second reading after it, so the result is bracketed even if the
  // second changes meanwhile.
  const long long before = static_cast<long long>(time(nullptr));
  EXPECT_EQ(UT_CPUTIME::GetCurrTime(&now), 0);
  EXPECT_GE(now.tv_sec, before);
  EXPECT_LE(now.tv_sec, static_cast<long long>(time(nullptr)));
  EXPECT_GE(now.tv_usec, 0);
  EXPECT_LT(now.tv_usec, 1000000);
  EXPECT_EQ(UT_CPUTIME::GetCurrTime(nullptr), 1);
}

// Without process times the processor clock stands in: all of it user
// time, in CLOCKS_PER_SEC units turned into seconds and microseconds.
TEST(CpuTime, ClockStandsInForTheProcessTimes) {
  const FailingSources failing(source::kProcessTimes);
  const long long before = static_cast<long long>(clock());
  // Starting from -1 shows that the fallback writes both results, including the zero system time.
  TimeVal user{-1, -1};
  TimeVal system{-1, -1};
  UT_CPUTIME::getcurtime(user, system, false);
  const long long after = static_cast<long long>(clock());
  const long long micros = user.tv_sec * 1000000 + user.tv_usec;
  // Clock ticks per microsecond, which is 1 where CLOCKS_PER_SEC is 1000000, as POSIX requires.
  const long long perMicro = CLOCKS_PER_SEC / 1000000;
  EXPECT_GE(micros, before / perMicro);
  EXPECT_LE(micros, after / perMicro);
  EXPECT_LT(user.tv_usec, 1000000);
  EXPECT_EQ(Show(system), Show(TimeVal{0, 0}));
}

// Both processor sources must fail, since either alone would still give a time. EXPECT_EXIT runs
// its block in a child process, so the mask set there needs no resetting here.
TEST(CpuTimeDeathTest, EveryProcessorSourceFailingEndsWith99) {
  EXPECT_EXIT(
      {
        Port::platform::setFailingTimeSourcesForTesting(source::kProcessTimes | source::kProcessorClock);
        TimeVal user{};
        TimeVal system{};
        UT_CPUTIME::getcurtime(user, system, false);
      },
      testing::ExitedWithCode(99), "time failure");
  EXPECT_EXIT(
      {
        Port::platform::setFailingTimeSourcesForTesting(source::kProcessTimes | source::kProcessorClock);
        UT_TIMER timer;
      },
      testing::ExitedWithCode(99), "time failure");
}

TEST(CpuTimeDeathTest, AFailingWallClockEndsWith99) {
  EXPECT_EXIT(
      {
        Port::platform::setFailingTimeSourcesForTesting(source::kWallClock);
        TimeVal now{};
        UT_CPUTIME::GetCurrTime(&now);
      },
      testing::ExitedWithCode(99), "time failure");
}

}  // namespace
