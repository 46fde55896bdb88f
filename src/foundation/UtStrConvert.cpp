// Number and character-type conversions of UT_STR.
#include "vexmar/foundation/UtStr.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "vexmar/foundation/CString.h"

namespace {

// True when at least one character was converted and only white space
// follows the number.
bool OnlySpaceFollows(const char* s, const char* end) {
  // `end` equals `s` when no digits were found, so "" and "abc" fail here, while "12 " passes and
  // "12x" fails on the last test.
  if (end == s) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  return *end == 0;
}

}  // namespace

// --- Numbers ------------------------------------------------------------------------------------------

bool UT_STR::StrToL(const char* s, long& out) {
  // `out` is written even when the result is false: "12x" leaves 12, and an overflow leaves
  // LONG_MAX or LONG_MIN. Only a null `s` leaves it untouched.
  if (s == nullptr) return false;
  const int saved = errno;
  // strtol() sets errno on a range error but does not clear it on success, so an old ERANGE would
  // look like a new one. The caller's value is put back afterwards, once the outcome has been
  // read.
  errno = 0;
  char* end = nullptr;
  out = std::strtol(s, &end, 10);
  const bool inRange = errno != ERANGE;
  errno = saved;
  return inRange && OnlySpaceFollows(s, end);
}

bool UT_STR::StrToD(const char* s, double& out) {
  if (s == nullptr) return false;
  const int saved = errno;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s, &end);
  // ERANGE covers overflow and, depending on the library, underflow too, so a number too small for
  // a double can be refused as well.
  const bool inRange = errno != ERANGE;
  errno = saved;
  return inRange && OnlySpaceFollows(s, end);
}

bool UT_STR::StrToINT32(const char* s, int* out) {
  if (s == nullptr || out == nullptr) return false;
  long value = 0;
  const bool ok = StrToL(s, value);
  *out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
  // Where long is wider than int, "3000000000" converts without an error in StrToL(), so the int
  // range needs its own test; `*out` then holds INT_MAX and the result is false.
  return ok && value >= INT_MIN && value <= INT_MAX;
}

bool UT_STR::StrToINT64(const char* s, long long* out) {
  if (s == nullptr || out == nullptr) return false;
  const int saved = errno;
  errno = 0;
  char* end = nullptr;
  *out = Port::strtoi64(s, &end, 10);
  const bool inRange = errno != ERANGE;
  errno = saved;
  return inRange && OnlySpaceFollows(s, end);
}

double UT_STR::AToF(const char* s) { return s != nullptr ? std::strtod(s, nullptr) : 0.0; }
int UT_STR::AToI(const char* s) { return s != nullptr ? static_cast<int>(std::strtol(s, nullptr, 10)) : 0; }
// Goes through the clamping overload, so a value beyond int becomes INT_MIN or INT_MAX with errno
// set to ERANGE. Null text gives 0.
int UT_STR::AToINT32(const char* s) { return StrToINT32(s, nullptr, 10); }
long UT_STR::AToL(const char* s) { return s != nullptr ? std::strtol(s, nullptr, 10) : 0; }
long long UT_STR::AToINT64(const char* s) { return Port::strtoi64(s, nullptr, 10); }

double UT_STR::StrToD(const char* s, char** end) {
  if (s == nullptr) {
    // For null text the end pointer becomes null too, so a caller must check it before reading
    // through it.
    if (end != nullptr) *end = nullptr;
    return 0.0;
  }
  return std::strtod(s, end);
}

long UT_STR::StrToL(const char* s, char** end, int base) {
  if (s == nullptr) {
    if (end != nullptr) *end = nullptr;
    return 0;
  }
  return std::strtol(s, end, base);
}

unsigned long UT_STR::StrToUL(const char* s, char** end, int base) {
  if (s == nullptr) {
    if (end != nullptr) *end = nullptr;
    return 0;
  }
  return std::strtoul(s, end, base);
}

