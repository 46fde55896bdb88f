// UtStr.h
//
// UT_STR: static functions over NUL-terminated char and wchar_t arrays —
// lengths, copies, comparisons, searches, wildcard matching, case changes,
// token cutting, line breaking, number conversion, checksums and a portable
// printf/scanf dialect that adds "%I", "%U", "%lI", "%lU", "%hI" and "%hU".
// Names with a W or L prefix take wchar_t (the two behave alike); I means
// case-insensitive, N counted. Every function tolerates null pointers.
//
//   char buf[64];
//   UT_STR::SNPrintf(buf, sizeof buf, "%s: %lU bytes", name, size64);
//   if (UT_STR::IMatch(name, "*.LOG")) UT_STR::Upper(buf);
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstdarg>
#include <cstddef>

// UT_STR
//
// A class of static functions; nothing to construct. Null conventions shared
// by all of them: a comparison with one null side returns the other side's
// first character (negated when the null side is the left one), two nulls
// compare equal; a function returning a pointer returns null for a null
// input; in-place edits do nothing for null or empty text; tests return
// false for null. Functions that return a new array allocate it with array
// new: the caller frees it with array delete (an array of such strings with
// DelStrings). All functions are reentrant and may be called from any thread.
class PORT_API UT_STR {
 public:
  UT_STR() = delete;

  // --- Lengths, copies, concatenation --------------------------------------

  // Len(): the length in characters; 0 for null.
  static std::size_t Len(const char* s);
  static std::size_t WLen(const wchar_t* s);
  static std::size_t LLen(const wchar_t* s) { return WLen(s); }
  // MbLen(): the number of multibyte characters of `s` in the current
  // locale; 0 for null, -1 when `s` is not a valid multibyte text.
  static int MbLen(const char* s);

  // Copy(), NCopy(), Cat(), NCat(): the C library's strcpy, strncpy, strcat
  // and strncat. A null destination gives null; a null source leaves the
  // destination as it is and returns it. The destination must be large enough.
  static char* Copy(char* dst, const char* src);
  static char* NCopy(char* dst, const char* src, std::size_t n);
  static char* Cat(char* dst, const char* src);
  static char* NCat(char* dst, const char* src, std::size_t n);
  static wchar_t* WCopy(wchar_t* dst, const wchar_t* src);
  static wchar_t* WNCopy(wchar_t* dst, const wchar_t* src, std::size_t n);
  static wchar_t* WCat(wchar_t* dst, const wchar_t* src);
  static wchar_t* WNCat(wchar_t* dst, const wchar_t* src, std::size_t n);
  static wchar_t* LCopy(wchar_t* dst, const wchar_t* src) { return WCopy(dst, src); }
  static wchar_t* LNCopy(wchar_t* dst, const wchar_t* src, std::size_t n) { return WNCopy(dst, src, n); }
  static wchar_t* LCat(wchar_t* dst, const wchar_t* src) { return WCat(dst, src); }
  static wchar_t* LNCat(wchar_t* dst, const wchar_t* src, std::size_t n) { return WNCat(dst, src, n); }

  // MultiCat(): appends the non-null texts s1 ... s8 to `dst` in order and
  // returns `dst` (null for a null destination).
  static char* MultiCat(char* dst, const char* s1, const char* s2 = nullptr,
                        const char* s3 = nullptr, const char* s4 = nullptr,
                        const char* s5 = nullptr, const char* s6 = nullptr,
                        const char* s7 = nullptr, const char* s8 = nullptr);

  // Dup(): a new copy of `s` (null for null); array delete frees it.
  static char* Dup(const char* s);
  static wchar_t* WDup(const wchar_t* s);
  static wchar_t* LDup(const wchar_t* s) { return WDup(s); }

  // DelStrings(): frees each of the first `n` strings of `strings` with array
  // delete, then the array itself; null is ignored.
  static void DelStrings(char** strings, int n);
  static void DelStrings(wchar_t** strings, int n);

  // --- Comparisons ----------------------------------------------------------

