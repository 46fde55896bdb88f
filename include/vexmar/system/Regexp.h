// Regexp.h
//
// Port_Regexp: the library's own small regular-expression engine. A pattern
// is compiled into a program of at most 256 16-bit words and searched for in
// a narrow text, giving the Port_Range of the leftmost match. The dialect has
// literal characters with backslash escapes, '.', character classes with
// ranges and negation, the anchors '^' and '$', and the greedy quantifiers
// '*', '+' and '?' on single elements; no grouping, no alternation.
//
//   Port_Regexp re("err[0-9]+:");
//   Port_Range r = re.GetRangeOfMatch(line, 0u);
//   if (r) report(r.GetStartIndex(), r.GetLength());
#pragma once

#include "vexmar/foundation/Export.h"

#include <concepts>

#include "vexmar/foundation/Range.h"

namespace Port {
template <typename T>
class StringBase;
}  // namespace Port

namespace Port::detail {
struct RegexpProgram;
}  // namespace Port::detail

// Port_Regexp
//
// A compiled pattern and its status. Only a pattern of status StatusOk can
// match; every search on another status returns the cleared range (1, 0).
// Copies are deep: each object owns its program.
//
// Searching does not change the object, so any number of threads may search
// with the same Port_Regexp at once; compiling (constructors and assignment)
// needs the caller to keep other threads away from that object. A search
// takes time at most proportional to the text length times the program
// length, whatever the pattern and text, and allocates its scratch memory
// (bounded by the text length times the number of quantifiers, in bits) for
// the call only; when that memory cannot be had, std::bad_alloc is thrown.
class PORT_API Port_Regexp {
 public:
  enum Status {
    StatusOk = 0,          // compiled; can match
    StatusIncomplete = 1,  // no or empty pattern, leading quantifier, class without ']'
    StatusNoBuffer = 2,    // no program storage (kept for callers; not produced)
    StatusInvalid = 3,     // too long, misplaced quantifier, unknown escape
  };

  // No pattern: status StatusIncomplete.
  Port_Regexp();

  // Compiles the NUL-terminated pattern; a null pattern gives StatusIncomplete.
  Port_Regexp(const char* pattern);

  // Compiles the text of a narrow string (all its characters, also NULs).
  template <typename T>
    requires std::same_as<T, char>
  Port_Regexp(const Port::StringBase<T>& pattern) : Port_Regexp() {
    Compile(pattern.GetBuffer(), pattern.GetLength());
  }

  // Copies the status and, when it is StatusOk, the program.
  Port_Regexp(const Port_Regexp& other);
  Port_Regexp& operator=(const Port_Regexp& other);

  ~Port_Regexp();

  // Recompile into the existing program; a null pattern gives StatusIncomplete.
  Port_Regexp& operator=(const char* pattern);
  template <typename T>
    requires std::same_as<T, char>
  Port_Regexp& operator=(const Port::StringBase<T>& pattern) {
    Compile(pattern.GetBuffer(), pattern.GetLength());
    return *this;
  }

  // The status of the last compilation.
  Status GetStatus() const noexcept;

  // GetRangeOfMatch
  //
  // Searches the NUL-terminated text from index `start` to its end and
  // returns (first, last) index of the leftmost match; an empty match at p is
  // (p, p - 1). '^' matches only at `start`, '$' only at the end of the text.
  // Returns the cleared range (1, 0) when nothing matches, the status is not
  // StatusOk, the text is null, or `start` lies beyond the text's length.
  Port_Range GetRangeOfMatch(const char* text, unsigned int start) const;

  // The same over the characters that `r` selects, its end clipped to the
  // text: '^' matches at r's start, '$' at the end of the selection. A range
  // that selects nothing searches the empty text at r's start.
  Port_Range GetRangeOfMatch(const char* text, const Port_Range& r) const;

  // The same two searches over a text of `length` characters that need not
  // be NUL-terminated and may hold NULs; nothing past `length` is read.
  Port_Range GetRangeOfMatch(const char* text, unsigned int length, unsigned int start) const;
  Port_Range GetRangeOfMatch(const char* text, unsigned int length, const Port_Range& r) const;

 private:
  void Compile(const char* pattern, unsigned long long length);

  Port::detail::RegexpProgram* prog_;
};
