// CpuTime.cpp: UT_CPUTIME, the processor time of the process and the wall
// clock, with their text of minutes, seconds and hundredths.
#include "vexmar/time/CpuTime.h"

#include <climits>
#include <cstdio>

#include "platform/CalendarTime.h"
#include "platform/ProcessTimes.h"
#include "time/CpuTimeText.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgManData.h"

// Port_DTimeTsd
//
// The calling thread's texts of asciitime() and asciideltatime().
struct Port_DTimeTsd {
  // Separate buffers let a thread hold a total and a delta text at once; a second call of the same
  // kind overwrites the earlier text.
  char total[UT_CPUTIME::kTextSize];
  char delta[UT_CPUTIME::kTextSize];
};

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutdtime";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr int kTimeFailureExit = 99;
constexpr long long kMicrosPerSecond = 1000000;

// The caller passes its own line, so the message points at the failed reading and not at this
// helper. Being noreturn, it relies on issueFatal not coming back.
[[noreturn]] void TimeFailure(int line) {
  Port_MsgManData::createObject(kModule, kSource, line, kRevision).issueFatal(kTimeFailureExit, "time failure\n");
}

Port_DTimeTsd& TextRecord() {
  static Port_ThrThreadData<Port_DTimeTsd*> records;
  return *records.get();
}

long long SaturatedSum(long long a, long long b) {
  long long sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
  // the direction.
  return b > 0 ? LLONG_MAX : LLONG_MIN;
}

long long SaturatedDifference(long long a, long long b) {
  long long difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  // Subtracting a negative b can only overflow upwards: LLONG_MAX minus -1 stays LLONG_MAX.
  return b < 0 ? LLONG_MAX : LLONG_MIN;
}

UT_CPUTIME::TimeVal Sum(const UT_CPUTIME::TimeVal& a, const UT_CPUTIME::TimeVal& b) {
  UT_CPUTIME::TimeVal sum{SaturatedSum(a.tv_sec, b.tv_sec), SaturatedSum(a.tv_usec, b.tv_usec)};
  // Adding 1.7 s and 2.6 s first gives 3 s and 1300000 microseconds, which this turns into 4 s and
  // 300000.
  UT_CPUTIME::normalize(sum);
  return sum;
}

UT_CPUTIME::TimeVal Difference(const UT_CPUTIME::TimeVal& a, const UT_CPUTIME::TimeVal& b) {
  UT_CPUTIME::TimeVal difference{SaturatedDifference(a.tv_sec, b.tv_sec),
                                 SaturatedDifference(a.tv_usec, b.tv_usec)};
  // For 5.2 s minus 3.9 s the fields hold 2 s and -700000 microseconds; normalising borrows a
  // second and gives 1 s and 300000.
  UT_CPUTIME::normalize(difference);
  return difference;
}

}  // namespace

// "%d:%c%c.%c%c" of a normalised time: minutes, the two digits of the
// seconds within the minute, the tenths and hundredths, nothing rounded.
char* Port::detail::CpuTimeText(const UT_CPUTIME::TimeVal& value, char* buf) {
  if (buf == nullptr) return nullptr;
  const bool negative = value.tv_sec < 0;
  // Whole seconds as a magnitude; the most negative value has none in
  // long long, so it is taken as unsigned.
  const unsigned long long seconds =
      negative ? 0ULL - static_cast<unsigned long long>(value.tv_sec) : static_cast<unsigned long long>(value.tv_sec);
  const long long micros = value.tv_usec;
  const unsigned long long inMinute = seconds % 60;
  // For 125 s and 678900 microseconds this prints "2:05.67". The microseconds must lie in 0 to
  // 999999, or the tenths would not be a single digit.
  std::snprintf(buf, UT_CPUTIME::kTextSize, "%s%llu:%c%c.%c%c", negative ? "-" : "", seconds / 60,
                static_cast<char>('0' + inMinute / 10), static_cast<char>('0' + inMinute % 10),
                static_cast<char>('0' + micros / 100000), static_cast<char>('0' + (micros / 10000) % 10));
  return buf;
}

UT_CPUTIME::UT_CPUTIME() : UT_CPUTIME(false) {}

// Takes the sample that getdeltatime later measures from.
UT_CPUTIME::UT_CPUTIME(bool flag) : user_{}, system_{}, flag_(flag) { getcurtime(user_, system_, flag_); }

