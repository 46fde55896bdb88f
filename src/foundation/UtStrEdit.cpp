// Token cutting, in-place editing and character tests of UT_STR.
#include "vexmar/foundation/UtStr.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "foundation/UtStrDetail.h"

namespace {

using Port::detail::LowerOf;
using Port::detail::UpperOf;

// --- Token cutting ------------------------------------------------------------

// Blanks and control characters as the narrow tests see them: signed bytes,
// so bytes from 0x80 count as control characters.
inline bool NarrowBlankOrControl(char c) { return static_cast<signed char>(c) <= 32 || c == 127; }

// The scan stops at the set's own terminator, so a zero character is never found; CutToken() tests
// for the end of the line separately.
template <class C>
bool InSet(const C* set, C c) {
  for (; *set != 0; ++set)
    if (*set == c) return true;
  return false;
}

template <class C>
std::size_t Length(const C* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Moves the token at `start` into `token`, removes it and its delimiter from
// `line` and returns the delimiter, 1 or 0 as GetToken() defines.
template <class C>
C CutToken(C* line, C* start, C* token, const C* delims) {
  // For "a,b" with delimiter ',' the first call gives token "a", leaves "b" and returns ','; the
  // second gives "b", leaves "" and returns 1; a third finds an empty line and returns 0. `token`
  // needs room for the rest of the line and its terminator.
  C* end = start;
  while (*end != 0 && !InSet(delims, *end)) ++end;
  const std::size_t len = static_cast<std::size_t>(end - start);
  // The token must be copied out before the line is shifted, since the shift overwrites it.
  std::memmove(token, start, len * sizeof(C));
  token[len] = 0;
  C result = 0;
  if (*end != 0) {
    result = *end;
    ++end;
  } else if (len > 0) {
    // The value 1 says that a token ended with the line rather than at a delimiter. Without it,
    // the last token would look like the 0 that means there is nothing left.
    result = 1;
  }
  // The source and destination overlap, hence memmove(); the extra element carries the terminator
  // along. Anything skipped before `start` disappears from the line too.
  std::memmove(line, end, (Length(end) + 1) * sizeof(C));
  return result;
}

template <class C>
bool TokenArgsUsable(C* line, C* token, const C* delims) {
  if (token == nullptr) return false;
  // The token is emptied before the other arguments are checked, so a caller that gets 0 does not
  // see the previous token again.
  token[0] = 0;
  return line != nullptr && delims != nullptr && line[0] != 0;
}

// --- Editing ------------------------------------------------------------------

template <class C>
void ReplaceAll(C* s, C from, C to) {
  if (s == nullptr) return;
  for (; *s != 0; ++s)
    if (*s == from) *s = to;
}

// Each position is changed at most once, in a single pass. Two ReplaceAll() calls would merge the
// characters: "ab" would become "bb" and then "aa" instead of "ba".
template <class C>
void SwapAll(C* s, C a, C b) {
  if (s == nullptr) return;
  for (; *s != 0; ++s) {
    if (*s == a) {
      *s = b;
    } else if (*s == b) {
      *s = a;
    }
  }
}

// For "  ab " the scan gives first = 2 and len = 4, so two characters move to the front and s[2]
// ends the text. The second loop stops at `first`, so an all-blank text gives length 0 and no
// underflow.
template <class C, class Blank>
void TrimEnds(C* s, Blank blank) {
  if (s == nullptr || *s == 0) return;
  std::size_t len = Length(s);
  std::size_t first = 0;
  while (first < len && blank(s[first])) ++first;
  while (len > first && blank(s[len - 1])) --len;
  std::memmove(s, s + first, (len - first) * sizeof(C));
  s[len - first] = 0;
}

// The buffer must have room for n + 1 characters. An empty string stays empty instead of being
// filled, and a text of n or more characters is left as it is.
template <class C>
void PadTo(C* s, std::size_t n) {
  if (s == nullptr || *s == 0) return;
  std::size_t len = Length(s);
  while (len < n) s[len++] = C(' ');
  s[len] = 0;
}

template <class C>
void ReverseText(C* s) {
  if (s == nullptr) return;
  std::reverse(s, s + Length(s));
}

// Classification helpers: a character value as the C library's <cctype>
// functions accept it (negative chars as their unsigned byte).
inline bool ByteValue(int c, int* byte) {
  // EOF must be tested before the masking, which would turn -1 into 255. So a signed char of -1
  // counts as EOF, while -23 becomes 233.
  if (c == EOF) return false;
  if (c < 0) c &= 0xFF;
  // The <cctype> functions are undefined for values above UCHAR_MAX, so these are refused here.
  if (c > UCHAR_MAX) return false;
  *byte = c;
  return true;
}

// The C functions may return any non-zero number for true; this reduces it to 1. EOF and values
// beyond a byte give 0.
template <class F>
int Classify(int c, F f) {
  int b = 0;
  return ByteValue(c, &b) && f(b) != 0 ? 1 : 0;
}

template <class F>
int WClassify(wchar_t c, F f) {
  return f(static_cast<wint_t>(c)) != 0 ? 1 : 0;
}

}  // namespace

namespace Port::detail {

bool LanguageIsUsEnglish() {
  const char* value = UT_STR::GetEnv("LANGUAGE");
  // The comparison is exact, so "USENGLISH" counts as another language.
  return value == nullptr || std::strcmp(value, "usenglish") == 0;
}

}  // namespace Port::detail

// --- Tokens ------------------------------------------------------------------------------

char UT_STR::GetToken(char* line, char* token, const char* delims) {
  if (!TokenArgsUsable(line, token, delims)) return 0;
  // Only leading blanks are skipped, so "  a ,b" gives the token "a " with its trailing blank. A
  // delimiter that is itself a blank, such as a tab, is skipped as well when it leads.
  char* start = line;
  while (*start != 0 && NarrowBlankOrControl(*start)) ++start;
  return CutToken(line, start, token, delims);
}

char UT_STR::Parse(char* line, char* token, const char* delims) {
  if (!TokenArgsUsable(line, token, delims)) return 0;
  char* start = line;
  // Skips one leading delimiter, and only the first of the set; blanks stay. ",a,b" gives "a",
  // whereas ",,b" gives an empty token and leaves "b".
  if (delims[0] != 0 && *start == delims[0]) ++start;
  return CutToken(line, start, token, delims);
}

wchar_t UT_STR::WGetToken(wchar_t* line, wchar_t* token, const wchar_t* delims) {
  if (!TokenArgsUsable(line, token, delims)) return 0;
  wchar_t* start = line;
  // In US English everything outside 33 to 126 is skipped at the front, accented letters included.
  // With another language nothing is skipped, and a leading space becomes part of the token.
  if (Port::detail::LanguageIsUsEnglish())
    while (*start != 0 && (*start <= 32 || *start >= 127)) ++start;
  return CutToken(line, start, token, delims);
}

// --- Editing ---------------------------------------------------------------------------------

void UT_STR::ReplaceChar(char* s, char from, char to) { ReplaceAll(s, from, to); }
void UT_STR::SwapChars(char* s, char a, char b) { SwapAll(s, a, b); }
// The narrow test counts bytes from 0x80 as control characters, so these are trimmed from the ends
// too; WTrim() keeps wide characters above 127.
void UT_STR::Trim(char* s) { TrimEnds(s, NarrowBlankOrControl); }
void UT_STR::Pad(char* s, std::size_t n) { PadTo(s, n); }
void UT_STR::Reverse(char* s) { ReverseText(s); }
void UT_STR::Upper(char* s) {
  if (s == nullptr) return;
  for (; *s != 0; ++s) *s = static_cast<char>(UpperOf(*s));
}
void UT_STR::Lower(char* s) {
  if (s == nullptr) return;
  for (; *s != 0; ++s) *s = static_cast<char>(LowerOf(*s));
}
void UT_STR::CleanString(char* s) {
  if (s == nullptr) return;
  // Each byte is replaced in place, so the length does not change. Bytes from 0x80 are negative as
  // signed char and become blanks too.
  for (; *s != 0; ++s)
    if (static_cast<signed char>(*s) < 32 || *s == 127) *s = ' ';
}

void UT_STR::WReplaceChar(wchar_t* s, wchar_t from, wchar_t to) { ReplaceAll(s, from, to); }
void UT_STR::WSwapChars(wchar_t* s, wchar_t a, wchar_t b) { SwapAll(s, a, b); }
void UT_STR::WTrim(wchar_t* s) {
  TrimEnds(s, [](wchar_t c) { return c <= 32 || c == 127; });
}
void UT_STR::WPad(wchar_t* s, std::size_t n) { PadTo(s, n); }
void UT_STR::WReverse(wchar_t* s) { ReverseText(s); }
void UT_STR::WUpper(wchar_t* s) {
  if (s == nullptr) return;
  for (; *s != 0; ++s) *s = static_cast<wchar_t>(UpperOf(*s));
}
void UT_STR::WLower(wchar_t* s) {
  if (s == nullptr) return;
  for (; *s != 0; ++s) *s = static_cast<wchar_t>(LowerOf(*s));
}
void UT_STR::WCleanString(wchar_t* s) {
  // With another language the text is left exactly as it is, control characters included.
  if (s == nullptr || !Port::detail::LanguageIsUsEnglish()) return;
  for (; *s != 0; ++s)
    if (*s != L' ' && std::iswgraph(static_cast<wint_t>(*s)) == 0) *s = L' ';
}

// --- Tests ---------------------------------------------------------------------------------------

bool UT_STR::AllBlank(const char* s) {
  // Null is not blank, but an empty string is, because the loop finds nothing against it.
  if (s == nullptr) return false;
  for (; *s != 0; ++s)
    if (!NarrowBlankOrControl(*s)) return false;
  return true;
}
// Characters above 127 count as text here, whereas AllBlank() treats such bytes as blank. The
// language setting plays no part.
bool UT_STR::WAllBlank(const wchar_t* s) {
  if (s == nullptr) return false;
  for (; *s != 0; ++s)
    if (*s > 32 && *s != 127) return false;
  return true;
}
bool UT_STR::ContainsChar(const char* s, char c) {
  // strchr() also finds the terminator, so without the test for zero every string would seem to
  // contain it.
  return s != nullptr && c != 0 && std::strchr(s, c) != nullptr;
}
bool UT_STR::WContainsChar(const wchar_t* s, wchar_t c) {
  return s != nullptr && c != 0 && std::wcschr(s, c) != nullptr;
}

int UT_STR::IsAlnum(int c) { return Classify(c, [](int b) { return std::isalnum(b); }); }
int UT_STR::IsAlpha(int c) { return Classify(c, [](int b) { return std::isalpha(b); }); }
int UT_STR::IsCntrl(int c) { return Classify(c, [](int b) { return std::iscntrl(b); }); }
int UT_STR::IsDigit(int c) { return Classify(c, [](int b) { return std::isdigit(b); }); }
int UT_STR::IsGraph(int c) { return Classify(c, [](int b) { return std::isgraph(b); }); }
int UT_STR::IsLower(int c) { return Classify(c, [](int b) { return std::islower(b); }); }
int UT_STR::IsPrint(int c) { return Classify(c, [](int b) { return std::isprint(b); }); }
int UT_STR::IsPunct(int c) { return Classify(c, [](int b) { return std::ispunct(b); }); }
int UT_STR::IsSpace(int c) { return Classify(c, [](int b) { return std::isspace(b); }); }
int UT_STR::IsUpper(int c) { return Classify(c, [](int b) { return std::isupper(b); }); }
int UT_STR::IsXDigit(int c) { return Classify(c, [](int b) { return std::isxdigit(b); }); }
int UT_STR::ToLower(int c) {
  int b = 0;
  // EOF and values beyond a byte come back unchanged. A negative char comes back as a byte value:
  // -23 is looked up as 233, and the result is not negative again.
  return ByteValue(c, &b) ? std::tolower(b) : c;
}
int UT_STR::ToUpper(int c) {
  int b = 0;
  return ByteValue(c, &b) ? std::toupper(b) : c;
}
// The wide tests pass the character on without a range check; WClassify() only reduces the answer
// to 1 or 0, and the classes follow the current locale.
int UT_STR::WIsAlnum(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswalnum(w); }); }
int UT_STR::WIsAlpha(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswalpha(w); }); }
int UT_STR::WIsCntrl(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswcntrl(w); }); }
int UT_STR::WIsDigit(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswdigit(w); }); }
int UT_STR::WIsGraph(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswgraph(w); }); }
int UT_STR::WIsLower(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswlower(w); }); }
int UT_STR::WIsPrint(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswprint(w); }); }
int UT_STR::WIsPunct(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswpunct(w); }); }
int UT_STR::WIsSpace(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswspace(w); }); }
int UT_STR::WIsUpper(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswupper(w); }); }
int UT_STR::WIsXDigit(wchar_t c) { return WClassify(c, [](wint_t w) { return std::iswxdigit(w); }); }
wchar_t UT_STR::WToLower(wchar_t c) { return static_cast<wchar_t>(LowerOf(c)); }
wchar_t UT_STR::WToUpper(wchar_t c) { return static_cast<wchar_t>(UpperOf(c)); }
