// StringSearch.cpp
//
// The searching and counting members of Port::StringBase: substrings,
// characters in a range of values and spans over character sets.
#include <cstring>
#include <string>

#include "StringRange.h"
#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace {

// Finds and counts characters or substrings in a string without changing it. Substring searches
// are handed to detail::FindText, the value-range members walk the selected part with a ValueSpan,
// and the span members walk in from one end with a CharSet. Ranged forms first clip their range
// through detail::SelectRange, and the indexes they return count from the start of the text, not
// of the range. A search without a result gives kNotFound, while a count over an empty selection
// gives 0.
constexpr unsigned int kNotFound = 0xFFFFFFFFu;

// The order of character values in the range tests: signed for char.
inline int ValueOf(char c) noexcept { return static_cast<signed char>(c); }
// Widened to long long so that the values keep their order whether wchar_t is signed or unsigned,
// and 16 or 32 bits wide.
inline long long ValueOf(wchar_t c) noexcept { return static_cast<long long>(c); }

// An inclusive span of character values. A NUL hi means the single character lo, so ('a', 0) holds
// only 'a'. When the upper value is below the lower one, nothing is held: for char, '0' to 0xE9
// becomes 48 to -23.
template <class T>
struct ValueSpan {
  ValueSpan(T lo, T hi) noexcept : low(ValueOf(lo)), high(ValueOf(hi == T() ? lo : hi)) {}
  bool Holds(T c) const noexcept { return ValueOf(c) >= low && ValueOf(c) <= high; }
  decltype(ValueOf(T())) low, high;
};

// Membership in a NUL-terminated set; the NUL character is never a member.
template <class T>
class CharSet;

// Keeps one bit for each of the 256 byte values, so a lookup costs the same whatever the size of
// the set. The set is read only during construction and need not outlive the object.
template <>
class CharSet<char> {
 public:
  explicit CharSet(const char* set) noexcept {
    if (!set) return;
    for (; *set; ++set) {
      const auto c = static_cast<unsigned char>(*set);
      // The upper part of the value picks the word and the rest picks the bit: 'A' is 65, so it is
      // bit 1 of word 1. The unsigned cast keeps the index within 0 to 3, and repeated characters
      // just set the same bit again.
      bits_[c / 64] |= 1ull << (c % 64);
      empty_ = false;
    }
  }
  bool Empty() const noexcept { return empty_; }
  bool Holds(char ch) const noexcept {
    const auto c = static_cast<unsigned char>(ch);
    return (bits_[c / 64] >> (c % 64)) & 1u;
  }

 private:
  unsigned long long bits_[4] = {};
  bool empty_ = true;
};

// Too many values for a bitmap, so each lookup searches the set itself. Only the pointer is kept,
// so the caller's set must stay alive and unchanged while this object is in use.
template <>
class CharSet<wchar_t> {
 public:
  explicit CharSet(const wchar_t* set) noexcept
      : set_(set), length_(set ? std::char_traits<wchar_t>::length(set) : 0) {}
  bool Empty() const noexcept { return length_ == 0; }
  bool Holds(wchar_t c) const noexcept {
    return c != L'\0' && std::char_traits<wchar_t>::find(set_, length_, c) != nullptr;
  }

 private:
  const wchar_t* set_;
  std::size_t length_;
};

// The whole text as a range, for the unranged forms.
inline Port_Range Whole(unsigned int length) noexcept {
  // The end index is inclusive, so length - 1 would wrap for an empty text. The range 0 to 0
  // stands in there, and SelectRange rejects it because its start is not below the length 0.
  return Port_RangeXX(0, length ? length - 1 : 0);
}

}  // namespace

// --- Substrings -----------------------------------------------------------------

template <class T>
unsigned int StringBase<T>::GetIndexOfString(const StringBase& s, CompareType how) const {
  return FindText(text_, GetLength(), 0, s.text_, s.GetLength(), how == CaseInsensitive);
}

template <class T>
unsigned int StringBase<T>::GetIndexOfString(const T* s, CompareType how) const {
  const std::size_t n = s ? std::char_traits<T>::length(s) : 0;
  // A text longer than this one cannot occur in it.
  if (n > GetLength()) return kNotFound;  // also keeps the count within 32 bits
  return GetIndexOfString(s, static_cast<unsigned int>(n), how);
}

template <class T>
unsigned int StringBase<T>::GetIndexOfString(const T* s, unsigned int n, CompareType how) const {
  if (!s) n = 0;
  return FindText(text_, GetLength(), 0, s, n, how == CaseInsensitive);
}

template <class T>
unsigned int StringBase<T>::GetIndexOfString(const Port_Range& r, const StringBase& s,
                                             CompareType how) const {
  unsigned int start, count;
  if (!detail::SelectRange(r, GetLength(), start, count)) return kNotFound;
  const unsigned int at =
      FindText(text_ + start, count, 0, s.text_, s.GetLength(), how == CaseInsensitive);
  return at == kNotFound ? kNotFound : start + at;
}

// --- Characters in a range of values ----------------------------------------------

template <class T>
unsigned int StringBase<T>::GetIndexOfFirstChar(T lo, T hi) const {
  return GetIndexOfFirstChar(Whole(GetLength()), lo, hi);
}

template <class T>
unsigned int StringBase<T>::GetIndexOfFirstChar(const Port_Range& r, T lo, T hi) const {
  unsigned int start, count;
  if (!detail::SelectRange(r, GetLength(), start, count)) return kNotFound;
  const ValueSpan<T> span(lo, hi);
  for (unsigned int i = start; i < start + count; ++i) {
    if (span.Holds(text_[i])) return i;
  }
  return kNotFound;
}

