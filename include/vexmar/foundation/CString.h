// CString.h
//
// The C-string primitives beneath the library: duplication, number conversion
// and checksums, case-insensitive comparison. Every function that returns a
// new string allocates it as an array the caller frees with array delete.
//
//   char* copy = Port::strdup("Portability");
//   unsigned int sum = Port::strcrc32(copy, 11);
//   delete[] copy;
#pragma once

#include <cstddef>

namespace Port {

// strdup()
//
// Returns a new copy of `text`, or null when `text` is null. The caller frees
// the copy with array delete. Any thread may call it.
char* strdup(const char* text);

// wcsdup()
//
// Wide form of strdup(): a new copy of `text` (null for null), freed by the
// caller with array delete. Any thread may call it.
wchar_t* wcsdup(const wchar_t* text);

// stricmp()
//
// Compares two texts ignoring the case of letters: 0 when equal, a negative
// value when `a` sorts first, a positive one otherwise. Letters fold as the C
// library folds them under the current locale. A null text sorts before every
// other text; two nulls are equal. Any thread may call it.
int stricmp(const char* a, const char* b);

// strtoi64()
//
// The C conversion of `text` to a signed 64-bit value in `base` (0 or 2..36),
// storing the end of the digits in `*end` when `end` is not null. Out-of-range
// values give LLONG_MAX or LLONG_MIN with errno ERANGE; otherwise errno is
// left as it was. A null text gives 0 and a null end. Any thread may call
// it.
long long strtoi64(const char* text, char** end, int base);

// strtoui32()
//
// The C conversion of `text` to an unsigned 32-bit value, as strtoul does it
// where unsigned long has 32 bits: a leading '-' negates in 32 bits ("-1"
// gives 0xFFFFFFFF); a magnitude above 0xFFFFFFFF gives 0xFFFFFFFF with errno
// ERANGE. Any thread may call it.
unsigned int strtoui32(const char* text, char** end, int base);

// strtoui64()
//
// The C conversion of `text` to an unsigned 64-bit value (strtoull), with end
// pointer and base; overflow gives ULLONG_MAX with errno ERANGE. Any thread
// may call it.
unsigned long long strtoui64(const char* text, char** end, int base);

// uitoa()
//
// Writes the decimal text of `value` with its terminator into `out`, which
// must hold at least 11 characters, and returns `out`. Any thread may call it.
char* uitoa(char* out, unsigned int value);

// strcrc32()
//
// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and
// final mask 0xFFFFFFFF) of exactly `n` bytes at `bytes`; the bytes may hold
// NULs. Wide strings pass their length times sizeof(wchar_t). A null pointer
// counts as no bytes. "123456789" gives 0xCBF43926. Any thread may call it.
unsigned int strcrc32(const char* bytes, std::size_t n);

}  // namespace Port
