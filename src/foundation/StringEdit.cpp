// StringEdit.cpp
//
// The editing members of Port::StringBase that look at the characters: case
// changes, character replacement, trimming and cutting to a range. Case
// changes and replacements that find nothing to change leave a shared block
// shared; Trim and Reduce always make it private.
#include <cctype>
#include <cwctype>

#include "StringRange.h"
#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace {

// Edits a string in place by case, by character replacement and by cutting; the ranged forms first
// clip their range through detail::SelectRange. Case changes and replacements scan the selected
// part and call MakeWritable only when the scan finds something, so a shared block is made private
// before the first write. Trim measures both ends with the span members and, like Reduce, hands
// the part to keep to Assign. The unranged case and replacement forms pass an open-ended range to
// the ranged ones.
inline bool IsLower(char c) noexcept { return std::islower(static_cast<unsigned char>(c)) != 0; }
inline bool IsLower(wchar_t c) noexcept { return std::iswlower(static_cast<wint_t>(c)) != 0; }
inline bool IsUpper(char c) noexcept { return std::isupper(static_cast<unsigned char>(c)) != 0; }
inline bool IsUpper(wchar_t c) noexcept { return std::iswupper(static_cast<wint_t>(c)) != 0; }
// The cast to unsigned char matters because the C character functions are undefined for negative
// values other than EOF, which bytes from 0x80 up become where char is signed. The mapping follows
// the current C locale.
inline char ToUpper(char c) noexcept {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
inline wchar_t ToUpper(wchar_t c) noexcept {
  return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}
inline char ToLower(char c) noexcept {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
inline wchar_t ToLower(wchar_t c) noexcept {
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

template <class T>
bool HasCharBetween(const T* text, unsigned int n, char lo, char hi) noexcept {
  for (unsigned int i = 0; i < n; ++i) {
    if (text[i] >= T(lo) && text[i] <= T(hi)) return true;
  }
  return false;
}

template <class T>
unsigned int CountOf(const T* text, unsigned int n, T c) noexcept {
  unsigned int found = 0;
  for (unsigned int i = 0; i < n; ++i) found += text[i] == c ? 1 : 0;
  return found;
}

}  // namespace

// --- Case -------------------------------------------------------------------------

template <class T>
void StringBase<T>::MakeUpper() {
  // SelectRange clips npos to the last index, and on an empty text it selects nothing, so the call
  // returns at once.
  MakeUpper(Port_RangeXX(0, npos));
}

template <class T>
void StringBase<T>::MakeUpper(const Port_Range& r) {
  unsigned int start, count;
  if (!detail::SelectRange(r, GetLength(), start, count)) return;
  if (!HasCharBetween(text_ + start, count, 'a', 'z')) return;
  // Must come before the loop, which writes through text_. Going private can replace the block, so
  // the loop indexes text_ afresh instead of keeping a pointer from the scan above.
  MakeWritable();
  for (unsigned int i = start; i < start + count; ++i) {
    if (IsLower(text_[i])) text_[i] = ToUpper(text_[i]);
  }
}

template <class T>
void StringBase<T>::MakeLower() {
  MakeLower(Port_RangeXX(0, npos));
}

template <class T>
void StringBase<T>::MakeLower(const Port_Range& r) {
  unsigned int start, count;
  if (!detail::SelectRange(r, GetLength(), start, count)) return;
  if (!HasCharBetween(text_ + start, count, 'A', 'Z')) return;
  MakeWritable();
  for (unsigned int i = start; i < start + count; ++i) {
    if (IsUpper(text_[i])) text_[i] = ToLower(text_[i]);
  }
}

// --- Characters -------------------------------------------------------------------

template <class T>
unsigned int StringBase<T>::ReplaceChars(T from, T to) {
  return ReplaceChars(Port_RangeXX(0, npos), from, to);
}

template <class T>
unsigned int StringBase<T>::ReplaceChars(const Port_Range& r, T from, T to) {
  unsigned int start, count;
  if (!detail::SelectRange(r, GetLength(), start, count)) return 0;
  // Counted before any write, since the loop overwrites the matches. The result is the number of
  // matches even when from equals to: replacing 'a' by 'a' in "banana" returns 3 and writes
  // nothing.
  const unsigned int found = CountOf(text_ + start, count, from);
  if (found == 0 || from == to) return found;  // nothing changes: no copy
  MakeWritable();
  for (unsigned int i = start; i < start + count; ++i) {
    if (text_[i] == from) text_[i] = to;
  }
  return found;
}

// --- Trimming and cutting ---------------------------------------------------------

template <class T>
void StringBase<T>::Trim(const T* set, TrimType how) {
  const unsigned int length = GetLength();
  if (length == 0 || !set) return;
  const unsigned int lead = how == TrimTrailing ? 0 : GetSpanLengthOfCharsInSet(set);
  const unsigned int trail = how == TrimLeading ? 0 : GetReverseSpanLengthOfCharsInSet(set);
  // A span that covers the whole text means that nothing is left. Past this test some character is
  // outside the set, so lead and trail cannot overlap and the subtraction below cannot wrap.
  if (lead == length || trail == length) {
    Empty();
    return;
  }
  if (lead == 0 && trail == 0) {
    MakeWritable();  // an edit: the block goes private even when nothing is cut
    return;
  }
  // Cutting spaces from both ends of "  ab " gives lead 2, trail 1 and length 5, so two characters
  // from index 2 are kept. The source lies inside this string's own block, so this relies on
  // Assign accepting that.
  Assign(text_ + lead, length - lead - trail);
}

template <class T>
void StringBase<T>::Reduce(const Port_Range& r) {
  unsigned int start, count;
  // A range that selects nothing empties the string, whereas the case changes leave it as it was.
  if (!detail::SelectRange(r, GetLength(), start, count)) {
    Empty();
    return;
  }
  if (start == 0 && count == GetLength()) {
    MakeWritable();  // as Trim: private even when it keeps everything
    return;
  }
  // With five characters and a range from 1 to 9, the end is clipped to 4, so start is 1 and count
  // is 4.
  Assign(text_ + start, count);
}

template <class T>
StringBase<T> StringBase<T>::Extract(const Port_Range& r) const {
  return StringBase(*this, r);
}

// The member templates are defined in this source file, so other files can link only to the
// instantiations listed here. A new editing member needs its own line.
#define PORT_STRING_EDIT_MEMBERS(T)                                                     \
  template void StringBase<T>::MakeUpper();                                             \
  template void StringBase<T>::MakeUpper(const Port_Range&);                            \
  template void StringBase<T>::MakeLower();                                             \
  template void StringBase<T>::MakeLower(const Port_Range&);                            \
  template unsigned int StringBase<T>::ReplaceChars(T, T);                              \
  template unsigned int StringBase<T>::ReplaceChars(const Port_Range&, T, T);           \
  template void StringBase<T>::Trim(const T*, StringBase<T>::TrimType);                 \
  template void StringBase<T>::Reduce(const Port_Range&);                               \
  template StringBase<T> StringBase<T>::Extract(const Port_Range&) const;

PORT_STRING_EDIT_MEMBERS(char)
PORT_STRING_EDIT_MEMBERS(wchar_t)

}  // namespace Port