int UT_STR::StrToINT32(const char* s, char** end, int base) {
  const long value = StrToL(s, end, base);
  // Can be true only where long is wider than int; otherwise strtol() has already clamped the
  // value and set errno. "-3000000000" then gives INT_MIN, with `end` still behind the last digit.
  if (value < INT_MIN || value > INT_MAX) {
    errno = ERANGE;
    return value < 0 ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(value);
}

long long UT_STR::StrToINT64(const char* s, char** end, int base) { return Port::strtoi64(s, end, base); }
unsigned int UT_STR::StrToUINT32(const char* s, char** end, int base) { return Port::strtoui32(s, end, base); }
unsigned long long UT_STR::StrToUINT64(const char* s, char** end, int base) {
  return Port::strtoui64(s, end, base);
}

char* UT_STR::IToA(char* out, int v) {
  // `out` needs room for the sign, the digits and the terminator: 12 characters for a 32-bit int,
  // as in "-2147483648".
  if (out == nullptr) return nullptr;
  if (v >= 0) return Port::uitoa(out, static_cast<unsigned int>(v));
  out[0] = '-';
  // The magnitude in unsigned arithmetic, so the most negative int works too.
  Port::uitoa(out + 1, 0u - static_cast<unsigned int>(v));
  // Returns the start with the sign, not the position after it where the digits were written.
  return out;
}

char* UT_STR::UIToA(char* out, unsigned int v) { return out != nullptr ? Port::uitoa(out, v) : nullptr; }

// --- Character-type conversion ----------------------------------------------------------------

wchar_t UT_STR::CharToWchar(char c) {
  // Sign extension to 16 bits: bytes from 0x80 become 0xFF80 to 0xFFFF.
  return static_cast<wchar_t>(static_cast<unsigned short>(static_cast<signed char>(c)));
}

// Widens byte by byte through CharToWchar() without consulting the locale, so the length stays the
// same. The caller releases the result with delete[].
wchar_t* UT_STR::StrToWstr(const char* s) {
  if (s == nullptr) return nullptr;
  const std::size_t n = std::strlen(s);
  wchar_t* out = new wchar_t[n + 1];
  for (std::size_t i = 0; i < n; ++i) out[i] = CharToWchar(s[i]);
  out[n] = 0;
  return out;
}

wchar_t* UT_STR::MbstrToWstr(const char* s) {
  if (s == nullptr) return nullptr;
  std::mbstate_t state{};
  const char* src = s;
  // The first pass has no destination and only counts, using the current locale's encoding. An
  // invalid sequence gives null, just as null input does.
  const std::size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
  if (n == static_cast<std::size_t>(-1)) return nullptr;
  wchar_t* out = new wchar_t[n + 1];
  // The second pass must start from a fresh shift state and the beginning of the text, or it could
  // decode differently from the count.
  state = std::mbstate_t{};
  src = s;
  std::mbsrtowcs(out, &src, n + 1, &state);
  out[n] = 0;
  return out;
}

char* UT_STR::WstrToMbstr(const wchar_t* s) {
  if (s == nullptr) return nullptr;
  std::mbstate_t state{};
  const wchar_t* src = s;
  // The count is in bytes, not characters, so n + 1 also has room for characters that take several
  // bytes.
  const std::size_t n = std::wcsrtombs(nullptr, &src, 0, &state);
  if (n == static_cast<std::size_t>(-1)) return nullptr;
  char* out = new char[n + 1];
  state = std::mbstate_t{};
  src = s;
  std::wcsrtombs(out, &src, n + 1, &state);
  out[n] = 0;
  return out;
}

char* UT_STR::WcharToMbchar(wchar_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t n = std::wcrtomb(bytes, c, &state);
  // A character the locale cannot encode gives an empty string, not null, so the caller has a
  // buffer to delete[] either way.
  if (n == static_cast<std::size_t>(-1)) n = 0;
  // At least the three bytes of a double-byte character and its terminator;
  // more when the locale's encoding needs them.
  char* out = new char[std::max<std::size_t>(3, n + 1)]();
  std::memcpy(out, bytes, n);
  return out;
}

wchar_t UT_STR::MbcharToWchar(const char* s) {
  if (s == nullptr) return 0;
  std::mbstate_t state{};
  wchar_t w = 0;
  const std::size_t n = std::mbrtowc(&w, s, MB_CUR_MAX, &state);
  // -1 is an invalid sequence and -2 an incomplete one. Both give 0, the same result as for an
  // empty string.
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return 0;
  return w;
}
