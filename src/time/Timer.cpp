// Timer.cpp: UT_TIMER, processor and wall-clock time since a reset, and
// durations written as text.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vexmar/time/CpuTime.h"
#include "vexmar/time/Time.h"

namespace {

double Seconds(const UT_CPUTIME::TimeVal& value) {
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1000000.0;
}

double ProcessorNow() {
  UT_CPUTIME::TimeVal user{};
  UT_CPUTIME::TimeVal system{};
  UT_CPUTIME::getcurtime(user, system, false);
  return Seconds(user) + Seconds(system);
}

double WallClockNow() {
  UT_CPUTIME::TimeVal now{};
  UT_CPUTIME::GetCurrTime(&now);
  return Seconds(now);
}

struct Unit {
  double seconds;
  const char* format[2];  // by AsciiType
};

// The order from days down to seconds matters: asciitime takes each unit out of what the larger
// ones left, and it uses entry 3, the seconds, for its zero text. In the clock column the units
// after days are padded to two digits.
constexpr Unit kTimeUnits[] = {
    {86400.0, {"%ld days ", "%ld:"}},
    {3600.0, {"%ld hrs ", "%02ld:"}},
    {60.0, {"%ld mins ", "%02ld:"}},
    {1.0, {"%ld secs ", "%02ld"}},
};

// 2^63 as a double: every double below it converts to a long.
constexpr double kLongLimit = 9223372036854775808.0;

}  // namespace

UT_TIMER::UT_TIMER() : cpuStart_(0.0), realStart_(0.0), text_{} { reset(); }

// The copy measures from the same reset as the original. Its text starts empty because asciitime
// hands out a pointer into the object's own buffer.
UT_TIMER::UT_TIMER(const UT_TIMER& other) : cpuStart_(other.cpuStart_), realStart_(other.realStart_), text_{} {}

UT_TIMER& UT_TIMER::operator=(const UT_TIMER& other) {
  cpuStart_ = other.cpuStart_;
  realStart_ = other.realStart_;
  return *this;
}

void UT_TIMER::reset() {
  reset_cpu();
  reset_real();
}

void UT_TIMER::reset_cpu() { cpuStart_ = ProcessorNow(); }

double UT_TIMER::get_delta_cpu() { return ProcessorNow() - cpuStart_; }

void UT_TIMER::reset_real() { realStart_ = WallClockNow(); }

double UT_TIMER::get_delta_real() { return WallClockNow() - realStart_; }

// The result points into this object and is overwritten by its next call. 3661 seconds gives
// "01:01:01" as a clock and "1 hrs 1 mins 1 secs " in words.
const char* UT_TIMER::asciitime(double seconds, AsciiType type) {
  const int style = type == kClock ? 1 : 0;
  text_[0] = '\0';
  // Written as a negation so that NaN also gets the zero text; a plain comparison would let it
  // through to the clamp below.
  if (!(seconds > 1.0)) {
    std::snprintf(text_, kTextSize, kTimeUnits[3].format[style], 0L);
    return text_;
  }
  std::size_t used = 0;
  bool printed = false;
  double left = seconds;
  for (const Unit& unit : kTimeUnits) {
    const double count = std::trunc(left / unit.seconds);
    // A count beyond a long (infinity, 1e300) is clamped; the unit then takes
    // the whole remainder.
    const bool clamped = !(count < kLongLimit);
    const long value = clamped ? LONG_MAX : static_cast<long>(count > 0.0 ? count : 0.0);
    // Words leave out each zero unit, a clock only the leading ones: 3600 gives "1 hrs " but
    // "01:00:00".
    if (value == 0 && (style == 0 || !printed)) continue;
    const int n = std::snprintf(text_ + used, kTextSize - used, unit.format[style], value);
    if (n > 0) used += static_cast<std::size_t>(n);
    printed = true;
    left = clamped ? 0.0 : left - static_cast<double>(value) * unit.seconds;
  }
  return text_;
}
