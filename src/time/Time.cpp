// Time.cpp: UT_TIME, the calendar-time functions over the run time's
// re-entrant calls.
#include "vexmar/time/Time.h"

#include <cstring>
#include <memory>

#include "platform/CalendarTime.h"
#include "time/TimeImp.h"

namespace {

// The time lock: made on first use and never destroyed, so that the
// functions also work during static destruction. Inline in each locked form.
inline Port_ThrMutex& Lock() {
  static Port_ThrMutex& lock = *new Port_ThrMutex;
  return lock;
}

}  // namespace

namespace Port::detail {

Port_ThrMutex& TimeLock() { return Lock(); }

}  // namespace Port::detail

namespace {

// The calling thread's record beside its thread data, so that a look-up is
// one load of static thread storage (the library is loaded with the program,
// not unloaded). The record's destructor clears it when the thread ends.
__attribute__((tls_model("initial-exec"))) thread_local Port_TimeTsd* tRecord = nullptr;

}  // namespace

Port_TimeTsd::~Port_TimeTsd() {
  if (tRecord == this) tRecord = nullptr;
}

Port_TimeTsd& Port::detail::TimeRecord() {
  if (tRecord != nullptr) return *tRecord;
  static Port_ThrThreadData<Port_TimeTsd*> records;
  tRecord = records.get();
  return *tRecord;
}

namespace {

using Guard = Port::ThrGuard<Port_ThrMutex>;

// strftime into a string: the first buffer and the factor between buffers.
constexpr std::size_t kFirstFormatBuffer = 128;
constexpr std::size_t kFormatGrowth = 8;
// No format of a sane length needs more; a larger text is refused.
constexpr std::size_t kLastFormatBuffer = std::size_t{1} << 30;

bool CalendarText(const long long* t, char* out) {
  out[0] = '\0';
  if (t == nullptr) return false;
  Guard guard(Lock());
  return Port::platform::calendarTimeText(*t, out);
}

bool AsciiText(const UT_TIME::Tm* tm, char* out) {
  out[0] = '\0';
  if (tm == nullptr) return false;
  Guard guard(Lock());
  return Port::platform::asciiTimeText(tm, out);
}

UT_TIME::Tm* Universal(const long long* t, UT_TIME::Tm* out) {
  if (t == nullptr || out == nullptr) return nullptr;
  Guard guard(Lock());
  return Port::platform::universalFields(*t, out) ? out : nullptr;
}

UT_TIME::Tm* Local(const long long* t, UT_TIME::Tm* out) {
  if (t == nullptr || out == nullptr) return nullptr;
  Guard guard(Lock());
  return Port::platform::localFields(*t, out) ? out : nullptr;
}

}  // namespace

long UT_TIME::Clock() { return Port::platform::processorClock(); }

long long UT_TIME::Time(long long* t) {
  const long long now = Port::platform::currentCalendarTime();
  if (t != nullptr) *t = now;
  return now;
}

long long UT_TIME::MkTime(Tm* tm) {
  if (tm == nullptr) return -1;
  Guard guard(Lock());
  return Port::platform::makeLocalTime(tm);
}

double UT_TIME::DiffTime(long long a, long long b) { return static_cast<double>(a) - static_cast<double>(b); }

std::size_t UT_TIME::StrFTime(char* buf, std::size_t size, const char* fmt, const Tm* tm) {
  if (buf == nullptr || size == 0 || fmt == nullptr || tm == nullptr) return 0;
  Guard guard(Lock());
  return Port::platform::formatTime(buf, size, fmt, tm);
}

// strftime returns 0 both for an empty text and for one that does not fit.
// One character appended to the format makes every text that fits at least
// one character long, so 0 means "too long" only and the buffer grows; the
// extra character is dropped from the result.
std::size_t UT_TIME::StrFTime(Port::StringBase<char>* out, const char* fmt, const Tm* tm) {
  if (out == nullptr) return 0;
  *out = "";
  if (fmt == nullptr || tm == nullptr) return 0;
  const std::size_t formatLength = std::strlen(fmt);
  const std::unique_ptr<char[]> marked(new char[formatLength + 2]);
  std::memcpy(marked.get(), fmt, formatLength);
  marked[formatLength] = ' ';
  marked[formatLength + 1] = '\0';
  for (std::size_t size = kFirstFormatBuffer; size <= kLastFormatBuffer; size *= kFormatGrowth) {
    const std::unique_ptr<char[]> buffer(new char[size]);
    const std::size_t written = StrFTime(buffer.get(), size, marked.get(), tm);
    if (written > 0) {
      out->Assign(buffer.get(), static_cast<unsigned int>(written - 1));
      return written - 1;
    }
  }
  return 0;
}

char* UT_TIME::CTime(const long long* t) {
  char* text = Port::detail::TimeRecord().ctimeText;
  return CalendarText(t, text) ? text : nullptr;
}

char* UT_TIME::CTime_r(const long long* t, char* buf) {
  if (buf == nullptr) return nullptr;
  return CalendarText(t, buf) ? buf : nullptr;
}

void UT_TIME::CTime(const long long* t, Port::StringBase<char>* out) {
  if (out == nullptr) return;
  char text[kTextSize];
  *out = CalendarText(t, text) ? text : "";
}

char* UT_TIME::AscTime(const Tm* tm) {
  char* text = Port::detail::TimeRecord().asctimeText;
  return AsciiText(tm, text) ? text : nullptr;
}

char* UT_TIME::AscTime_r(const Tm* tm, char* buf) {
  if (buf == nullptr) return nullptr;
  return AsciiText(tm, buf) ? buf : nullptr;
}

void UT_TIME::AscTime(const Tm* tm, Port::StringBase<char>* out) {
  if (out == nullptr) return;
  char text[kTextSize];
  *out = AsciiText(tm, text) ? text : "";
}

UT_TIME::Tm* UT_TIME::GMTime(const long long* t) { return Universal(t, &Port::detail::TimeRecord().gmtime); }

UT_TIME::Tm* UT_TIME::GMTime_r(const long long* t, Tm* out) { return Universal(t, out); }

UT_TIME::Tm* UT_TIME::LocalTime(const long long* t) { return Local(t, &Port::detail::TimeRecord().localtime); }

UT_TIME::Tm* UT_TIME::LocalTime_r(const long long* t, Tm* out) { return Local(t, out); }
