#include "vexmar/foundation/UtStr.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "foundation/UtStrEnv.h"
#include "platform/Environment.h"
#include "vexmar/foundation/CString.h"

namespace {

// Value of a character as the comparisons see it: bytes unsigned.
inline int CharValue(char c) { return static_cast<unsigned char>(c); }
inline int CharValue(wchar_t c) { return static_cast<int>(c); }

// The null rule of every comparison: true when one side is null, with the
// result in `*result`.
template <class C>
bool NullCompare(const C* a, const C* b, int* result) {
  if (a != nullptr && b != nullptr) return false;
  if (a == nullptr && b == nullptr) {
    *result = 0;
  } else if (a == nullptr) {
    *result = -CharValue(b[0]);
  } else {
    *result = CharValue(a[0]);
  }
  return true;
}

template <class C>
int CompareSign(const C* a, const C* b) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  for (;; ++a, ++b) {
    const unsigned int x = CharValue(*a) & (sizeof(C) == 1 ? 0xFFu : 0xFFFFFFFFu);
    const unsigned int y = CharValue(*b) & (sizeof(C) == 1 ? 0xFFu : 0xFFFFFFFFu);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

inline int UpperOf(char c) { return std::toupper(static_cast<unsigned char>(c)); }
inline int UpperOf(wchar_t c) { return static_cast<int>(std::towupper(static_cast<wint_t>(c))); }
inline int LowerOf(char c) { return std::tolower(static_cast<unsigned char>(c)); }
inline int LowerOf(wchar_t c) { return static_cast<int>(std::towlower(static_cast<wint_t>(c))); }
inline bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
inline bool IsLetter(wchar_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }

template <class C>
int CompareUpper(const C* a, const C* b) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  for (;; ++a, ++b) {
    const int x = UpperOf(*a);
    const int y = UpperOf(*b);
    if (x != y || *a == 0 || *b == 0) return x - y;
  }
}

template <class C>
int CompareUpperCounted(const C* a, const C* b, std::size_t n) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) {
      if (a[i] == 0) return 0;
      continue;
    }
    if (!IsLetter(a[i]) || !IsLetter(b[i])) return CharValue(a[i]) - CharValue(b[i]);
    const int d = UpperOf(a[i]) - UpperOf(b[i]);
    if (d != 0) return d;
  }
  return 0;
}

// --- Wildcards ---------------------------------------------------------------

constexpr int kMaxStars = 10;

// Pattern elements after escapes are resolved.
constexpr long kStar = -1;
constexpr long kAny = -2;

// Matches a pattern already cut into elements (literal values, kStar, kAny)
// against the whole text. Backtracks to the most recent star only, which
// finds a match whenever one exists for '*' and '?' patterns.
template <class C, class Same>
bool MatchElements(const C* text, const long* pat, std::size_t n, Same same) {
  std::size_t p = 0;
  std::size_t starP = n + 1;  // none yet
  const C* starT = nullptr;
  while (*text != 0) {
    if (p < n && pat[p] == kStar) {
      while (p < n && pat[p] == kStar) ++p;
      if (p == n) return true;
      starP = p;
      starT = text;
      continue;
    }
    if (p < n && (pat[p] == kAny || same(pat[p], *text))) {
      ++p;
      ++text;
      continue;
    }
    if (starP <= n) {
      p = starP;
      text = ++starT;
      continue;
    }
    return false;
  }
  while (p < n && pat[p] == kStar) ++p;
  return p == n;
}

// Cuts a plain '*'/'?' pattern into elements; false when it has more stars
// than the matcher keeps.
template <class C>
bool PlainElements(const C* pattern, long* out, std::size_t* n) {
  int stars = 0;
  std::size_t k = 0;
  for (const C* q = pattern; *q != 0; ++q) {
    if (*q == C('*')) {
      if (++stars > kMaxStars) return false;
      out[k++] = kStar;
    } else if (*q == C('?')) {
      out[k++] = kAny;
    } else {
      out[k++] = static_cast<long>(CharValue(*q));
    }
  }
  *n = k;
  return true;
}

template <class C, class Same>
bool GlobMatch(const C* text, const C* pattern, Same same) {
  if (text == nullptr || pattern == nullptr) return false;
  std::size_t len = 0;
  while (pattern[len] != 0) ++len;
  long small[64];
  long* pat = len <= 64 ? small : new long[len];
  std::size_t n = 0;
  const bool ok = PlainElements(pattern, pat, &n) && MatchElements(text, pat, n, same);
  if (pat != small) delete[] pat;
  return ok;
}

