// CpuTime.h
//
// UT_CPUTIME: the processor time the process has used (user and system),
// recorded at construction, with the total or the time used since then as
// numbers or as text of minutes, seconds and hundredths ("2:05.45"). Its
// static members also give the raw process times and the wall-clock time
// that UT_TIMER measures with.
//
//   UT_CPUTIME start;
//   DoWork();
//   printf("cpu %s\n", start.asciideltatime());   // "0:01.27"
#pragma once

#include "vexmar/foundation/Export.h"

#include "vexmar/foundation/StringBase.h"

// UT_CPUTIME
//
// Holds the user and system time taken at construction. Copy and assignment
// copy everything. A time source that fails (the system call and the clock()
// fallback, or the wall clock) issues the fatal message "time failure\n" with
// exit code 99, which ends the process. Any thread may use the static
// members; an object is used by one thread at a time.
class PORT_API UT_CPUTIME {
 public:
  // TimeVal
  //
  // Seconds and microseconds; normalised means microseconds in 0 to 999,999.
  struct PORT_API TimeVal {
    long long tv_sec;
    long long tv_usec;
  };

  // Characters a buffer of asciitime_r() or asciideltatime_r() needs at most.
  static constexpr int kTextSize = 64;

  UT_CPUTIME();
  explicit UT_CPUTIME(bool flag);

  // getcurtime()
  //
  // The process's user and system time now. When the system cannot tell,
  // the run time's clock() gives the user time and the system time is 0;
  // when that fails too, both are 0 and the fatal message ends the process.
  // The flag is not used.
  static void getcurtime(TimeVal& user, TimeVal& system, bool flag);

  // GetCurrTime()
  //
  // The wall-clock time now, seconds since 1970 and microseconds, into
  // `*now`; 0 on success. A clock that fails issues the fatal message.
  // 1 for null `now`.
  static int GetCurrTime(TimeVal* now);

  // normalize()
  //
  // Moves whole millions of microseconds into the seconds, in either
  // direction, until the microseconds lie in 0 to 999,999. Seconds that would
  // leave the range of long long stay at its end.
  static void normalize(TimeVal& value);

  // The times recorded at construction.
  const TimeVal* getusertime() const { return &user_; }
  const TimeVal* getsystime() const { return &system_; }

  // User plus system time as recorded, normalised, into `*out`; returns it.
  TimeVal* gettotaltime(TimeVal* out) const;
  // User plus system time now less the recorded one, normalised.
  TimeVal* getdeltatime(TimeVal* out) const;

  // asciitime(), asciideltatime()
  //
  // The total and the delta time as "<minutes>:<ss>.<hh>" (nothing rounded;
  // a negative time gets a leading '-'). The _r forms write into `buf`
  // (kTextSize characters suffice; null returns null); the forms without an
  // argument return the calling thread's buffer, valid until that thread
  // calls the same function again; the string forms assign to `*out`.
  char* asciitime_r(char* buf) const;
  char* asciideltatime_r(char* buf) const;
  const char* asciitime() const;
  const char* asciideltatime() const;
  void asciitime(Port::StringBase<char>* out) const;
  void asciideltatime(Port::StringBase<char>* out) const;

 private:
  TimeVal user_;
  TimeVal system_;
  bool flag_;
};
