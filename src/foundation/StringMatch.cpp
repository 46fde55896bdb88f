// StringMatch.cpp
//
// The range of a regular-expression match in a Port::StringBase. Narrow
// texts are searched by Port_Regexp over their counted characters; wide
// texts are not matched.
#include <type_traits>

#include "vexmar/foundation/StringBase.h"
#include "vexmar/system/Regexp.h"

namespace Port {

template <class T>
Port_Range StringBase<T>::GetRangeOfMatch(const Port_Regexp& re) const {
  if constexpr (std::is_same_v<T, char>) {
    return re.GetRangeOfMatch(text_, GetLength(), 0u);
  } else {
    return Port_RangeXX(0, 0);
  }
}

template <class T>
Port_Range StringBase<T>::GetRangeOfMatch(const Port_Range& r, const Port_Regexp& re) const {
  if constexpr (std::is_same_v<T, char>) {
    return re.GetRangeOfMatch(text_, GetLength(), r);
  } else {
    return Port_RangeXX(0, 0);
  }
}

template Port_Range StringBase<char>::GetRangeOfMatch(const Port_Regexp&) const;
template Port_Range StringBase<char>::GetRangeOfMatch(const Port_Range&, const Port_Regexp&) const;
template Port_Range StringBase<wchar_t>::GetRangeOfMatch(const Port_Regexp&) const;
template Port_Range StringBase<wchar_t>::GetRangeOfMatch(const Port_Range&, const Port_Regexp&) const;

}  // namespace Port
