// StringConvert.cpp
//
// Conversion of a range of a Port::StringBase to numbers. The selected
// characters are copied into a narrow temporary and read by the C-style
// converters; a conversion fails only when it read no digits at all.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "StringRange.h"
#include "vexmar/foundation/AutoArray.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace {

// The narrow text of the selected characters; false when `r` selects nothing.
bool SelectedText(const char* text, unsigned int length, const Port_Range& r, std::string& out) {
  if (!r.IsValid()) return false;
  unsigned int start, count;
  if (detail::SelectRange(r, length, start, count)) out.assign(text + start, count);
  return true;
}

bool SelectedText(const StringBase<char>& s, const Port_Range& r, std::string& out) {
  return SelectedText(s.GetBuffer(), s.GetLength(), r, out);
}

// Wide texts are made narrow as a whole first and `r` applies to that.
bool SelectedText(const StringBase<wchar_t>& s, const Port_Range& r, std::string& out) {
  if (!r.IsValid()) return false;
  const auto_array<char> narrow(Port::wcstombs(s.GetBuffer()));
  const char* text = narrow.get() ? narrow.get() : "";
  return SelectedText(text, static_cast<unsigned int>(std::char_traits<char>::length(text)), r,
                      out);
}

// The bases the C converters take: 0 (from the prefix) and 2 to 36. Others
// are refused before the call, as the C functions refuse them (EINVAL, no
// digits read), since what they leave in the end pointer is not defined.
bool IsValidBase(unsigned short base) noexcept {
  if (base == 0 || (base >= 2 && base <= 36)) return true;
  errno = EINVAL;
  return false;
}

// Runs `convert(text, &end)` on the selected characters and stores its value
// unless it read no digits (the value is 0 and the end did not move).
template <class T, class V, class Convert>
bool ConvertSelected(const StringBase<T>& s, const Port_Range& r, V* out, Convert convert) {
  if (!out) return false;
  std::string text;
  if (!SelectedText(s, r, text)) return false;
  char* end = text.data();
  const V value = convert(text.c_str(), &end);
  if (value == V() && end == text.c_str()) return false;
  *out = value;
  return true;
}

}  // namespace

template <class T>
bool StringBase<T>::ConvertToINT32(const Port_Range& r, int* out, unsigned short base) const {
  if (!IsValidBase(base)) return false;
  return ConvertSelected(*this, r, out, [base](const char* text, char** end) {
    const long value = std::strtol(text, end, base);
    // The value of a 32-bit strtol: beyond the limits, the nearest one.
    if (value > INT_MAX || value < INT_MIN) {
      errno = ERANGE;
      return value > 0 ? INT_MAX : INT_MIN;
    }
    return static_cast<int>(value);
  });
}

template <class T>
bool StringBase<T>::ConvertToUINT32(const Port_Range& r, unsigned int* out,
                                    unsigned short base) const {
  if (!IsValidBase(base)) return false;
  return ConvertSelected(*this, r, out, [base](const char* text, char** end) {
    return Port::strtoui32(text, end, base);
  });
}

template <class T>
bool StringBase<T>::ConvertToINT64(const Port_Range& r, long long* out, unsigned short base) const {
  if (!IsValidBase(base)) return false;
  return ConvertSelected(*this, r, out, [base](const char* text, char** end) {
    return Port::strtoi64(text, end, base);
  });
}

template <class T>
bool StringBase<T>::ConvertToUINT64(const Port_Range& r, unsigned long long* out,
                                    unsigned short base) const {
  if (!IsValidBase(base)) return false;
  return ConvertSelected(*this, r, out, [base](const char* text, char** end) {
    return Port::strtoui64(text, end, base);
  });
}

template <class T>
bool StringBase<T>::ConvertToDouble(const Port_Range& r, double* out) const {
  return ConvertSelected(*this, r, out,
                         [](const char* text, char** end) { return std::strtod(text, end); });
}

#define PORT_STRING_CONVERT_MEMBERS(T)                                                          \
  template bool StringBase<T>::ConvertToINT32(const Port_Range&, int*, unsigned short) const;   \
  template bool StringBase<T>::ConvertToUINT32(const Port_Range&, unsigned int*, unsigned short) \
      const;                                                                                    \
  template bool StringBase<T>::ConvertToINT64(const Port_Range&, long long*, unsigned short)    \
      const;                                                                                    \
  template bool StringBase<T>::ConvertToUINT64(const Port_Range&, unsigned long long*,          \
                                               unsigned short) const;                           \
  template bool StringBase<T>::ConvertToDouble(const Port_Range&, double*) const;

PORT_STRING_CONVERT_MEMBERS(char)
PORT_STRING_CONVERT_MEMBERS(wchar_t)

}  // namespace Port
