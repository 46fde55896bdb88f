/*
 * Edits and examines narrow and wide C strings for message formatting. Text that may grow is
 * assembled in a std::basic_string and handed out through NewCopy as a new[] array, which the
 * caller releases with delete[]. Other functions work inside the caller's string or return a
 * pointer into it. For variable references, get_str_by_sep cuts a "%..." reference out of a text
 * and replace_var turns such a reference into its value.
 */
#include "vexmar/foundation/UtStrText.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "foundation/UtStrDetail.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/memory/TypedArrays.h"

namespace {

template <class C>
C* NewCopy(const std::basic_string<C>& text) {
  C* out = new C[text.size() + 1];
  text.copy(out, text.size());
  out[text.size()] = 0;
  return out;
}

// An unknown escape keeps both characters and the second is consumed with it, so two backslashes
// followed by n stay as they are instead of yielding a newline. A lone backslash at the end is
// copied.
template <class C>
C* ResolveEscapes(const C* s) {
  if (s == nullptr) return nullptr;
  std::basic_string<C> out;
  for (; *s != 0; ++s) {
    if (*s != C('\\') || s[1] == 0) {
      out.push_back(*s);
      continue;
    }
    ++s;
    switch (*s) {
      case C('n'): out.push_back(C('\n')); break;
      case C('t'): out.push_back(C('\t')); break;
      case C('r'): out.push_back(C('\r')); break;
      default:
        out.push_back(C('\\'));
        out.push_back(*s);
        break;
    }
  }
  return NewCopy(out);
}

template <class C>
int CountOf(const C* s, C c) {
  if (s == nullptr || c == 0) return 0;
  int n = 0;
  for (; *s != 0; ++s)
    if (*s == c) ++n;
  return n;
}

}  // namespace

char* cleanchars(const char* s) { return ResolveEscapes(s); }
wchar_t* cleanwchars(const wchar_t* s) { return ResolveEscapes(s); }

const wchar_t* skip_space(const wchar_t* s) {
  if (s == nullptr) return nullptr;
  while (*s != 0 && *s != L'\n' && std::iswspace(static_cast<wint_t>(*s)) != 0) ++s;
  return s;
}

wchar_t* skip_space(wchar_t* s) { return const_cast<wchar_t*>(skip_space(static_cast<const wchar_t*>(s))); }

const char* strip_path(const char* s) {
  if (s == nullptr) return "Unknown";
  if (const char* slash = std::strchr(s, '/')) s = slash + 1;
  if (const char* backslash = std::strchr(s, '\\')) s = backslash + 1;
  return s;
}

// strchr also matches the terminator, so a zero c has to be ruled out first.
bool is_fmt(char c) {
  return c != 0 && std::strchr("diopuxXfeEgGcsnz%", c) != nullptr;
}

// With '$' as separator, "ab$%1$cd" returns "%1" and leaves "cd" in s: the text before the
// reference goes too. On a null return s is unchanged.
wchar_t* get_str_by_sep(wchar_t* s, wchar_t sep) {
  if (s == nullptr || sep == 0) return nullptr;
  wchar_t* first = std::wcschr(s, sep);
  if (first == nullptr || first[1] != L'%') return nullptr;
  wchar_t* second = std::wcschr(first + 1, sep);
  if (second == nullptr) return nullptr;
  wchar_t* ref = NewCopy(std::wstring(first + 1, second));
  // The reference was copied first because this move may overwrite it; source and target overlap.
  std::wmemmove(s, second + 1, std::wcslen(second + 1) + 1);
  return ref;
}

// References count from one: "%3" gives args->data[2], while "%0" or a number above a_num() gives
// null.
wchar_t* replace_var(const wchar_t* ref, PORT_DARRAY_NAME* args) {
  if (ref == nullptr || ref[0] != L'%' || ref[1] == 0) return nullptr;
  const wchar_t* text = ref + 1;
  if (text[1] == 0 && (text[0] == L'%' || text[0] == L'n')) return Port::wcsdup(text[0] == L'%' ? L"%" : L"n");
  long long number = 0;
  for (const wchar_t* p = text; *p != 0; ++p) {
    if (*p < L'0' || *p > L'9') return nullptr;
    // Past any possible count: stop growing, the number is too large anyway.
    if (number <= (1LL << 40)) number = number * 10 + (*p - L'0');
  }
  if (args == nullptr || number == 0 || number > args->a_num()) return nullptr;
  return Port::wcsdup(args->data[number - 1]);
}

void clean_str(wchar_t* s) {
  if (s == nullptr || !Port::detail::LanguageIsUsEnglish()) return;
  for (; *s != 0; ++s) {
    const wint_t c = static_cast<wint_t>(*s);
    if (std::iswprint(c) == 0 && std::iswspace(c) == 0) *s = L' ';
  }
}

int num_varargs(const char* fmt) {
  if (fmt == nullptr || *fmt == 0) return -1;
  return CountOf(fmt, '%') - 1;
}

int count_char(const char* s, char c) { return CountOf(s, c); }
int count_wchar(const wchar_t* s, wchar_t c) { return CountOf(s, c); }

int count_str(const char* s, const char* sub) {
  if (s == nullptr || sub == nullptr || *sub == 0) return 0;
  int n = 0;
  // Advancing by one character counts overlapping matches: "aa" occurs twice in "aaa".
  for (const char* p = std::strstr(s, sub); p != nullptr; p = std::strstr(p + 1, sub)) ++n;
  return n;
}

wchar_t* add_cr(const wchar_t* s) {
  if (s == nullptr) return nullptr;
  std::wstring out;
  for (const wchar_t* p = s; *p != 0; ++p) {
    // A newline already preceded by a carriage return gets no second one.
    if (*p == L'\n' && (p == s || p[-1] != L'\r')) out.push_back(L'\r');
    out.push_back(*p);
  }
  return NewCopy(out);
}

char* ut_strsubst(const char* s, const char* find, const char* with) {
  if (s == nullptr) return nullptr;
  std::string out;
  const std::size_t findLength = find != nullptr ? std::strlen(find) : 0;
  if (findLength == 0) return NewCopy(std::string(s));
  if (with == nullptr) with = "";
  const char* p = s;
  for (const char* hit = std::strstr(p, find); hit != nullptr; hit = std::strstr(p, find)) {
    out.append(p, hit);
    out.append(with);
    // The search resumes behind the match, so inserted text is never searched again: "aa" to "b"
    // turns "aaa" into "ba".
    p = hit + findLength;
  }
  out.append(p);
  return NewCopy(out);
}
