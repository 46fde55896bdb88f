// MsgFormat.h
//
// Formatting of message texts: printf conventions with wide results, plus the
// conversions of the library's dialect: "%z" takes one wide string, "%I" and
// "%U" a signed and an unsigned 32-bit integer, "%lI" and "%lU" their 64-bit
// forms, "%hI" and "%hU" a short and an unsigned short. The formatter is our
// own: no format text ever reaches the C library's printf family, only single
// numeric conversions rebuilt from the parsed pieces.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

namespace msgdisp {

// The longest formatted message, in characters. Widths and precisions are
// those of printf at any size, up to this limit for the whole message: a
// conversion whose result would take the message past it (a hostile
// catalogue text asking for gigabytes of padding) is shown as written, as a
// malformed conversion is, and still takes its argument.
constexpr std::size_t kMaxMessageLength = 1u << 20;  // 1,048,576

// The kind of argument one conversion takes from the va_list.
enum class ArgKind : unsigned char {
  Int,         // int and everything promoted to it, '*' widths and precisions
  Long,        // long, unsigned long
  LongLong,    // long long, 64-bit dialect conversions
  SizeT,       // size_t, ptrdiff_t, intmax_t (all 64-bit here)
  Double,
  LongDouble,
  CharPtr,     // narrow text
  WCharPtr,    // wide text ("%z", "%ls", "%S")
  VoidPtr,     // "%p", and the pointer that "%n" takes
  WInt,        // "%lc", "%C"
};

// The argument kinds that `fmt` (narrow) or `text` (wide) consume, in order.
// Two formats can be used for the same arguments exactly when these agree.
std::vector<ArgKind> ArgumentsOf(const char* fmt);
std::vector<ArgKind> ArgumentsOf(const wchar_t* text);
// ArgumentsOf(a) == ArgumentsOf(b), without building the lists.
bool SameArguments(const char* a, const wchar_t* b);

// Appends `text` formatted with `args` to `out`. A malformed conversion (an
// unknown letter, a '%' at the end) is copied as it stands and takes no
// argument; one past kMaxMessageLength is copied as it stands and takes its
// argument; "%n" takes its pointer and writes nothing. Null text formats as
// nothing; a null string argument is shown as "(null)".
void FormatInto(std::wstring& out, const wchar_t* text, va_list args);
void FormatInto(std::wstring& out, const char* text, va_list args);

// Appends `text` formatted with `args` to `out` in narrow characters and
// returns true when the result is what FormatInto gives, narrowed: every
// character of the text and of the string arguments is ASCII, the
// conversions are "%%" and plain (no flag, width, precision or length)
// "%s", "%z", "%d", "%i", "%u", and the result stays within
// kMaxMessageLength. Otherwise `out` is left as it was and false returned.
bool FormatAscii(std::string& out, const wchar_t* text, va_list args);
bool FormatAscii(std::string& out, const char* text, va_list args);

// A new wide array (freed with array delete) holding `text` formatted.
wchar_t* FormatNew(const wchar_t* text, va_list args);
wchar_t* FormatNew(const char* text, va_list args);

// `text` formatted with every conversion taking the next of `texts` as its
// value, as "%s" would (flags, width and precision apply; '*' fields take no
// element); missing elements are empty. "%%" is a percent sign.
std::wstring FormatWithTexts(const wchar_t* text, const std::vector<const char*>& texts);

// `text` widened from the locale's narrow encoding (ASCII directly); a byte
// that does not decode is carried as U+DC80 + byte (Port::strtowcsEscaped),
// which the managers write back as that byte.
std::wstring Widen(const char* text);

}  // namespace msgdisp
