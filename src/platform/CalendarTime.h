// CalendarTime.h
//
// The C run time's calendar-time services in their re-entrant forms: the
// current time, the processor clock, broken-down local and universal time,
// mktime, strftime and the 26-character ctime and asctime texts. Times are
// 64-bit seconds since 1970; broken-down times travel as UT_TIME::Tm, copied
// field by field to and from the system's struct tm.
//
// None of these keeps state of its own; UT_TIME serialises the calls that the
// run time documents as touching shared data (the time zone).
#pragma once

#include <cstddef>

#include "vexmar/time/Time.h"

namespace Port::platform {

// Characters of a ctime or asctime text with its line feed and NUL.
inline constexpr std::size_t kCalendarTextSize = 26;

// The run time's clock(): processor time in units of clocksPerSecond(), or
// -1 when the system cannot tell.
long processorClock() noexcept;
// The units of processorClock() per second (CLOCKS_PER_SEC).
long clocksPerSecond() noexcept;
// The current calendar time, or -1.
long long currentCalendarTime() noexcept;

// Broken-down local or universal time of `t`; false when the system cannot
// convert it (its year does not fit an int).
bool localFields(long long t, UT_TIME::Tm* out) noexcept;
bool universalFields(long long t, UT_TIME::Tm* out) noexcept;

// mktime: the calendar time of the local fields, which it normalises in
// place; -1 when they cannot be represented.
long long makeLocalTime(UT_TIME::Tm* fields) noexcept;

// strftime into `buf` of `size` bytes: the characters written without the
// NUL, 0 when they do not fit (or yield nothing).
std::size_t formatTime(char* buf, std::size_t size, const char* format, const UT_TIME::Tm* fields) noexcept;

// The asctime text of `fields` ("Thu Jan  1 00:00:00 1970\n") into `out`
// (kCalendarTextSize bytes); false, with `out` empty, when the text would
// not fit, as for a year beyond 9999.
bool asciiTimeText(const UT_TIME::Tm* fields, char* out) noexcept;
// The ctime text of `t` (its local time as asctime writes it); false, with
// `out` empty, when `t` cannot be converted or its text would not fit.
bool calendarTimeText(long long t, char* out) noexcept;

}  // namespace Port::platform
