// Comparisons and wildcard matching of UT_STR.
#include "vexmar/foundation/UtStr.h"

#include <cctype>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "foundation/UtStrDetail.h"

namespace {

using Port::detail::LowerOf;
using Port::detail::UpperOf;

// Value of a character as the comparisons see it: bytes unsigned.
inline int CharValue(char c) { return static_cast<unsigned char>(c); }
inline int CharValue(wchar_t c) { return static_cast<int>(c); }

// The null rule of every comparison: true when one side is null, with the
// result in `*result`.
template <class C>
bool NullCompare(const C* a, const C* b, int* result) {
  if (a != nullptr && b != nullptr) return false;
  // A null side ranks like an empty string, and the result is the other side's first character as
  // a value, not a sign: null against "b" gives -98, "b" against null gives 98, and null against
  // "" gives 0.
  if (a == nullptr && b == nullptr) {
    *result = 0;
  } else if (a == nullptr) {
    *result = -CharValue(b[0]);
  } else {
    *result = CharValue(a[0]);
  }
  return true;
}

// Gives exactly -1, 0 or 1 for two real strings; only the null rule can return other numbers.
// Values are compared as unsigned, so a wide character that is negative as an int sorts after the
// ordinary ones.
template <class C>
int CompareSign(const C* a, const C* b) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  for (;; ++a, ++b) {
    const auto x = static_cast<unsigned int>(CharValue(*a));
    const auto y = static_cast<unsigned int>(CharValue(*b));
    if (x != y) return x < y ? -1 : 1;
    // Both characters are equal here, so a zero means both strings ended together. A shorter
    // string has already returned above: "ab" against "abc" compares 0 with 99 and gives -1.
    if (x == 0) return 0;
  }
}

inline bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
inline bool IsLetter(wchar_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }

// Returns the difference of the upper-case values, not a sign: "a" against "C" gives 65 - 67 = -2.
// Callers may rely on the sign only.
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

// Unlike CompareUpper(), this folds case only when both characters are letters. A letter against a
// non-letter compares raw values, so in the "C" locale "a" against "_" gives 97 - 95 = 2 here but
// 65 - 95 = -30 there.
template <class C>
int CompareUpperCounted(const C* a, const C* b, std::size_t n) {
  int result = 0;
  if (n == 0) return 0;  // no characters to compare, null or not
  if (NullCompare(a, b, &result)) return result;
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) {
      if (a[i] == 0) return 0;
      continue;
    }
    // A terminator is not a letter, so a string that ends early is decided here and nothing past
    // its end is read: "ab" against "abc" with n = 5 gives 0 - 99 = -99.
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
// Both markers are negative, while a narrow literal is stored as 0 to 255, so no byte of a pattern
// can be mistaken for one.
constexpr long kAny = -2;

// Matches a pattern already cut into elements (literal values, kStar, kAny)
// against the whole text. Backtracks to the most recent star only, which
// finds a match whenever one exists for '*' and '?' patterns.
template <class C, class Same>
bool MatchElements(const C* text, const long* pat, std::size_t n, Same same) {
  std::size_t p = 0;
  // A real star position is below n, so n + 1 fails the `starP <= n` test until a star has been
  // met.
  std::size_t starP = n + 1;  // none yet
  const C* starT = nullptr;
  while (*text != 0) {
    if (p < n && pat[p] == kStar) {
      while (p < n && pat[p] == kStar) ++p;
      // A star at the end of the pattern accepts whatever text is left.
      if (p == n) return true;
      starP = p;
      starT = text;
      continue;
    }
    // Stars were consumed above and kAny is tested first, so `same` receives literal values only.
    if (p < n && (pat[p] == kAny || same(pat[p], *text))) {
      ++p;
      ++text;
      continue;
    }
    // On a mismatch the last star takes one more character and matching restarts behind it. For
    // "aab" against "*ab", 'b' fails on the second 'a', the star takes the first 'a', and "ab"
    // then matches.
    if (starP <= n) {
      p = starP;
      text = ++starT;
      continue;
    }
    return false;
  }
  while (p < n && pat[p] == kStar) ++p;
  // The text is used up, so only stars may remain: "ab" matches "ab*" but not "ab?".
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
      // Stars are counted one by one, even adjacent ones. An eleventh makes the match fail
      // whatever the text is.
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
  // Each pattern character yields at most one element, so `len` elements are enough; patterns of
  // up to 64 characters need no allocation.
  long small[64];
  long* pat = len <= 64 ? small : new long[len];
  std::size_t n = 0;
  const bool ok = PlainElements(pattern, pat, &n) && MatchElements(text, pat, n, same);
  if (pat != small) delete[] pat;
  return ok;
}

}  // namespace

// --- Comparisons ------------------------------------------------------------------

int UT_STR::Compare(const char* a, const char* b) { return CompareSign(a, b); }
int UT_STR::_Compare(const char* a, const char* b) { return CompareSign(a, b); }
int UT_STR::WCompare(const wchar_t* a, const wchar_t* b) { return CompareSign(a, b); }
int UT_STR::_WCompare(const wchar_t* a, const wchar_t* b) { return CompareSign(a, b); }

int UT_STR::NCompare(const char* a, const char* b, std::size_t n) {
  int result = 0;
  // Tested before the null rule, so a count of zero gives equality even when one side is null.
  if (n == 0) return 0;  // no characters to compare, null or not
  if (NullCompare(a, b, &result)) return result;
  return std::strncmp(a, b, n);
}
int UT_STR::WNCompare(const wchar_t* a, const wchar_t* b, std::size_t n) {
  int result = 0;
  if (n == 0) return 0;  // no characters to compare, null or not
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
  // The null rule runs first because strcoll() needs two real strings. Its order follows the
  // current LC_COLLATE locale.
  if (NullCompare(a, b, &result)) return result;
  return std::strcoll(a, b);
}
int UT_STR::WCollate(const wchar_t* a, const wchar_t* b) {
  int result = 0;
  if (NullCompare(a, b, &result)) return result;
  return std::wcscoll(a, b);
}
std::size_t UT_STR::Transform(char* dst, const char* src, std::size_t n) {
  // A null `dst` is accepted only with n = 0, the strxfrm() way to ask for the needed length. A
  // result of n or more means the text did not fit and `dst` must not be used.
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

// Here a backslash makes '?', '*' or '\\' literal, and there is no limit on stars. A backslash
// before anything else, or at the end, makes the pattern match nothing.
bool UT_STR::SimpleMatch(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr) return false;
  const std::size_t len = std::strlen(pattern);
  long small[64];
  long* pat = len <= 64 ? small : new long[len];
  std::size_t n = 0;
  bool valid = true;
  // After a trailing backslash `q` has moved beyond the terminator, so `valid` must be tested
  // before `*q` is read.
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