  // Compare(), _Compare(): byte comparison as unsigned values giving exactly
  // -1, 0 or 1 (after the null rule: Compare(null, "a") is -97).
  static int Compare(const char* a, const char* b);
  static int _Compare(const char* a, const char* b);
  static int WCompare(const wchar_t* a, const wchar_t* b);
  static int _WCompare(const wchar_t* a, const wchar_t* b);
  static int LCompare(const wchar_t* a, const wchar_t* b) { return WCompare(a, b); }
  static int _LCompare(const wchar_t* a, const wchar_t* b) { return _WCompare(a, b); }
  // NCompare(): strncmp; 0 when n is 0, otherwise the null rule first.
  static int NCompare(const char* a, const char* b, std::size_t n);
  static int WNCompare(const wchar_t* a, const wchar_t* b, std::size_t n);
  static int LNCompare(const wchar_t* a, const wchar_t* b, std::size_t n) { return WNCompare(a, b, n); }
  // ICompare(), _ICompare(): the difference of the first differing
  // upper-cased characters (or of the characters where one text ends).
  static int ICompare(const char* a, const char* b);
  static int _ICompare(const char* a, const char* b);
  static int WICompare(const wchar_t* a, const wchar_t* b);
  static int _WICompare(const wchar_t* a, const wchar_t* b);
  static int LICompare(const wchar_t* a, const wchar_t* b) { return WICompare(a, b); }
  static int _LICompare(const wchar_t* a, const wchar_t* b) { return _WICompare(a, b); }
  // INCompare(): at most n characters; two different characters compare
  // ignoring case only when both are letters, otherwise their difference is
  // the result. 0 once n characters matched (so 0 for n = 0).
  static int INCompare(const char* a, const char* b, std::size_t n);
  static int WINCompare(const wchar_t* a, const wchar_t* b, std::size_t n);
  static int LINCompare(const wchar_t* a, const wchar_t* b, std::size_t n) { return WINCompare(a, b, n); }
  // IsEqual(), IIsEqual(): true when _Compare() (_ICompare()) gives 0.
  static bool IsEqual(const char* a, const char* b) { return _Compare(a, b) == 0; }
  static bool IIsEqual(const char* a, const char* b) { return _ICompare(a, b) == 0; }
  static bool WIsEqual(const wchar_t* a, const wchar_t* b) { return _WCompare(a, b) == 0; }
  static bool WIIsEqual(const wchar_t* a, const wchar_t* b) { return _WICompare(a, b) == 0; }
  static bool LIsEqual(const wchar_t* a, const wchar_t* b) { return _WCompare(a, b) == 0; }
  static bool LIIsEqual(const wchar_t* a, const wchar_t* b) { return _WICompare(a, b) == 0; }
  // Collate(): strcoll; Transform(): strxfrm (null destination or source: 0).
  static int Collate(const char* a, const char* b);
  static int WCollate(const wchar_t* a, const wchar_t* b);
  static int LCollate(const wchar_t* a, const wchar_t* b) { return WCollate(a, b); }
  static std::size_t Transform(char* dst, const char* src, std::size_t n);
  static std::size_t WTransform(wchar_t* dst, const wchar_t* src, std::size_t n);
  static std::size_t LTransform(wchar_t* dst, const wchar_t* src, std::size_t n) { return WTransform(dst, src, n); }

  // --- Wildcard matching ----------------------------------------------------

  // Match(), IMatch(): true when the whole text matches the pattern, where
  // '*' matches any run (also none) and '?' any one character. A pattern
  // with more than 10 stars never matches; a null argument gives false.
  static bool Match(const char* text, const char* pattern);
  static bool IMatch(const char* text, const char* pattern);
  static bool WMatch(const wchar_t* text, const wchar_t* pattern);
  static bool WIMatch(const wchar_t* text, const wchar_t* pattern);
  static bool LMatch(const wchar_t* text, const wchar_t* pattern) { return WMatch(text, pattern); }
  static bool LIMatch(const wchar_t* text, const wchar_t* pattern) { return WIMatch(text, pattern); }
  // SimpleMatch(): case-sensitive, the same wildcards plus '\\' as escape
  // ("\\?", "\\*", "\\\\"); a backslash before anything else makes the
  // pattern invalid and the result false.
  static bool SimpleMatch(const char* text, const char* pattern);

  // --- Searching ------------------------------------------------------------

