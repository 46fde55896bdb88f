// Helpers of the string-operation tests: ASCII literals in either character
// type, and the counted text of a string as a standard string.
#pragma once

#include <cstring>
#include <string>

#include "vexmar/foundation/StringBase.h"

namespace stringops_test {

// An ASCII text (NULs included when `n` is given) in the character type T.
template <class T>
std::basic_string<T> Lit(const char* s, std::size_t n) {
  return std::basic_string<T>(s, s + n);
}
template <class T>
std::basic_string<T> Lit(const char* s) {
  return Lit<T>(s, std::strlen(s));
}

// A string of type T holding the ASCII text `s`.
template <class T>
Port::StringBase<T> Make(const char* s) {
  const std::basic_string<T> t = Lit<T>(s);
  return Port::StringBase<T>(t.c_str(), static_cast<unsigned int>(t.size()));
}

template <class T>
std::basic_string<T> TextOf(const Port::StringBase<T>& s) {
  return std::basic_string<T>(s.GetBuffer(), s.GetLength());
}

// The text of `s` as narrow ASCII, for failure messages.
template <class T>
std::string Narrow(const Port::StringBase<T>& s) {
  std::string out;
  for (unsigned int i = 0; i < s.GetLength(); ++i) out += static_cast<char>(s.GetBuffer()[i]);
  return out;
}

}  // namespace stringops_test
