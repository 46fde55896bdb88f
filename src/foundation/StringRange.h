// StringRange.h
//
// The range rule shared by the string members: a range's end is clipped to
// the text, and a range that selects nothing or starts at or beyond the
// length selects no characters.
#pragma once

#include <algorithm>

#include "vexmar/foundation/Range.h"

namespace Port::detail {

// The part of a text of `length` characters that `r` selects once its end is
// clipped; false when `r` selects nothing or starts at or beyond the length.
inline bool SelectRange(const Port_Range& r, unsigned int length, unsigned int& start,
                        unsigned int& count) noexcept {
  if (!r.IsValid() || r.GetStartIndex() >= length) return false;
  start = r.GetStartIndex();
  count = std::min(r.GetEndIndex(), length - 1) - start + 1;
  return true;
}

}  // namespace Port::detail
