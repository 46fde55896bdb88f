#include "vexmar/foundation/CString.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <strings.h>

namespace Port {

namespace {

// Table of the reflected CRC-32 polynomial, one entry per byte value.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// First character of `text` after leading white space, as strtol skips it.
const char* SkipSpace(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

int NullNumber(char** end) {
  if (end != nullptr) *end = nullptr;
  return 0;
}

}  // namespace

char* strdup(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

wchar_t* wcsdup(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::wcslen(text) + 1;
  wchar_t* copy = new wchar_t[n];
  std::wmemcpy(copy, text, n);
  return copy;
}

int stricmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
  // The C library's comparison folds with the same tables as tolower and is
  // vectorised; this is the comparison behind every case-blind string test.
  return ::strcasecmp(a, b);
}

// A null text converts to 0 and gives a null end pointer.
long long strtoi64(const char* text, char** end, int base) {
  if (text == nullptr) return NullNumber(end);
  return std::strtoll(text, end, base);
}

unsigned long long strtoui64(const char* text, char** end, int base) {
  if (text == nullptr) return NullNumber(end);
  return std::strtoull(text, end, base);
}

unsigned int strtoui32(const char* text, char** end, int base) {
  if (text == nullptr) return NullNumber(end);
  const int savedErrno = errno;
  errno = 0;
  const unsigned long long raw = std::strtoull(text, end, base);
  const bool overflow = errno == ERANGE;
  errno = savedErrno;
  // strtoull negates a '-' form in 64 bits; take the magnitude back to check
  // it against the 32-bit range before negating in 32 bits.
  const bool negative = *SkipSpace(text) == '-';
  const unsigned long long magnitude = negative ? 0ull - raw : raw;
  if (overflow || magnitude > UINT_MAX) {
    errno = ERANGE;
    return UINT_MAX;
  }
  const unsigned int value = static_cast<unsigned int>(magnitude);
  return negative ? 0u - value : value;
}

char* uitoa(char* out, unsigned int value) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = '\0';
  return out;
}

unsigned int strcrc32(const char* bytes, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  if (bytes != nullptr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace Port
