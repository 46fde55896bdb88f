// UT_TIME against the C library under a fixed zone: every family in its
// plain, _r and string forms, per-thread results, StrFTime's growth and the
// times the library cannot convert.
#include "vexmar/time/Time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "support/ScopedTimeZone.h"
#include "time/TimeImp.h"

namespace {

using Tm = UT_TIME::Tm;

Tm FromC(const std::tm& c) {
  return Tm{c.tm_sec, c.tm_min, c.tm_hour, c.tm_mday, c.tm_mon, c.tm_year, c.tm_wday, c.tm_yday, c.tm_isdst};
}

std::string Fields(const Tm& t) {
  char text[160];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d wday %d yday %d dst %d", t.tm_year, t.tm_mon, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday, t.tm_isdst);
  return text;
}

std::string Text(const Port::StringBase<char>& s) { return s.GetBuffer(); }

class TimeTest : public ::testing::Test {
 protected:
  test_support::ScopedTimeZone zone_{test_support::kPacificZone};
};

// Winter and summer, before 1970, the last second of 9999.
const long long kTimes[] = {0, 1, 1000000000, 1339201800, 1356998399, -1000000000, 253402300799LL};

TEST_F(TimeTest, BrokenDownTimesMatchTheCLibrary) {
  for (const long long t : kTimes) {
    const time_t c = static_cast<time_t>(t);
    std::tm local{};
    std::tm universal{};
    ASSERT_NE(localtime_r(&c, &local), nullptr);
    ASSERT_NE(gmtime_r(&c, &universal), nullptr);

    Tm mine{};
    ASSERT_EQ(UT_TIME::LocalTime_r(&t, &mine), &mine) << t;
    EXPECT_EQ(Fields(mine), Fields(FromC(local))) << t;
    ASSERT_NE(UT_TIME::LocalTime(&t), nullptr) << t;
    EXPECT_EQ(Fields(*UT_TIME::LocalTime(&t)), Fields(FromC(local))) << t;

    ASSERT_EQ(UT_TIME::GMTime_r(&t, &mine), &mine) << t;
    EXPECT_EQ(Fields(mine), Fields(FromC(universal))) << t;
    ASSERT_NE(UT_TIME::GMTime(&t), nullptr) << t;
    EXPECT_EQ(Fields(*UT_TIME::GMTime(&t)), Fields(FromC(universal))) << t;
  }
}

TEST_F(TimeTest, TextsMatchTheCLibraryInEveryForm) {
  for (const long long t : kTimes) {
    const time_t c = static_cast<time_t>(t);
    char expected[64];
    ASSERT_NE(ctime_r(&c, expected), nullptr);
    char buf[UT_TIME::kTextSize];
    EXPECT_STREQ(UT_TIME::CTime_r(&t, buf), expected) << t;
    EXPECT_STREQ(UT_TIME::CTime(&t), expected) << t;
    Port::StringBase<char> s;
    UT_TIME::CTime(&t, &s);
    EXPECT_EQ(Text(s), expected) << t;

    std::tm local{};
    localtime_r(&c, &local);
    const Tm fields = FromC(local);
    ASSERT_NE(asctime_r(&local, expected), nullptr);
    EXPECT_STREQ(UT_TIME::AscTime_r(&fields, buf), expected) << t;
    EXPECT_STREQ(UT_TIME::AscTime(&fields), expected) << t;
    UT_TIME::AscTime(&fields, &s);
    EXPECT_EQ(Text(s), expected) << t;
  }
  const long long epoch = 0;
  EXPECT_STREQ(UT_TIME::CTime(&epoch), "Wed Dec 31 16:00:00 1969\n");
}

TEST_F(TimeTest, MkTimeNormalisesAsTheCLibraryDoes) {
  const struct {
    int year, mon, mday, hour, min, sec, isdst;
  } cases[] = {
      {112, 5, 8, 17, 30, 0, -1},  // summer
      {112, 0, 8, 17, 30, 0, -1},  // winter
      {112, 0, 32, 25, 61, 70, -1},  // every field past its range
      {99, 11, 31, 23, 59, 59, 0},
      {70, 0, 1, 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    std::tm cfields{};
    cfields.tm_year = c.year;
    cfields.tm_mon = c.mon;
    cfields.tm_mday = c.mday;
    cfields.tm_hour = c.hour;
    cfields.tm_min = c.min;
    cfields.tm_sec = c.sec;
    cfields.tm_isdst = c.isdst;
    Tm mine = FromC(cfields);
    const long long expected = static_cast<long long>(mktime(&cfields));
    EXPECT_EQ(UT_TIME::MkTime(&mine), expected) << Fields(mine);
    EXPECT_EQ(Fields(mine), Fields(FromC(cfields)));
  }
  EXPECT_EQ(UT_TIME::MkTime(nullptr), -1);
}

TEST_F(TimeTest, TimeClockAndDiffTime) {
  long long stored = 0;
  const long long before = static_cast<long long>(time(nullptr));
  const long long now = UT_TIME::Time(&stored);
  EXPECT_EQ(stored, now);
  EXPECT_GE(now, before);
  EXPECT_LE(now, static_cast<long long>(time(nullptr)));
  EXPECT_GE(UT_TIME::Time(nullptr), now);
  EXPECT_GE(UT_TIME::Clock(), 0);
  EXPECT_DOUBLE_EQ(UT_TIME::DiffTime(10, 4), 6.0);
  EXPECT_DOUBLE_EQ(UT_TIME::DiffTime(4, 10), -6.0);
  EXPECT_DOUBLE_EQ(UT_TIME::DiffTime(1LL << 40, 0), 1099511627776.0);
}

TEST_F(TimeTest, EachThreadHasItsOwnResults) {
  const long long t = 1000000000;
  char* mine = UT_TIME::CTime(&t);
  Tm* myLocal = UT_TIME::LocalTime(&t);
  Tm* myUniversal = UT_TIME::GMTime(&t);
  char* myAsc = UT_TIME::AscTime(myLocal);
  char* theirs = nullptr;
  Tm* theirLocal = nullptr;
  Tm* theirUniversal = nullptr;
  char* theirAsc = nullptr;
  std::thread other([&] {
    const long long later = 1339201800;
    theirs = UT_TIME::CTime(&later);
    theirLocal = UT_TIME::LocalTime(&later);
    theirUniversal = UT_TIME::GMTime(&later);
    theirAsc = UT_TIME::AscTime(theirLocal);
  });
  other.join();
  EXPECT_NE(mine, theirs);
  EXPECT_NE(myLocal, theirLocal);
  EXPECT_NE(myUniversal, theirUniversal);
  EXPECT_NE(myAsc, theirAsc);
  // The other thread did not touch this thread's results; a second call on
  // this thread reuses its buffer.
  EXPECT_STREQ(mine, "Sat Sep  8 18:46:40 2001\n");
  EXPECT_EQ(myLocal->tm_hour, 18);
  EXPECT_EQ(UT_TIME::CTime(&t), mine);
}

TEST_F(TimeTest, StrFTimeIntoAStringGrowsOnlyForLongTexts) {
  const long long t = 1339201800;
  Tm fields{};
  ASSERT_NE(UT_TIME::LocalTime_r(&t, &fields), nullptr);
  std::string fiveHundred;
  for (int i = 0; i < 125; ++i) fiveHundred += "%Y";
  const std::string longFormat(5000, 'x');
  const struct {
    const char* format;
    std::string expected;
  } cases[] = {
      {"", ""},  // yields nothing: an empty string at once
      {"%Y-%m-%d %H:%M:%S %z", "2012-06-08 17:30:00 -0700"},
      {"%A %B", "Friday June"},
      {fiveHundred.c_str(), [] {
         std::string s;
         for (int i = 0; i < 125; ++i) s += "2012";
         return s;
       }()},
      {longFormat.c_str(), longFormat},  // past 1,024 characters
  };
  for (const auto& c : cases) {
    Port::StringBase<char> out("stale");
    EXPECT_EQ(UT_TIME::StrFTime(&out, c.format, &fields), c.expected.size()) << c.format;
    EXPECT_EQ(Text(out), c.expected) << c.format;
  }
  Port::StringBase<char> out("stale");
  EXPECT_EQ(UT_TIME::StrFTime(&out, nullptr, &fields), 0u);
  EXPECT_EQ(Text(out), "");
  EXPECT_EQ(UT_TIME::StrFTime(nullptr, "%Y", &fields), 0u);
}

TEST_F(TimeTest, StrFTimeIntoABufferIsTheCLibrarys) {
  const long long t = 1339201800;
  Tm fields{};
  ASSERT_NE(UT_TIME::LocalTime_r(&t, &fields), nullptr);
  char buf[16];
  EXPECT_EQ(UT_TIME::StrFTime(buf, sizeof buf, "%Y-%m-%d", &fields), 10u);
  EXPECT_STREQ(buf, "2012-06-08");
  EXPECT_EQ(UT_TIME::StrFTime(buf, 10, "%Y-%m-%d", &fields), 0u);  // no room for the NUL
  EXPECT_EQ(UT_TIME::StrFTime(buf, sizeof buf, "", &fields), 0u);
  EXPECT_EQ(UT_TIME::StrFTime(nullptr, 16, "%Y", &fields), 0u);
  EXPECT_EQ(UT_TIME::StrFTime(buf, sizeof buf, "%Y", nullptr), 0u);
}

TEST_F(TimeTest, UnconvertibleTimesGiveNullOrEmpty) {
  const struct {
    long long t;
    bool brokenDown;  // whether the fields exist (only the text is too long)
  } cases[] = {
      {1LL << 60, false},           // a year beyond int
      {-(1LL << 60), false},
      {253402387200LL, true},       // a day into the year 10000
      {32503680000000LL, true},     // the year 1,001,970
  };
  for (const auto& c : cases) {
    char buf[UT_TIME::kTextSize + 8];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(UT_TIME::CTime_r(&c.t, buf), nullptr) << c.t;
    EXPECT_EQ(buf[0], '\0') << c.t;
    EXPECT_EQ(buf[UT_TIME::kTextSize], 'z') << c.t;  // no 27th character
    EXPECT_EQ(UT_TIME::CTime(&c.t), nullptr) << c.t;
    Port::StringBase<char> s("stale");
    UT_TIME::CTime(&c.t, &s);
    EXPECT_EQ(Text(s), "") << c.t;
    Tm fields{};
    EXPECT_EQ(UT_TIME::LocalTime_r(&c.t, &fields) != nullptr, c.brokenDown) << c.t;
    EXPECT_EQ(UT_TIME::GMTime(&c.t) != nullptr, c.brokenDown) << c.t;
    if (c.brokenDown) {
      EXPECT_EQ(UT_TIME::AscTime_r(&fields, buf), nullptr) << c.t;
      EXPECT_EQ(UT_TIME::AscTime(&fields), nullptr) << c.t;
      UT_TIME::AscTime(&fields, &s);
      EXPECT_EQ(Text(s), "") << c.t;
    }
  }
  // Fields wider than their place in the text.
  Tm wide{0, 0, 0, 1000, 0, 100, 0, 0, 0};
  char buf[UT_TIME::kTextSize];
  EXPECT_EQ(UT_TIME::AscTime_r(&wide, buf), nullptr);
  wide = Tm{0, 0, 100, 1, 0, 100, 0, 0, 0};
  EXPECT_EQ(UT_TIME::AscTime_r(&wide, buf), nullptr);
}

TEST_F(TimeTest, NullArgumentsGiveNull) {
  const long long t = 0;
  Tm fields{};
  EXPECT_EQ(UT_TIME::CTime_r(&t, nullptr), nullptr);
  EXPECT_EQ(UT_TIME::CTime(nullptr), nullptr);
  EXPECT_EQ(UT_TIME::AscTime_r(&fields, nullptr), nullptr);
  EXPECT_EQ(UT_TIME::AscTime(nullptr), nullptr);
  EXPECT_EQ(UT_TIME::GMTime_r(&t, nullptr), nullptr);
  EXPECT_EQ(UT_TIME::GMTime_r(nullptr, &fields), nullptr);
  EXPECT_EQ(UT_TIME::LocalTime_r(&t, nullptr), nullptr);
  EXPECT_EQ(UT_TIME::LocalTime(nullptr), nullptr);
}

// The time lock is not recursive: a thread that already holds it cannot take
// it again, and every locked form reports that with Port_ThrException.
TEST_F(TimeTest, AFailedTimeLockThrows) {
  Port_ThrMutex& lock = Port::detail::TimeLock();
  ASSERT_EQ(lock.lock(), 0);
  const long long t = 0;
  Tm fields{};
  char buf[UT_TIME::kTextSize];
  Port::StringBase<char> s;
  const auto expectLockFailure = [](auto call, const char* what) {
    try {
      call();
      ADD_FAILURE() << what << " did not throw";
    } catch (const Port_ThrException& e) {
      EXPECT_EQ(e.getException(), Port_ThrException::LOCK_FAILED) << what;
    }
  };
  expectLockFailure([&] { UT_TIME::CTime(&t); }, "CTime");
  expectLockFailure([&] { UT_TIME::CTime_r(&t, buf); }, "CTime_r");
  expectLockFailure([&] { UT_TIME::CTime(&t, &s); }, "CTime string");
  expectLockFailure([&] { UT_TIME::AscTime(&fields); }, "AscTime");
  expectLockFailure([&] { UT_TIME::AscTime_r(&fields, buf); }, "AscTime_r");
  expectLockFailure([&] { UT_TIME::AscTime(&fields, &s); }, "AscTime string");
  expectLockFailure([&] { UT_TIME::GMTime(&t); }, "GMTime");
  expectLockFailure([&] { UT_TIME::GMTime_r(&t, &fields); }, "GMTime_r");
  expectLockFailure([&] { UT_TIME::LocalTime(&t); }, "LocalTime");
  expectLockFailure([&] { UT_TIME::LocalTime_r(&t, &fields); }, "LocalTime_r");
  ASSERT_EQ(lock.unlock(), 0);
  EXPECT_NE(UT_TIME::CTime(&t), nullptr);  // usable again
}

}  // namespace