// --- Token cutting ------------------------------------------------------------

// Blanks and control characters as the narrow tests see them: signed bytes,
// so bytes from 0x80 count as control characters.
inline bool NarrowBlankOrControl(char c) { return static_cast<signed char>(c) <= 32 || c == 127; }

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
  C* end = start;
  while (*end != 0 && !InSet(delims, *end)) ++end;
  const std::size_t len = static_cast<std::size_t>(end - start);
  std::memmove(token, start, len * sizeof(C));
  token[len] = 0;
  C result = 0;
  if (*end != 0) {
    result = *end;
    ++end;
  } else if (len > 0) {
    result = 1;
  }
  std::memmove(line, end, (Length(end) + 1) * sizeof(C));
  return result;
}

template <class C>
bool TokenArgsUsable(C* line, C* token, const C* delims) {
  if (token == nullptr) return false;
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
  if (c == EOF) return false;
  if (c < 0) c &= 0xFF;
  if (c > UCHAR_MAX) return false;
  *byte = c;
  return true;
}

template <class F>
int Classify(int c, F f) {
  int b = 0;
  return ByteValue(c, &b) && f(b) != 0 ? 1 : 0;
}

template <class F>
int WClassify(wchar_t c, F f) {
  return f(static_cast<wint_t>(c)) != 0 ? 1 : 0;
}

// --- Numbers ------------------------------------------------------------------

bool OnlySpaceFollows(const char* s, const char* end) {
  if (end == s) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  return *end == 0;
}

}  // namespace

namespace Port::detail {

bool LanguageIsUsEnglish() {
  const char* value = UT_STR::GetEnv("LANGUAGE");
  return value == nullptr || std::strcmp(value, "usenglish") == 0;
}

}  // namespace Port::detail

// --- Lengths, copies ------------------------------------------------------------

std::size_t UT_STR::Len(const char* s) { return s != nullptr ? std::strlen(s) : 0; }
std::size_t UT_STR::WLen(const wchar_t* s) { return s != nullptr ? std::wcslen(s) : 0; }

int UT_STR::MbLen(const char* s) {
  if (s == nullptr) return 0;
  std::mbstate_t state{};
  const char* src = s;
  const std::size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
  return n == static_cast<std::size_t>(-1) ? -1 : static_cast<int>(n);
}

char* UT_STR::Copy(char* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strcpy(dst, src);
}
char* UT_STR::NCopy(char* dst, const char* src, std::size_t n) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strncpy(dst, src, n);
}
char* UT_STR::Cat(char* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strcat(dst, src);
}
char* UT_STR::NCat(char* dst, const char* src, std::size_t n) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strncat(dst, src, n);
}
wchar_t* UT_STR::WCopy(wchar_t* dst, const wchar_t* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::wcscpy(dst, src);
}
wchar_t* UT_STR::WNCopy(wchar_t* dst, const wchar_t* src, std::size_t n) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::wcsncpy(dst, src, n);
}
wchar_t* UT_STR::WCat(wchar_t* dst, const wchar_t* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::wcscat(dst, src);
}
wchar_t* UT_STR::WNCat(wchar_t* dst, const wchar_t* src, std::size_t n) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::wcsncat(dst, src, n);
}

char* UT_STR::MultiCat(char* dst, const char* s1, const char* s2, const char* s3, const char* s4,
                       const char* s5, const char* s6, const char* s7, const char* s8) {
  if (dst == nullptr) return nullptr;
  for (const char* s : {s1, s2, s3, s4, s5, s6, s7, s8})
    if (s != nullptr) std::strcat(dst, s);
  return dst;
}

char* UT_STR::Dup(const char* s) { return Port::strdup(s); }
wchar_t* UT_STR::WDup(const wchar_t* s) { return Port::wcsdup(s); }

void UT_STR::DelStrings(char** strings, int n) {
  if (strings == nullptr) return;
  for (int i = 0; i < n; ++i) delete[] strings[i];
  delete[] strings;
}

void UT_STR::DelStrings(wchar_t** strings, int n) {
  if (strings == nullptr) return;
  for (int i = 0; i < n; ++i) delete[] strings[i];
  delete[] strings;
}

// --- Comparisons ------------------------------------------------------------------