  // FindChar() strchr, RFindChar() strrchr, FindCharFromSet() strpbrk,
  // FindString() strstr; null for a null argument.
  static const char* FindChar(const char* s, int c);
  static char* FindChar(char* s, int c);
  static const char* RFindChar(const char* s, int c);
  static char* RFindChar(char* s, int c);
  static const char* FindCharFromSet(const char* s, const char* set);
  static char* FindCharFromSet(char* s, const char* set);
  static const char* FindString(const char* s, const char* sub);
  static char* FindString(char* s, const char* sub);
  static const wchar_t* WFindChar(const wchar_t* s, wchar_t c);
  static wchar_t* WFindChar(wchar_t* s, wchar_t c);
  static const wchar_t* WRFindChar(const wchar_t* s, wchar_t c);
  static wchar_t* WRFindChar(wchar_t* s, wchar_t c);
  static const wchar_t* WFindCharFromSet(const wchar_t* s, const wchar_t* set);
  static wchar_t* WFindCharFromSet(wchar_t* s, const wchar_t* set);
  static const wchar_t* WFindString(const wchar_t* s, const wchar_t* sub);
  static wchar_t* WFindString(wchar_t* s, const wchar_t* sub);
  static const wchar_t* LFindChar(const wchar_t* s, wchar_t c) { return WFindChar(s, c); }
  static wchar_t* LFindChar(wchar_t* s, wchar_t c) { return WFindChar(s, c); }
  static const wchar_t* LRFindChar(const wchar_t* s, wchar_t c) { return WRFindChar(s, c); }
  static wchar_t* LRFindChar(wchar_t* s, wchar_t c) { return WRFindChar(s, c); }
  static const wchar_t* LFindCharFromSet(const wchar_t* s, const wchar_t* set) { return WFindCharFromSet(s, set); }
  static wchar_t* LFindCharFromSet(wchar_t* s, const wchar_t* set) { return WFindCharFromSet(s, set); }
  static const wchar_t* LFindString(const wchar_t* s, const wchar_t* sub) { return WFindString(s, sub); }
  static wchar_t* LFindString(wchar_t* s, const wchar_t* sub) { return WFindString(s, sub); }
  // SpanLength() strspn, CSpanLength() strcspn; 0 for null.
  static std::size_t SpanLength(const char* s, const char* set);
  static std::size_t CSpanLength(const char* s, const char* set);
  static std::size_t WSpanLength(const wchar_t* s, const wchar_t* set);
  static std::size_t WCSpanLength(const wchar_t* s, const wchar_t* set);
  static std::size_t LSpanLength(const wchar_t* s, const wchar_t* set) { return WSpanLength(s, set); }
  static std::size_t LCSpanLength(const wchar_t* s, const wchar_t* set) { return WCSpanLength(s, set); }
  // Tokenize(): strtok, with its position kept per thread.
  static char* Tokenize(char* s, const char* delims);
  static wchar_t* WTokenize(wchar_t* s, const wchar_t* delims);
  static wchar_t* LTokenize(wchar_t* s, const wchar_t* delims) { return WTokenize(s, delims); }
  // Error(): strerror.
  static const char* Error(int errnum);

  // --- Cutting tokens -------------------------------------------------------

  // GetToken(): skips leading blanks and control characters (bytes up to 32,
  // DEL and bytes from 0x80), copies into `token` the text up to the first
  // delimiter, and removes the token and that delimiter from `line`. Returns
  // the delimiter, 1 when the line ended after a non-empty token, else 0.
  // `token` must hold the line. Null token: 0; null line or set, or an empty
  // line: 0 with an empty token.
  static char GetToken(char* line, char* token, const char* delims);
  // Parse(): as GetToken(), but skips one leading character only when it is
  // the first character of `delims`, instead of white space.
  static char Parse(char* line, char* token, const char* delims);
  // WGetToken(): wide GetToken(); leading white space (characters up to 32
  // and from 127) is skipped only when "LANGUAGE" is unset or "usenglish".
  static wchar_t WGetToken(wchar_t* line, wchar_t* token, const wchar_t* delims);
  static wchar_t LGetToken(wchar_t* line, wchar_t* token, const wchar_t* delims) { return WGetToken(line, token, delims); }

  // --- Editing in place -----------------------------------------------------

  static void ReplaceChar(char* s, char from, char to);
  static void SwapChars(char* s, char a, char b);
  // Trim(): removes leading and trailing bytes up to 32, DEL and from 0x80.
  static void Trim(char* s);
  // Pad(): appends blanks up to length n; `s` must hold n + 1 characters.
  static void Pad(char* s, std::size_t n);
  static void Reverse(char* s);
  static void Upper(char* s);
  static void Lower(char* s);
  // CleanString(): every byte below 32, DEL and from 0x80 becomes a blank.
  static void CleanString(char* s);
  static void WReplaceChar(wchar_t* s, wchar_t from, wchar_t to);
  static void WSwapChars(wchar_t* s, wchar_t a, wchar_t b);
  static void WTrim(wchar_t* s);
  static void WPad(wchar_t* s, std::size_t n);
  static void WReverse(wchar_t* s);
  static void WUpper(wchar_t* s);
  static void WLower(wchar_t* s);
  // WCleanString(): only when "LANGUAGE" is unset or "usenglish", every
  // character that is neither graphic nor the blank becomes a blank.
  static void WCleanString(wchar_t* s);
  static void LReplaceChar(wchar_t* s, wchar_t from, wchar_t to) { WReplaceChar(s, from, to); }
  static void LSwapChars(wchar_t* s, wchar_t a, wchar_t b) { WSwapChars(s, a, b); }
  static void LTrim(wchar_t* s) { WTrim(s); }
  static void LPad(wchar_t* s, std::size_t n) { WPad(s, n); }
  static void LReverse(wchar_t* s) { WReverse(s); }
  static void LUpper(wchar_t* s) { WUpper(s); }
  static void LLower(wchar_t* s) { WLower(s); }
  static void LCleanString(wchar_t* s) { WCleanString(s); }

