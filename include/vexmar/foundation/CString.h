// CString.h
//
// The C-string primitives beneath the library: duplication and conversion
// between narrow and wide text, formatting, case-insensitive comparison and
// wildcard matching, tokens, number conversion, checksums, the environment,
// and the line breaking and cleaning of message texts. Every function that
// returns a new string allocates it as an array the caller frees with array
// delete. All functions may be called from any thread; those that change
// text in place need the caller to own it.
//
//   char* copy = Port::strdup("Portability");
//   bool hit = Port::strimatch(copy, "port*");   // true
//   delete[] copy;
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstdarg>
#include <cstddef>

namespace Port {

// strdup()
//
// Returns a new copy of `text`, or null when `text` is null. The caller frees
// the copy with array delete. Any thread may call it.
PORT_API char* strdup(const char* text);

// wcsdup()
//
// Wide form of strdup(): a new copy of `text` (null for null), freed by the
// caller with array delete. Any thread may call it.
PORT_API wchar_t* wcsdup(const wchar_t* text);

// stricmp()
//
// Compares two texts ignoring the case of letters: 0 when equal, a negative
// value when `a` sorts first, a positive one otherwise. Letters fold as the C
// library folds them under the current locale. A null text sorts before every
// other text; two nulls are equal. Any thread may call it.
PORT_API int stricmp(const char* a, const char* b);

// strtoi64()
//
// The C conversion of `text` to a signed 64-bit value in `base` (0 or 2..36),
// storing the end of the digits in `*end` when `end` is not null. Out-of-range
// values give LLONG_MAX or LLONG_MIN with errno ERANGE; otherwise errno is
// left as it was. A null text gives 0 and a null end. Any thread may call
// it.
PORT_API long long strtoi64(const char* text, char** end, int base);

// strtoui32()
//
// The C conversion of `text` to an unsigned 32-bit value, as strtoul does it
// where unsigned long has 32 bits: a leading '-' negates in 32 bits ("-1"
// gives 0xFFFFFFFF); a magnitude above 0xFFFFFFFF gives 0xFFFFFFFF with errno
// ERANGE. Any thread may call it.
PORT_API unsigned int strtoui32(const char* text, char** end, int base);

// strtoui64()
//
// The C conversion of `text` to an unsigned 64-bit value (strtoull), with end
// pointer and base; overflow gives ULLONG_MAX with errno ERANGE. Any thread
// may call it.
PORT_API unsigned long long strtoui64(const char* text, char** end, int base);

// uitoa()
//
// Writes the decimal text of `value` with its terminator into `out`, which
// must hold at least 11 characters, and returns `out`. Any thread may call it.
PORT_API char* uitoa(char* out, unsigned int value);

// strcrc32()
//
// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and
// final mask 0xFFFFFFFF) of exactly `n` bytes at `bytes`; the bytes may hold
// NULs. Wide strings pass their length times sizeof(wchar_t). A null pointer
// counts as no bytes. "123456789" gives 0xCBF43926. Any thread may call it.
PORT_API unsigned int strcrc32(const char* bytes, std::size_t n);

// strtowcs()
//
// A new wide copy of `text`, converted from the multibyte encoding of the
// current locale (LC_CTYPE) as mbstowcs does. A byte that does not start a
// valid sequence, or a sequence cut off by the end of the text, becomes the
// wide character of the same value (0x00-0xFF) and conversion goes on with the
// next byte; nothing past the terminator is read. Null gives null. The caller
// frees the result with array delete.
PORT_API wchar_t* strtowcs(const char* text);

// strtowcsEscaped()
//
// As strtowcs(), but a byte that does not decode becomes the lone surrogate
// U+DC80 + byte ("surrogate escape"), which wcstombs() writes back as that
// byte: any byte text, a file name in a foreign encoding for example, comes
// back unchanged from a round trip through wide text, in any locale. Valid
// text converts as with strtowcs(). The message path widens its narrow texts
// this way. The caller frees the result with array delete.
PORT_API wchar_t* strtowcsEscaped(const char* text);

// wcstombs()
//
// A new narrow copy of `text` in the multibyte encoding of the current locale,
// as wcstombs does. A wide character that the locale cannot encode is written
// as the byte of the same value when it is below 0x100 (so that strtowcs()
// and wcstombs() give back any byte text unchanged in the "C" locale) and as
// '?' otherwise. A lone surrogate U+DC80 to U+DCFF (strtowcsEscaped()) is
// written as the byte it stands for, 0x80 to 0xFF. Null gives null. The caller frees the result with array
// delete.
PORT_API char* wcstombs(const wchar_t* text);

// sprintf(), vsprintf()
//
// The C functions: format into `out`, which must be large enough, and return
// the number of characters written (without the terminator) or a negative
// value on error. A null `out` or `format` gives -1. The format must be a
// fixed text of the program, never outside input.
PORT_API int sprintf(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
PORT_API int vsprintf(char* out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// sscanf()
//
// The C function: reads `text` under `format` and returns the number of
// fields assigned, or EOF when the input ends first. A null `text` or
// `format` gives EOF.
PORT_API int sscanf(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// strimatch()
//
// True when `name` matches the wildcard `pattern` as a whole, ignoring case:
// '*' matches any run of characters (also none), '?' exactly one, every other
// character itself. Runs in time proportional to the product of the lengths
// at worst, never exponential. A null name or pattern gives false.
PORT_API bool strimatch(const char* name, const char* pattern);

// strlwr()
//
// Lower-cases `text` in place (as tolower does under the current locale) and
// returns it; null gives null.
PORT_API char* strlwr(char* text);

// strtok()
//
// Cuts the next token off the front of `line`: delimiters of `delims` in
// front of it are skipped, the token (the characters up to the next delimiter
// or the end) is copied into `token` with its terminator, and `line` is
// rewritten in place to hold only what follows the delimiter that ended the
// token. Returns that delimiter, or '\0' when the token reached the end of the
// line (the line is then empty) or there was no token (the token is then
// empty). `token` must hold strlen(line) + 1 characters. A null `delims` is
// the empty set; a null `line` gives an empty token and '\0'; a null `token`
// gives '\0' and leaves the line alone.
PORT_API char strtok(char* line, char* token, const char* delims);

// strrepl()
//
// Replaces every `from` in `text` by `to` in place and returns `text`; null
// gives null. Used to turn '/' into '\\' and back.
PORT_API char* strrepl(char* text, char from, char to);

// strhaschr()
//
// True when `c` occurs in `text`; false for null text and for '\0'.
PORT_API bool strhaschr(const char* text, char c);

// strstr()
//
// The C substring search: the first place where `needle` occurs in
// `haystack`, `haystack` itself for an empty needle, null when there is none
// or either argument is null.
PORT_API const char* strstr(const char* haystack, const char* needle);
PORT_API char* strstr(char* haystack, const char* needle);

// strdec(), strenc()
//
// strdec() undoes the scrambling of strenc() in place and returns its
// argument. A scrambled text starts with a byte of 0x80 or above; any other
// text is plain and comes back unchanged. strenc() turns each character c
// below 0x80 at position i into 0x80 | ((c - k) & 0x7F) with k = i % 31 + 1,
// and leaves characters from 0x80 up alone; strdec() turns each byte b from
// 0x80 up back into (b + k) & 0x7F (a byte that would come back as NUL stays
// as it is) and leaves bytes below 0x80 alone. Null gives null.
PORT_API char* strdec(char* text);
PORT_API char* strenc(char* text);

// putenv()
//
// Sets an environment variable from `text` of the form name=value; an empty
// value (name=) removes the variable. The environment keeps its own copy of
// the name and value, so `text` may be freed or changed afterwards. Returns 0
// on success and -1 with errno set otherwise (EINVAL for a null text, one
// without '=' or with an empty name; ENOMEM). Changes are process-wide; they
// take the library's environment lock, as its readers do.
PORT_API int putenv(const char* text);

// wcsbreak()
//
// Breaks `text` into lines for output and returns a new array of new lines,
// storing their number in `*count`. A line feed in the text ends a line and
// stays at the end of it; a line without one was broken because the next word
// would not fit. Each line holds at most `width` characters, its final line
// feed not counted: a line is broken at its last blank within the width (the
// blanks at the break are dropped), and a word longer than the room is cut at
// the room. Lines continuing a broken line start with `indent` blanks, which
// count within the width; the first line and lines after a line feed are not
// indented. A negative indent counts as 0 and an indent that leaves no room is
// lowered to width - 1; a width below 1 breaks only at line feeds. The empty
// text gives no lines. The array holds a null after the last line. Null text
// gives null and a count of 0. Free the result with wcsdel().
PORT_API wchar_t** wcsbreak(const wchar_t* text, int width, int* count, int indent);

// wcsdel()
//
// Frees an array of `count` lines made by wcsbreak(), each line and then the
// array; null is ignored.
PORT_API void wcsdel(wchar_t** lines, int count);

// wcsclean()
//
// Cleans a message text in place for writers that end every line themselves
// (internal, fatal and user-fatal messages): the text becomes one paragraph.
// Each line feed, together with the blanks and control characters around it,
// becomes a single blank (none at the start or the end of the text); every
// other control character (C0, DEL, C1) becomes a blank; blanks at the end of
// the text are dropped. Printable characters are never changed. Returns the
// text; null gives null.
PORT_API wchar_t* wcsclean(wchar_t* text);

}  // namespace Port