int UT_STR::Compare(const char* a, const char* b) { return CompareSign(a, b); }
int UT_STR::_Compare(const char* a, const char* b) { return CompareSign(a, b); }
int UT_STR::WCompare(const wchar_t* a, const wchar_t* b) { return CompareSign(a, b); }
int UT_STR::_WCompare(const wchar_t* a, const wchar_t* b) { return CompareSign(a, b); }

int UT_STR::NCompare(const char* a, const char* b, std::size_t n) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  return std::strncmp(a, b, n);
}
int UT_STR::WNCompare(const wchar_t* a, const wchar_t* b, std::size_t n) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  return std::wcsncmp(a, b, n);
}

int UT_STR::ICompare(const char* a, const char* b) { return CompareUpper(a, b); }
int UT_STR::_ICompare(const char* a, const char* b) { return CompareUpper(a, b); }
int UT_STR::WICompare(const wchar_t* a, const wchar_t* b) { return CompareUpper(a, b); }
int UT_STR::_WICompare(const wchar_t* a, const wchar_t* b) { return CompareUpper(a, b); }
int UT_STR::INCompare(const char* a, const char* b, std::size_t n) { return CompareUpperCounted(a, b, n); }
int UT_STR::WINCompare(const wchar_t* a, const wchar_t* b, std::size_t n) {
  return CompareUpperCounted(a, b, n);
}

int UT_STR::Collate(const char* a, const char* b) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  return std::strcoll(a, b);
}
int UT_STR::WCollate(const wchar_t* a, const wchar_t* b) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  return std::wcscoll(a, b);
}
std::size_t UT_STR::Transform(char* dst, const char* src, std::size_t n) {
  if (src == nullptr || (dst == nullptr && n != 0)) return 0;
  return std::strxfrm(dst, src, n);
}
std::size_t UT_STR::WTransform(wchar_t* dst, const wchar_t* src, std::size_t n) {
  if (src == nullptr || (dst == nullptr && n != 0)) return 0;
  return std::wcsxfrm(dst, src, n);
}

// --- Wildcards ----------------------------------------------------------------------

bool UT_STR::Match(const char* text, const char* pattern) {
  return GlobMatch(text, pattern, [](long p, char t) { return p == CharValue(t); });
}
bool UT_STR::IMatch(const char* text, const char* pattern) {
  return GlobMatch(text, pattern, [](long p, char t) {
    return LowerOf(static_cast<char>(p)) == LowerOf(t);
  });
}
bool UT_STR::WMatch(const wchar_t* text, const wchar_t* pattern) {
  return GlobMatch(text, pattern, [](long p, wchar_t t) { return p == CharValue(t); });
}
bool UT_STR::WIMatch(const wchar_t* text, const wchar_t* pattern) {
  return GlobMatch(text, pattern, [](long p, wchar_t t) {
    return LowerOf(static_cast<wchar_t>(p)) == LowerOf(t);
  });
}

bool UT_STR::SimpleMatch(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr) return false;
  const std::size_t len = std::strlen(pattern);
  long small[64];
  long* pat = len <= 64 ? small : new long[len];
  std::size_t n = 0;
  bool valid = true;
  for (const char* q = pattern; valid && *q != 0; ++q) {
    if (*q == '\\') {
      ++q;
      if (*q == '?' || *q == '*' || *q == '\\') {
        pat[n++] = CharValue(*q);
      } else {
        valid = false;
      }
    } else {
      pat[n++] = *q == '*' ? kStar : *q == '?' ? kAny : CharValue(*q);
    }
  }
  const bool ok = valid && MatchElements(text, pat, n, [](long p, char t) { return p == CharValue(t); });
  if (pat != small) delete[] pat;
  return ok;
}

// --- Searching -------------------------------------------------------------------------