  // --- Tests and character classes -----------------------------------------

  // AllBlank(): every character is at most 32 or DEL (true for "", false
  // for null); narrow bytes from 0x80 count as control characters.
  static bool AllBlank(const char* s);
  static bool WAllBlank(const wchar_t* s);
  static bool LAllBlank(const wchar_t* s) { return WAllBlank(s); }
  static bool ContainsChar(const char* s, char c);
  static bool WContainsChar(const wchar_t* s, wchar_t c);
  static bool LContainsChar(const wchar_t* s, wchar_t c) { return WContainsChar(s, c); }
  // The C library's classification as 1 or 0; `c` is a character value
  // (a negative char is taken as its unsigned byte).
  static int IsAlnum(int c);
  static int IsAlpha(int c);
  static int IsCntrl(int c);
  static int IsDigit(int c);
  static int IsGraph(int c);
  static int IsLower(int c);
  static int IsPrint(int c);
  static int IsPunct(int c);
  static int IsSpace(int c);
  static int IsUpper(int c);
  static int IsXDigit(int c);
  static int IsAscii(int c) { return c >= 0 && c < 128 ? 1 : 0; }
  static int ToLower(int c);
  static int ToUpper(int c);
  static int WIsAlnum(wchar_t c);
  static int WIsAlpha(wchar_t c);
  static int WIsCntrl(wchar_t c);
  static int WIsDigit(wchar_t c);
  static int WIsGraph(wchar_t c);
  static int WIsLower(wchar_t c);
  static int WIsPrint(wchar_t c);
  static int WIsPunct(wchar_t c);
  static int WIsSpace(wchar_t c);
  static int WIsUpper(wchar_t c);
  static int WIsXDigit(wchar_t c);
  static wchar_t WToLower(wchar_t c);
  static wchar_t WToUpper(wchar_t c);

  // --- Number conversion ----------------------------------------------------

  // StrToL(s, out), StrToD(s, out), StrToINT32(s, out), StrToINT64(s, out):
  // convert in base 10 (strtod for doubles), store the value and return
  // true only when at least one character was converted, only white space
  // follows and the value fits the result type; false for null.
  static bool StrToL(const char* s, long& out);
  static bool StrToD(const char* s, double& out);
  static bool StrToINT32(const char* s, int* out);
  static bool StrToINT64(const char* s, long long* out);
  // The C library's conversions; a null text gives 0 (and `*end` = null).
  // The 32-bit signed form clamps to the int range with errno ERANGE.
  static double AToF(const char* s);
  static int AToI(const char* s);
  static int AToINT32(const char* s);
  static long AToL(const char* s);
  static long long AToINT64(const char* s);
  static double StrToD(const char* s, char** end);
  static long StrToL(const char* s, char** end, int base);
  static unsigned long StrToUL(const char* s, char** end, int base);
  static int StrToINT32(const char* s, char** end, int base);
  static long long StrToINT64(const char* s, char** end, int base);
  static unsigned int StrToUINT32(const char* s, char** end, int base);
  static unsigned long long StrToUINT64(const char* s, char** end, int base);
  // IToA(), UIToA(): the decimal text into `out` (12 characters suffice);
  // returns `out`, null for a null `out`.
  static char* IToA(char* out, int v);
  static char* UIToA(char* out, unsigned int v);

  // --- Character-type conversion (each result is a new array) ---------------

