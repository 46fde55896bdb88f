// TimeImp.h
//
// What the calendar-time functions share: the per-thread result record and
// the process-wide time lock.
#pragma once

#include "vexmar/foundation/Thread.h"
#include "vexmar/time/Time.h"

// Port_TimeTsd
//
// The calling thread's results of the forms without a buffer.
struct Port_TimeTsd {
  ~Port_TimeTsd();

  char ctimeText[UT_TIME::kTextSize];
  char asctimeText[UT_TIME::kTextSize];
  UT_TIME::Tm gmtime;
  UT_TIME::Tm localtime;
};

namespace Port::detail {

// The time lock: made on first use, never destroyed, so that the functions
// also work during static destruction.
Port_ThrMutex& TimeLock();

// The calling thread's record, created zero-filled on first use.
Port_TimeTsd& TimeRecord();

}  // namespace Port::detail
