#include "platform/CalendarTime.h"

#include <time.h>

#include <cstring>

#include "platform/ProcessTimes.h"

namespace Port::platform {

namespace {

void ToSystem(const UT_TIME::Tm& in, struct tm* out) {
  std::memset(out, 0, sizeof *out);
  out->tm_sec = in.tm_sec;
  out->tm_min = in.tm_min;
  out->tm_hour = in.tm_hour;
  out->tm_mday = in.tm_mday;
  out->tm_mon = in.tm_mon;
  out->tm_year = in.tm_year;
  out->tm_wday = in.tm_wday;
  out->tm_yday = in.tm_yday;
  out->tm_isdst = in.tm_isdst;
}

// The C library has just written the fields one int at a time. Read back one
// int at a time (volatile keeps the compiler from merging the reads), each
// load takes its value straight from its store; a wider load spanning several
// such stores waits until they reach the cache, which costs more than the
// whole copy.
void FromSystem(const struct tm& written, UT_TIME::Tm* out) {
  const volatile struct tm& in = written;
  out->tm_sec = in.tm_sec;
  out->tm_min = in.tm_min;
  out->tm_hour = in.tm_hour;
  out->tm_mday = in.tm_mday;
  out->tm_mon = in.tm_mon;
  out->tm_year = in.tm_year;
  out->tm_wday = in.tm_wday;
  out->tm_yday = in.tm_yday;
  out->tm_isdst = in.tm_isdst;
}

bool ToTimeT(long long t, time_t* out) {
  if (static_cast<long long>(static_cast<time_t>(t)) != t) return false;
  *out = static_cast<time_t>(t);
  return true;
}

// Whether the asctime text of `fields` keeps to 24 characters: each field
// within the width its conversion gives it, the year within four digits.
bool FitsCalendarText(const struct tm& fields) {
  const auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  return within(fields.tm_mday, -99, 999) && within(fields.tm_hour, 0, 99) &&
         within(fields.tm_min, 0, 99) && within(fields.tm_sec, 0, 99) &&
         fields.tm_year <= 9999 - 1900 && fields.tm_year >= -999 - 1900;
}

// The fields are checked first, so the text (at most 24 characters, a line
// feed and a NUL) is written straight into the caller's 26 bytes.
bool WriteAsciiTime(const struct tm& fields, char* out) {
  out[0] = '\0';
  if (!FitsCalendarText(fields)) return false;
  if (asctime_r(&fields, out) == nullptr) {
    out[0] = '\0';
    return false;
  }
  return true;
}

// The nine fields carry no zone, which "%z" and "%Z" print: they get the
// local zone's offset and name at the time the fields give, as on systems
// whose struct tm has only the nine fields.
void AddLocalZone(struct tm* fields) {
  struct tm probe = *fields;
  if (mktime(&probe) == static_cast<time_t>(-1)) return;
  fields->tm_gmtoff = probe.tm_gmtoff;
  fields->tm_zone = probe.tm_zone;
}

}  // namespace

long processorClock() noexcept {
  if (timeSourceFailing(TimeSource::kProcessorClock)) return -1;
  const clock_t used = clock();
  return used == static_cast<clock_t>(-1) ? -1L : static_cast<long>(used);
}

long clocksPerSecond() noexcept { return static_cast<long>(CLOCKS_PER_SEC); }

long long currentCalendarTime() noexcept {
  const time_t now = time(nullptr);
  return now == static_cast<time_t>(-1) ? -1LL : static_cast<long long>(now);
}

bool localFields(long long t, UT_TIME::Tm* out) noexcept {
  time_t value;
  struct tm fields;
  if (!ToTimeT(t, &value) || localtime_r(&value, &fields) == nullptr) return false;
  FromSystem(fields, out);
  return true;
}

bool universalFields(long long t, UT_TIME::Tm* out) noexcept {
  time_t value;
  struct tm fields;
  if (!ToTimeT(t, &value) || gmtime_r(&value, &fields) == nullptr) return false;
  FromSystem(fields, out);
  return true;
}

long long makeLocalTime(UT_TIME::Tm* fields) noexcept {
  struct tm system;
  ToSystem(*fields, &system);
  const time_t result = mktime(&system);
  if (result == static_cast<time_t>(-1)) return -1;
  FromSystem(system, fields);
  return static_cast<long long>(result);
}

std::size_t formatTime(char* buf, std::size_t size, const char* format, const UT_TIME::Tm* fields) noexcept {
  struct tm system;
  ToSystem(*fields, &system);
  if (std::strpbrk(format, "zZ") != nullptr) AddLocalZone(&system);
  return strftime(buf, size, format, &system);
}

bool asciiTimeText(const UT_TIME::Tm* fields, char* out) noexcept {
  struct tm system;
  ToSystem(*fields, &system);
  return WriteAsciiTime(system, out);
}

bool calendarTimeText(long long t, char* out) noexcept {
  out[0] = '\0';
  time_t value;
  struct tm fields;
  if (!ToTimeT(t, &value) || localtime_r(&value, &fields) == nullptr) return false;
  return WriteAsciiTime(fields, out);
}

}  // namespace Port::platform