  // StrToWstr(): each byte becomes one wide character by sign extension.
  static wchar_t* StrToWstr(const char* s);
  static wchar_t* StrToLstr(const char* s) { return StrToWstr(s); }
  static wchar_t CharToWchar(char c);
  static wchar_t CharToLchar(char c) { return CharToWchar(c); }
  // MbstrToWstr(): multibyte conversion in the current locale; null when
  // `s` is not a valid multibyte text.
  static wchar_t* MbstrToWstr(const char* s);
  static wchar_t* MbstrToLstr(const char* s) { return MbstrToWstr(s); }
  // WstrToMbstr(): wide-to-multibyte conversion; null when a character
  // cannot be converted.
  static char* WstrToMbstr(const wchar_t* s);
  static char* LstrToMbstr(const wchar_t* s) { return WstrToMbstr(s); }
  // WcharToMbchar(): a new array (at least 3 bytes) with the multibyte form
  // of `c`; empty when it cannot be converted.
  static char* WcharToMbchar(wchar_t c);
  // MbcharToWchar(): the wide character at the start of `s` (0 for null or
  // an invalid sequence).
  static wchar_t MbcharToWchar(const char* s);

  // --- Checksums and scrambling --------------------------------------------

  // CRC32(): the CRC-32 of ISO 3309 over exactly `n` bytes; 0xFFFFFFFF for
  // null data, 0 for n = 0.
  static unsigned int CRC32(const char* data, std::size_t n);
  // Encode(), Decode(): in-place reversible scrambling of 7-bit text; each
  // encoded character has its top bit set. Decode() changes only a text
  // whose first byte is 128 or above. Both return `s`.
  static char* Encode(char* s);
  static char* Decode(char* s);
  // GetEnv(): the value of an environment variable (null when unset); a name
  // whose first byte is 128 or above is decoded first.
  static const char* GetEnv(const char* name);

  // --- Line breaking --------------------------------------------------------

  // BreakString(): cuts `text` into lines of at most `width` characters, at
  // every line feed (which begins the next line) and at the last blank
  // inside the width (dropped); a longer word is cut at the width. Lines
  // after the first start with `indent` blanks (after their line feed). An
  // indent outside 0..10 is taken as 3; the width is raised to indent + 10
  // when smaller. Returns a new array of new lines, `*count` their number;
  // free with DelStrings(). Null text gives null and a count of 0.
  static char** BreakString(const char* text, int width, int* count, int indent);
  static char** BreakString(const char* text, short width, short* count, short indent);
  static wchar_t** WBreakString(const wchar_t* text, int width, int* count, int indent);
  static wchar_t** LBreakString(const wchar_t* text, int width, int* count, int indent) {
    return WBreakString(text, width, count, indent);
  }

  // --- Printing and scanning in the portable dialect ------------------------

  // The formats are printf/scanf formats plus "%I" (int), "%U" (unsigned),
  // "%lI" (long long), "%lU" (unsigned long long), "%hI" (short) and "%hU"
  // (unsigned short), with the usual flags, width and precision. A ',' flag
  // on these conversions asks for digit grouping.

  // Printf(): writes to the standard output; the number of characters.
  static int Printf(const char* fmt, ...);
  // SPrintf(), VSPrintf(): unbounded write into `buf`, which must be large
  // enough; 0 for a null buffer or format.
  static int SPrintf(char* buf, const char* fmt, ...);
  static int VSPrintf(char* buf, const char* fmt, va_list args);
  // VSNPrintf(): computes the length of the whole expansion and writes it
  // into `buf` only when it is below `size`; otherwise `buf` is untouched.
  // Returns that length, -1 for a null buffer or format or a format the C
  // library rejects. SNPrintf() is its variadic form (0 for a null buffer).
  static int SNPrintf(char* buf, std::size_t size, const char* fmt, ...);
  static int VSNPrintf(char* buf, std::size_t size, const char* fmt, va_list args);
  // SScanf(), VSScanf(): read one conversion at a time from `input`; the
  // number of assignments made, 0 for a null input or format.
  static int SScanf(const char* input, const char* fmt, ...);
  static int VSScanf(const char* input, const char* fmt, va_list args);
};

#if defined(__GNUC__)
#define PORT_UTSTR_PRINTF_FORMAT(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define PORT_UTSTR_PRINTF_FORMAT(fmt_index, first_arg)
#endif

// vmrform()
//
// Formats `fmt` with the C library's printf rules into the calling thread's
// rotating 4,096-byte store and returns the text. It stays valid until later
// calls on the same thread have used up the store and wrapped around; other
// threads never touch it. Do not free it. An expansion of more than 2,048
// bytes with its terminator is a fatal error ("Stack corrupted.\n", exit 19);
// nothing is written past the working buffer. Null for a null format or one
// the C library cannot expand.
PORT_API char* vmrform(const char* fmt, ...) PORT_UTSTR_PRINTF_FORMAT(1, 2);