template <class T>
unsigned int StringBase<T>::GetIndexOfLastChar(T lo, T hi) const {
  return GetIndexOfLastChar(Whole(GetLength()), lo, hi);
}

template <class T>
unsigned int StringBase<T>::GetIndexOfLastChar(const Port_Range& r, T lo, T hi) const {
  unsigned int start, count;
  if (!detail::SelectRange(r, GetLength(), start, count)) return kNotFound;
  const ValueSpan<T> span(lo, hi);
  // The test compares before the decrement, so the unsigned index never passes below start, even
  // when start is 0. With start 2 and count 3 it visits 4, 3 and 2.
  for (unsigned int i = start + count; i-- > start;) {
    if (span.Holds(text_[i])) return i;
  }
  return kNotFound;
}

template <class T>
unsigned int StringBase<T>::GetCount(T lo, T hi) const {
  return GetCount(Whole(GetLength()), lo, hi);
}

template <class T>
unsigned int StringBase<T>::GetCount(const Port_Range& r, T lo, T hi) const {
  unsigned int start, count;
  if (!detail::SelectRange(r, GetLength(), start, count)) return 0;
  const ValueSpan<T> span(lo, hi);
  unsigned int found = 0;
  for (unsigned int i = start; i < start + count; ++i) found += span.Holds(text_[i]) ? 1 : 0;
  return found;
}

// Compares for equality, not through ValueSpan, so a NUL argument counts the NUL characters stored
// within the text.
template <class T>
unsigned int StringBase<T>::GetCharCount(T c) const {
  const unsigned int length = GetLength();
  unsigned int found = 0;
  for (unsigned int i = 0; i < length; ++i) found += text_[i] == c ? 1 : 0;
  return found;
}

// --- Spans over character sets ---------------------------------------------------

template <class T>
unsigned int StringBase<T>::GetSpanLengthOfCharsInSet(const T* set) const {
  const CharSet<T> members(set);
  // A null or empty set has no members, so no character can belong to the span. The wide Holds is
  // thereby not called with a null set.
  if (members.Empty()) return 0;
  const unsigned int length = GetLength();
  unsigned int i = 0;
  while (i < length && members.Holds(text_[i])) ++i;
  return i;
}

template <class T>
unsigned int StringBase<T>::GetSpanLengthOfCharsNotInSet(const T* set) const {
  const CharSet<T> members(set);
  const unsigned int length = GetLength();
  // With nothing to stop at, the span is the whole text, the opposite of the in-set form.
  if (members.Empty()) return length;
  unsigned int i = 0;
  while (i < length && !members.Holds(text_[i])) ++i;
  return i;
}

// Trim uses this for the trailing end. The result is a number of characters, not an index: "ab  "
// with a set of one space gives 2, and a text made up only of members gives its full length.
template <class T>
unsigned int StringBase<T>::GetReverseSpanLengthOfCharsInSet(const T* set) const {
  const CharSet<T> members(set);
  if (members.Empty()) return 0;
  const unsigned int length = GetLength();
  unsigned int n = 0;
  while (n < length && members.Holds(text_[length - 1 - n])) ++n;
  return n;
}

template <class T>
unsigned int StringBase<T>::GetReverseSpanLengthOfCharsNotInSet(const T* set) const {
  const CharSet<T> members(set);
  const unsigned int length = GetLength();
  if (members.Empty()) return length;
  // n counts the characters already passed, so the next one to test is at length - 1 - n. The n <
  // length test comes first and keeps that index from wrapping, also for an empty text.
  unsigned int n = 0;
  while (n < length && !members.Holds(text_[length - 1 - n])) ++n;
  return n;
}

// Lists each overload by its full signature, because the definitions are visible only in this
// source file. An overload left out would compile for callers but fail to link.
#define PORT_STRING_SEARCH_MEMBERS(T)                                                           \
  template unsigned int StringBase<T>::GetIndexOfString(const StringBase<T>&,                   \
                                                        StringBase<T>::CompareType) const;      \
  template unsigned int StringBase<T>::GetIndexOfString(const T*, StringBase<T>::CompareType)   \
      const;                                                                                    \
  template unsigned int StringBase<T>::GetIndexOfString(const T*, unsigned int,                 \
                                                        StringBase<T>::CompareType) const;      \
  template unsigned int StringBase<T>::GetIndexOfString(                                        \
      const Port_Range&, const StringBase<T>&, StringBase<T>::CompareType) const;               \
  template unsigned int StringBase<T>::GetIndexOfFirstChar(T, T) const;                         \
  template unsigned int StringBase<T>::GetIndexOfFirstChar(const Port_Range&, T, T) const;      \
  template unsigned int StringBase<T>::GetIndexOfLastChar(T, T) const;                          \
  template unsigned int StringBase<T>::GetIndexOfLastChar(const Port_Range&, T, T) const;       \
  template unsigned int StringBase<T>::GetCount(T, T) const;                                    \
  template unsigned int StringBase<T>::GetCount(const Port_Range&, T, T) const;                 \
  template unsigned int StringBase<T>::GetCharCount(T) const;                                   \
  template unsigned int StringBase<T>::GetSpanLengthOfCharsInSet(const T*) const;               \
  template unsigned int StringBase<T>::GetSpanLengthOfCharsNotInSet(const T*) const;            \
  template unsigned int StringBase<T>::GetReverseSpanLengthOfCharsInSet(const T*) const;        \
  template unsigned int StringBase<T>::GetReverseSpanLengthOfCharsNotInSet(const T*) const;

PORT_STRING_SEARCH_MEMBERS(char)
PORT_STRING_SEARCH_MEMBERS(wchar_t)

}  // namespace Port