void UT_CPUTIME::getcurtime(TimeVal& user, TimeVal& system, bool /*flag*/) {
  Port::platform::SecondsMicros userTime;
  Port::platform::SecondsMicros systemTime;
  if (Port::platform::processTimes(&userTime, &systemTime)) {
    user = TimeVal{userTime.seconds, userTime.micros};
    system = TimeVal{systemTime.seconds, systemTime.micros};
    return;
  }
  // Without process times: clock() counts CLOCKS_PER_SEC units of the
  // processor time, all taken as user time.
  const long used = Port::platform::processorClock();
  if (used >= 0) {
    const long perSecond = Port::platform::clocksPerSecond();
    // The remainder is widened before the multiplication so that it cannot overflow a 32-bit long.
    // At 100 units per second, 250 units give 2 s and 50 * 1000000 / 100 = 500000 microseconds.
    user = TimeVal{used / perSecond, static_cast<long long>(used % perSecond) * kMicrosPerSecond / perSecond};
    system = TimeVal{0, 0};
    return;
  }
  user = TimeVal{0, 0};
  system = TimeVal{0, 0};
  TimeFailure(__LINE__);
}

// Returns 1 for a null pointer and 0 on success; a failed clock goes through TimeFailure instead
// of a return code.
int UT_CPUTIME::GetCurrTime(TimeVal* now) {
  if (now == nullptr) return 1;
  Port::platform::SecondsMicros wall;
  // A reading of exactly zero counts as a failure as well.
  if (!Port::platform::wallClockTime(&wall) || (wall.seconds == 0 && wall.micros == 0)) {
    *now = TimeVal{0, 0};
    TimeFailure(__LINE__);
  }
  *now = TimeVal{wall.seconds, wall.micros};
  return 0;
}

void UT_CPUTIME::normalize(TimeVal& value) {
  long long carry = value.tv_usec / kMicrosPerSecond;
  long long micros = value.tv_usec % kMicrosPerSecond;
  // Division truncates towards zero, so a negative input leaves a negative remainder. For -2300000
  // the carry is -2 and the remainder -300000; the correction makes them -3 and 700000, which is
  // the same time with microseconds in range.
  if (micros < 0) {
    micros += kMicrosPerSecond;
    --carry;
  }
  value.tv_sec = SaturatedSum(value.tv_sec, carry);
  value.tv_usec = micros;
}

UT_CPUTIME::TimeVal* UT_CPUTIME::gettotaltime(TimeVal* out) const {
  if (out == nullptr) return nullptr;
  *out = Sum(user_, system_);
  return out;
}

UT_CPUTIME::TimeVal* UT_CPUTIME::getdeltatime(TimeVal* out) const {
  if (out == nullptr) return nullptr;
  TimeVal user{};
  TimeVal system{};
  // Reads a fresh sample into locals and leaves the stored one alone, so repeated calls measure
  // from the same start.
  getcurtime(user, system, flag_);
  *out = Difference(Sum(user, system), Sum(user_, system_));
  return out;
}

char* UT_CPUTIME::asciitime_r(char* buf) const {
  TimeVal total{};
  // gettotaltime returns the address it was given, here never null; a null `buf` is handled by
  // CpuTimeText.
  return Port::detail::CpuTimeText(*gettotaltime(&total), buf);
}

char* UT_CPUTIME::asciideltatime_r(char* buf) const {
  // Checked first so that a call without a buffer does not read the process times, which can end
  // in a fatal error.
  if (buf == nullptr) return nullptr;
  TimeVal delta{};
  return Port::detail::CpuTimeText(*getdeltatime(&delta), buf);
}

const char* UT_CPUTIME::asciitime() const { return asciitime_r(TextRecord().total); }

const char* UT_CPUTIME::asciideltatime() const { return asciideltatime_r(TextRecord().delta); }

void UT_CPUTIME::asciitime(Port::StringBase<char>* out) const {
  if (out == nullptr) return;
  // A local buffer leaves the thread's shared texts untouched.
  char text[kTextSize];
  *out = asciitime_r(text);
}

void UT_CPUTIME::asciideltatime(Port::StringBase<char>* out) const {
  if (out == nullptr) return;
  char text[kTextSize];
  *out = asciideltatime_r(text);
}