const char* UT_STR::FindChar(const char* s, int c) { return s != nullptr ? std::strchr(s, c) : nullptr; }
char* UT_STR::FindChar(char* s, int c) { return s != nullptr ? std::strchr(s, c) : nullptr; }
const char* UT_STR::RFindChar(const char* s, int c) { return s != nullptr ? std::strrchr(s, c) : nullptr; }
char* UT_STR::RFindChar(char* s, int c) { return s != nullptr ? std::strrchr(s, c) : nullptr; }
const char* UT_STR::FindCharFromSet(const char* s, const char* set) {
  return s != nullptr && set != nullptr ? std::strpbrk(s, set) : nullptr;
}
char* UT_STR::FindCharFromSet(char* s, const char* set) {
  return s != nullptr && set != nullptr ? std::strpbrk(s, set) : nullptr;
}
const char* UT_STR::FindString(const char* s, const char* sub) {
  return s != nullptr && sub != nullptr ? std::strstr(s, sub) : nullptr;
}
char* UT_STR::FindString(char* s, const char* sub) {
  return s != nullptr && sub != nullptr ? std::strstr(s, sub) : nullptr;
}
const wchar_t* UT_STR::WFindChar(const wchar_t* s, wchar_t c) { return s != nullptr ? std::wcschr(s, c) : nullptr; }
wchar_t* UT_STR::WFindChar(wchar_t* s, wchar_t c) { return s != nullptr ? std::wcschr(s, c) : nullptr; }
const wchar_t* UT_STR::WRFindChar(const wchar_t* s, wchar_t c) { return s != nullptr ? std::wcsrchr(s, c) : nullptr; }
wchar_t* UT_STR::WRFindChar(wchar_t* s, wchar_t c) { return s != nullptr ? std::wcsrchr(s, c) : nullptr; }
const wchar_t* UT_STR::WFindCharFromSet(const wchar_t* s, const wchar_t* set) {
  return s != nullptr && set != nullptr ? std::wcspbrk(s, set) : nullptr;
}
wchar_t* UT_STR::WFindCharFromSet(wchar_t* s, const wchar_t* set) {
  return s != nullptr && set != nullptr ? std::wcspbrk(s, set) : nullptr;
}
const wchar_t* UT_STR::WFindString(const wchar_t* s, const wchar_t* sub) {
  return s != nullptr && sub != nullptr ? std::wcsstr(s, sub) : nullptr;
}
wchar_t* UT_STR::WFindString(wchar_t* s, const wchar_t* sub) {
  return s != nullptr && sub != nullptr ? std::wcsstr(s, sub) : nullptr;
}
std::size_t UT_STR::SpanLength(const char* s, const char* set) {
  return s != nullptr && set != nullptr ? std::strspn(s, set) : 0;
}
std::size_t UT_STR::CSpanLength(const char* s, const char* set) {
  if (s == nullptr) return 0;
  return set != nullptr ? std::strcspn(s, set) : std::strlen(s);
}
std::size_t UT_STR::WSpanLength(const wchar_t* s, const wchar_t* set) {
  return s != nullptr && set != nullptr ? std::wcsspn(s, set) : 0;
}
std::size_t UT_STR::WCSpanLength(const wchar_t* s, const wchar_t* set) {
  if (s == nullptr) return 0;
  return set != nullptr ? std::wcscspn(s, set) : std::wcslen(s);
}

namespace {
// strtok's position, one per thread, so that two threads tokenising at once
// do not share it.
thread_local char* tokenizePosition = nullptr;
thread_local wchar_t* wideTokenizePosition = nullptr;
}  // namespace

char* UT_STR::Tokenize(char* s, const char* delims) {
  if (delims == nullptr) return nullptr;
  if (s == nullptr && tokenizePosition == nullptr) return nullptr;
  char* token = strtok_r(s, delims, &tokenizePosition);
  if (token == nullptr) tokenizePosition = nullptr;
  return token;
}

wchar_t* UT_STR::WTokenize(wchar_t* s, const wchar_t* delims) {
  if (delims == nullptr) return nullptr;
  if (s == nullptr && wideTokenizePosition == nullptr) return nullptr;
  wchar_t* token = std::wcstok(s, delims, &wideTokenizePosition);
  if (token == nullptr) wideTokenizePosition = nullptr;
  return token;
}

const char* UT_STR::Error(int errnum) { return std::strerror(errnum); }

// --- Tokens ------------------------------------------------------------------------------

char UT_STR::GetToken(char* line, char* token, const char* delims) {
  if (!TokenArgsUsable(line, token, delims)) return 0;
  char* start = line;
  while (*start != 0 && NarrowBlankOrControl(*start)) ++start;
  return CutToken(line, start, token, delims);
}

char UT_STR::Parse(char* line, char* token, const char* delims) {
  if (!TokenArgsUsable(line, token, delims)) return 0;
  char* start = line;
  if (delims[0] != 0 && *start == delims[0]) ++start;
  return CutToken(line, start, token, delims);
}

