// Lengths, copies, searching, checksums and scrambling of UT_STR.
#include "vexmar/foundation/UtStr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>

#include "platform/Environment.h"
#include "vexmar/foundation/CString.h"

// --- Lengths, copies ------------------------------------------------------------

std::size_t UT_STR::Len(const char* s) { return s != nullptr ? std::strlen(s) : 0; }
std::size_t UT_STR::WLen(const wchar_t* s) { return s != nullptr ? std::wcslen(s) : 0; }

// Counts the wide characters that s converts to in the current locale, without storing them. In a
// UTF-8 locale the three bytes 61 C3 A9 give 2. An invalid sequence gives -1 and null gives 0.
int UT_STR::MbLen(const char* s) {
  if (s == nullptr) return 0;
  // A zeroed local state starts each count afresh and avoids the state mbsrtowcs would otherwise
  // share between calls.
  std::mbstate_t state{};
  const char* src = s;
  const std::size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
  return n == static_cast<std::size_t>(-1) ? -1 : static_cast<int>(n);
}

// In this copy and append family a null on either side leaves dst unchanged and returns it.
// Otherwise dst needs room for the result with its terminator and must not overlap src.
char* UT_STR::Copy(char* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strcpy(dst, src);
}
// Writes exactly n characters: "a" with n = 3 is padded with two zeros, while "abcd" with n = 3
// stores "abc" and no terminator.
char* UT_STR::NCopy(char* dst, const char* src, std::size_t n) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strncpy(dst, src, n);
}
char* UT_STR::Cat(char* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strcat(dst, src);
}
// Here n limits what is taken from src, not the size of dst, and a terminator is added on top.
// With "ab" in dst and n = 3, dst needs room for 6 characters.
char* UT_STR::NCat(char* dst, const char* src, std::size_t n) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::strncat(dst, src, n);
}
wchar_t* UT_STR::WCopy(wchar_t* dst, const wchar_t* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return std::wcscpy(dst, src);
}
// Pads and truncates as NCopy does, with n counting wide characters, not bytes.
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

// Appends to what dst already holds, so dst must be a terminated string, if only an empty one,
// with room for all the pieces. A null piece is skipped and does not end the list.
char* UT_STR::MultiCat(char* dst, const char* s1, const char* s2, const char* s3, const char* s4,
                       const char* s5, const char* s6, const char* s7, const char* s8) {
  if (dst == nullptr) return nullptr;
  for (const char* s : {s1, s2, s3, s4, s5, s6, s7, s8})
    if (s != nullptr) std::strcat(dst, s);
  return dst;
}

// The caller owns the copy and releases it with delete[], as GetEnv does.
char* UT_STR::Dup(const char* s) { return Port::strdup(s); }
wchar_t* UT_STR::WDup(const wchar_t* s) { return Port::wcsdup(s); }

// Both the array and its strings must come from new[]. Null entries are harmless, n must not
// exceed the array's size, and an n of 0 or less frees the array alone.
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

// --- Searching -------------------------------------------------------------------------

const char* UT_STR::FindChar(const char* s, int c) { return s != nullptr ? std::strchr(s, c) : nullptr; }
// A c of 0 finds the terminator, so the result is then the end of the string and not null.
char* UT_STR::FindChar(char* s, int c) { return s != nullptr ? std::strchr(s, c) : nullptr; }
const char* UT_STR::RFindChar(const char* s, int c) { return s != nullptr ? std::strrchr(s, c) : nullptr; }
char* UT_STR::RFindChar(char* s, int c) { return s != nullptr ? std::strrchr(s, c) : nullptr; }
const char* UT_STR::FindCharFromSet(const char* s, const char* set) {
  return s != nullptr && set != nullptr ? std::strpbrk(s, set) : nullptr;
}
char* UT_STR::FindCharFromSet(char* s, const char* set) {
  return s != nullptr && set != nullptr ? std::strpbrk(s, set) : nullptr;
}
// An empty sub matches at once and returns s itself.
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
// A null set excludes nothing, so the whole length counts, whereas SpanLength gives 0 for it. For
// example, "ab,c" with the set "," gives 2.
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

// The first call passes the text and later ones pass null to go on. Tokens are cut by writing
// terminators into s, so s must be writable and outlive the walk. Runs of delimiters count as one:
// "a,,b" gives "a", "b", then null. Starting another text on the same thread abandons the first.
char* UT_STR::Tokenize(char* s, const char* delims) {
  if (delims == nullptr) return nullptr;
  // With no walk under way there is nothing to continue, and strtok_r must not be handed two null
  // pointers.
  if (s == nullptr && tokenizePosition == nullptr) return nullptr;
  char* token = strtok_r(s, delims, &tokenizePosition);
  // Forgetting the position makes further null calls stop at the test above instead of reading a
  // text that may be gone by then.
  if (token == nullptr) tokenizePosition = nullptr;
  return token;
}

// Works as Tokenize does but keeps its own position, so a wide and a narrow walk can be
// interleaved on one thread.
wchar_t* UT_STR::WTokenize(wchar_t* s, const wchar_t* delims) {
  if (delims == nullptr) return nullptr;
  if (s == nullptr && wideTokenizePosition == nullptr) return nullptr;
  wchar_t* token = std::wcstok(s, delims, &wideTokenizePosition);
  if (token == nullptr) wideTokenizePosition = nullptr;
  return token;
}

// The text belongs to the C library and a later call may overwrite it, so copy it to keep it and
// do not free it.
const char* UT_STR::Error(int errnum) { return std::strerror(errnum); }

// --- Checksums and scrambling -------------------------------------------------------------------

unsigned int UT_STR::CRC32(const char* data, std::size_t n) {
  // Tested before the length, so null gives this value even when n is 0, while an empty but
  // non-null buffer gives 0.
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
  // A first byte of 128 or more marks a scrambled name. The cast matters where char is signed:
  // byte 0xC1 would read as -63 and pass for plain, but as unsigned it is 193.
  if (static_cast<unsigned char>(name[0]) < 128) return Port::platform::getEnvironmentVariable(name);
  // Decoding rewrites the characters in place, so it works on a copy and leaves the caller's name
  // intact.
  char* plain = Port::strdup(name);
  Decode(plain);
  const char* value = Port::platform::getEnvironmentVariable(plain);
  delete[] plain;
  return value;
}
