// StringFormat.cpp
//
// Formatted building of a Port::StringBase. An expansion is written into a
// local buffer first, so the arguments may point into the string being
// formatted. The buffer holds kFormatBufferSize characters: an expansion
// longer than kFormatBufferSize - 1 characters is cut to its first
// kFormatBufferSize - 1, and nothing is ever written beyond the buffer.
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>

#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace {

// Most expansions fit here, which spares the large buffer its allocation.
constexpr unsigned int kShortExpansion = 512;

// The counted formatters: at most size - 1 characters and a terminator.
// char gives the length of the whole expansion (also when it was cut) or a
// negative value for a bad format; wchar_t gives -1 both for a bad format and
// for an expansion that did not fit.
int ExpandCounted(char* out, std::size_t size, const char* fmt, va_list args) {
  return std::vsnprintf(out, size, fmt, args);
}
int ExpandCounted(wchar_t* out, std::size_t size, const wchar_t* fmt, va_list args) {
  return std::vswprintf(out, size, fmt, args);
}

// The expansion of `fmt` with `args`, handed to `use` as (text, length)
// while the text lives; a null format or a failed expansion is (nullptr, 0).
template <class T, class Use>
void WithExpansion(const T* fmt, va_list args, Use use) {
  constexpr unsigned int kLimit = StringBase<T>::kFormatBufferSize;
  if (!fmt) return use(static_cast<const T*>(nullptr), 0u);

  T shortText[kShortExpansion];
  va_list again;
  va_copy(again, args);
  const int n = ExpandCounted(shortText, kShortExpansion, fmt, args);
  if (n >= 0 && static_cast<unsigned int>(n) < kShortExpansion) {
    va_end(again);
    return use(static_cast<const T*>(shortText), static_cast<unsigned int>(n));
  }
  if constexpr (sizeof(T) == 1) {
    if (n < 0) {  // a bad format fails in any buffer
      va_end(again);
      return use(static_cast<const T*>(nullptr), 0u);
    }
  }

  // Zero-filled, so that what a failed wide expansion left is always
  // terminated within the buffer.
  const std::unique_ptr<T[]> text(new T[kLimit]());
  const int m = ExpandCounted(text.get(), kLimit, fmt, again);
  va_end(again);
  if (m >= 0 && static_cast<unsigned int>(m) < kLimit) {
    return use(static_cast<const T*>(text.get()), static_cast<unsigned int>(m));
  }
  if constexpr (sizeof(T) == 1) {
    // Too long: vsnprintf kept the first kLimit - 1 characters.
    return use(static_cast<const T*>(text.get()), kLimit - 1);
  } else {
    // -1: cut when the buffer was filled, a bad format or argument otherwise.
    text[kLimit - 1] = T();
    const unsigned int kept = static_cast<unsigned int>(std::wcslen(text.get()));
    if (kept == kLimit - 1) return use(static_cast<const T*>(text.get()), kept);
    return use(static_cast<const T*>(nullptr), 0u);
  }
}

}  // namespace

template <class T>
StringBase<T>& StringBase<T>::Format(const T* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  try {
    WithExpansion(fmt, args, [this](const T* text, unsigned int n) { Assign(text, n); });
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return *this;
}

template <class T>
StringBase<T> StringBase<T>::doFormat(const T* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  StringBase result;
  try {
    WithExpansion(fmt, args,
                  [&result](const T* text, unsigned int n) { result = StringBase(text, n); });
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return result;
}

template StringBase<char>& StringBase<char>::Format(const char*, ...);
template StringBase<wchar_t>& StringBase<wchar_t>::Format(const wchar_t*, ...);
template StringBase<char> StringBase<char>::doFormat(const char*, ...);
template StringBase<wchar_t> StringBase<wchar_t>::doFormat(const wchar_t*, ...);

}  // namespace Port