wchar_t UT_STR::WGetToken(wchar_t* line, wchar_t* token, const wchar_t* delims) {
  if (!TokenArgsUsable(line, token, delims)) return 0;
  wchar_t* start = line;
  if (Port::detail::LanguageIsUsEnglish())
    while (*start != 0 && (*start <= 32 || *start >= 127)) ++start;
  return CutToken(line, start, token, delims);
}

// --- Editing ---------------------------------------------------------------------------------

void UT_STR::ReplaceChar(char* s, char from, char to) { ReplaceAll(s, from, to); }
void UT_STR::SwapChars(char* s, char a, char b) { SwapAll(s, a, b); }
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
  if (s == nullptr || !Port::detail::LanguageIsUsEnglish()) return;
  for (; *s != 0; ++s)
    if (*s != L' ' && std::iswgraph(static_cast<wint_t>(*s)) == 0) *s = L' ';
}

// --- Tests ---------------------------------------------------------------------------------------

bool UT_STR::AllBlank(const char* s) {
  if (s == nullptr) return false;
  for (; *s != 0; ++s)
    if (!NarrowBlankOrControl(*s)) return false;
  return true;
}
bool UT_STR::WAllBlank(const wchar_t* s) {
  if (s == nullptr) return false;
  for (; *s != 0; ++s)
    if (*s > 32 && *s != 127) return false;
  return true;
}
bool UT_STR::ContainsChar(const char* s, char c) {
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
  return ByteValue(c, &b) ? std::tolower(b) : c;
}
int UT_STR::ToUpper(int c) {
  int b = 0;
  return ByteValue(c, &b) ? std::toupper(b) : c;
}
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

// --- Numbers ------------------------------------------------------------------------------------------

bool UT_STR::StrToL(const char* s, long& out) {
  if (s == nullptr) return false;
  const int saved = errno;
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
  const bool inRange = errno != ERANGE;
  errno = saved;
  return inRange && OnlySpaceFollows(s, end);
}

bool UT_STR::StrToINT32(const char* s, int* out) {
  if (s == nullptr || out == nullptr) return false;
  long value = 0;
  const bool ok = StrToL(s, value);
  *out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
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
int UT_STR::AToINT32(const char* s) { return StrToINT32(s, nullptr, 10); }
long UT_STR::AToL(const char* s) { return s != nullptr ? std::strtol(s, nullptr, 10) : 0; }
long long UT_STR::AToINT64(const char* s) { return Port::strtoi64(s, nullptr, 10); }

double UT_STR::StrToD(const char* s, char** end) {
  if (s == nullptr) {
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
  if (out == nullptr) return nullptr;
  if (v >= 0) return Port::uitoa(out, static_cast<unsigned int>(v));
  out[0] = '-';
  // The magnitude in unsigned arithmetic, so the most negative int works too.
  Port::uitoa(out + 1, 0u - static_cast<unsigned int>(v));
  return out;
}

char* UT_STR::UIToA(char* out, unsigned int v) { return out != nullptr ? Port::uitoa(out, v) : nullptr; }

// --- Character-type conversion ----------------------------------------------------------------

wchar_t UT_STR::CharToWchar(char c) {
  // Sign extension to 16 bits: bytes from 0x80 become 0xFF80 to 0xFFFF.
  return static_cast<wchar_t>(static_cast<unsigned short>(static_cast<signed char>(c)));
}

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
  const std::size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
  if (n == static_cast<std::size_t>(-1)) return nullptr;
  wchar_t* out = new wchar_t[n + 1];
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
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return 0;
  return w;
}

// --- Checksums and scrambling -------------------------------------------------------------------

unsigned int UT_STR::CRC32(const char* data, std::size_t n) {
  if (data == nullptr) return 0xFFFFFFFFu;
  if (n == 0) return 0;
  return Port::strcrc32(data, n);
}

// The scrambling of the C-string primitives, so that a name scrambled here
// is understood wherever the library decodes names.
char* UT_STR::Encode(char* s) { return Port::strenc(s); }
char* UT_STR::Decode(char* s) { return Port::strdec(s); }

const char* UT_STR::GetEnv(const char* name) {
  if (name == nullptr) return nullptr;
  if (static_cast<unsigned char>(name[0]) < 128) return Port::platform::getEnvironmentVariable(name);
  char* plain = Port::strdup(name);
  Decode(plain);
  const char* value = Port::platform::getEnvironmentVariable(plain);
  delete[] plain;
  return value;
}
