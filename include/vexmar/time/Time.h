// Time.h
//
// Calendar time, timers and delays. UT_TIME wraps the C run time's calendar
// functions with 64-bit times and gives every function that the run time
// backs with a static buffer a per-thread result and a form that fills the
// caller's buffer; UT_TIMER measures processor and wall-clock time since a
// reset and writes a duration as text; UT_DELAY sleeps.
//
//   long long now = UT_TIME::Time(nullptr);
//   UT_TIMER timer;                                  // reset at construction
//   printf("%s took %s\n", UT_TIME::CTime(&now), timer.asciitime(timer.get_delta_real(), UT_TIMER::AsciiType(1)));
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>

#include "vexmar/foundation/StringBase.h"

// UT_TIME
//
// Static calendar-time operations over 64-bit seconds since 1970. The forms
// without a buffer return a per-thread record (valid on the calling thread
// until it calls the same function again); the _r forms fill the caller's
// buffer; the string forms assign to the caller's string. Every ctime,
// asctime, gmtime and localtime form runs under one process-wide time lock
// and throws Port_ThrException (LOCK_FAILED) when the lock cannot be taken.
// A time the run time cannot convert (a year beyond int, or beyond 9999 for
// the 26-character texts) gives null, or the empty string in the string
// forms. Any thread may call every operation.
class PORT_API UT_TIME {
 public:
  UT_TIME() = delete;

  // Tm
  //
  // The broken-down time of the C library, field for field in its order.
  struct PORT_API Tm {
    int tm_sec;    // seconds after the minute, 0-60
    int tm_min;    // minutes after the hour, 0-59
    int tm_hour;   // hours since midnight, 0-23
    int tm_mday;   // day of the month, 1-31
    int tm_mon;    // months since January, 0-11
    int tm_year;   // years since 1900
    int tm_wday;   // days since Sunday, 0-6
    int tm_yday;   // days since January 1, 0-365
    int tm_isdst;  // daylight-saving flag: > 0 in effect, 0 not, < 0 unknown
  };

  // Characters a CTime_r or AscTime_r buffer needs: 24, a line feed, a NUL.
  static constexpr std::size_t kTextSize = 26;

  // Clock()
  //
  // The run time's clock(): processor time in CLOCKS_PER_SEC units, -1 when
  // the system cannot tell.
  static long Clock();

  // Time()
  //
  // The current calendar time, also stored through `t` when it is set; -1
  // when the system cannot tell.
  static long long Time(long long* t);

  // MkTime()
  //
  // The calendar time of the local-time fields `*tm`, which are normalised
  // in place (mktime); -1 for null or fields that cannot be represented.
  static long long MkTime(Tm* tm);

  // DiffTime()
  //
  // a - b in seconds.
  static double DiffTime(long long a, long long b);

  // StrFTime()
  //
  // The run time's strftime into `buf` of `size` bytes: the characters
  // written without the NUL, 0 when the text does not fit (or for null
  // arguments).
  static std::size_t StrFTime(char* buf, std::size_t size, const char* fmt, const Tm* tm);
  // The same text assigned to `*out`, in a buffer grown until the text
  // fits; returns its length. A format that yields nothing gives the empty
  // string and 0; so do null arguments.
  static std::size_t StrFTime(Port::StringBase<char>* out, const char* fmt, const Tm* tm);

  // CTime()
  //
  // The ctime text of `*t` ("Thu Jan  1 01:00:00 1970\n", 24 characters, a
  // line feed and a NUL): in the calling thread's buffer, copied into `buf`
  // (kTextSize characters; null `buf` returns null) or assigned to `*out`.
  static char* CTime(const long long* t);
  static char* CTime_r(const long long* t, char* buf);
  static void CTime(const long long* t, Port::StringBase<char>* out);

  // AscTime()
  //
  // The asctime text of `*tm`, in the three forms of CTime.
  static char* AscTime(const Tm* tm);
  static char* AscTime_r(const Tm* tm, char* buf);
  static void AscTime(const Tm* tm, Port::StringBase<char>* out);

  // GMTime()
  //
  // The universal time of `*t` broken down: in the calling thread's record,
  // or copied into `*out` (null returns null).
  static Tm* GMTime(const long long* t);
  static Tm* GMTime_r(const long long* t, Tm* out);

  // LocalTime()
  //
  // The same for local time.
  static Tm* LocalTime(const long long* t);
  static Tm* LocalTime_r(const long long* t, Tm* out);
};

// UT_TIMER
//
// Processor and wall-clock time since the last reset, in seconds. Copying
// copies the two start times, not the text buffer. One thread uses a timer
// at a time.
class PORT_API UT_TIMER {
 public:
  // The two text styles of asciitime(): 0 "1 days 1 hrs 1 mins 1 secs ",
  // 1 "1:01:01:01".
  enum AsciiType { kUnits = 0, kClock = 1 };

  // Resets both times.
  UT_TIMER();
  UT_TIMER(const UT_TIMER& other);
  UT_TIMER& operator=(const UT_TIMER& other);

  void reset();
  // Stores the process's user plus system time now (UT_CPUTIME::getcurtime).
  void reset_cpu();
  // Processor time used since reset_cpu().
  double get_delta_cpu();
  // Stores the wall-clock time now (UT_CPUTIME::GetCurrTime).
  void reset_real();
  // Wall-clock time since reset_real().
  double get_delta_real();

  // asciitime()
  //
  // `seconds` as days, hours, minutes and seconds in the style `type`, in
  // this timer's buffer (valid until its next asciitime()). A value not above
  // 1.0 (NaN included) gives "0 secs " or "00"; counts too large for a long
  // are clamped to the largest long.
  const char* asciitime(double seconds, AsciiType type);

 private:
  // Four units of "%ld days " and their like, with room to spare.
  static constexpr std::size_t kTextSize = 128;

  double cpuStart_;
  double realStart_;
  char text_[kTextSize];
};

// UT_DELAY
//
// Sleeping the calling thread. A signal that arrives during a delay does not
// shorten it.
class PORT_API UT_DELAY {
 public:
  UT_DELAY() = delete;

  // Sleeps `ms` milliseconds; nothing for 0 or less.
  static void Millidelay(int ms);
  // Sleeps `s` seconds, one second at a time; nothing for 0 or less.
  static void Secdelay(int s);
  // Sleeps `us` microseconds; nothing for 0 or less.
  static void Microdelay(int us);
};
