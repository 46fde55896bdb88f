// RegexpProgram.h
//
// The compiled form behind Port_Regexp: the 256-word program with its status,
// the element list decoded from it for matching, the compiler that writes the
// program and the matcher that searches a text with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexmar/system/Regexp.h"

namespace Port::detail {

// Program words. Values 0 to 255 are literal characters.
inline constexpr std::uint16_t kWordEnd = 0x8000;
inline constexpr std::uint16_t kWordEndAnchor = 0x8024;
inline constexpr std::uint16_t kWordStar = 0x802A;
inline constexpr std::uint16_t kWordPlus = 0x802B;
inline constexpr std::uint16_t kWordAny = 0x802E;
inline constexpr std::uint16_t kWordQuestion = 0x803F;
inline constexpr std::uint16_t kWordClass = 0x805B;  // followed by 16 set words
inline constexpr std::uint16_t kWordStartAnchor = 0x805E;

inline constexpr std::size_t kProgramWords = 256;
inline constexpr std::size_t kClassSetWords = 16;

// A set of byte values as a table, one byte a value, for the quickest test.
struct ByteSet {
  std::uint8_t has[256] = {};

  bool Has(unsigned char c) const noexcept { return has[c] != 0; }
  void Add(unsigned char c) noexcept { has[c] = 1; }
  void AddAll(const ByteSet& other) noexcept {
    for (int c = 0; c < 256; ++c) has[c] |= other.has[c];
  }
  bool Meets(const ByteSet& other) const noexcept {
    for (int c = 0; c < 256; ++c)
      if (has[c] && other.has[c]) return true;
    return false;
  }
};

// One element of the program, as the matcher walks it.
struct RegexpNode {
  enum Kind : std::uint8_t { kChar, kStartAnchor, kEndAnchor, kStop };

  Kind kind = kStop;
  bool isLiteral = false;         // a kChar element written as one literal character
  unsigned char literal = 0;
  std::uint16_t quantifier = 0;   // 0, kWordStar, kWordPlus or kWordQuestion
  std::uint16_t memoSlot = 0;     // index among the quantified elements
  ByteSet takes;                  // the characters a kChar element consumes
  int excluded = -1;              // the one character a kChar element does not take, or -1

  // What nodes[this..] can begin with: a match from position p needs
  // text[p] in `lead`, unless `leadOptional` (it may consume nothing there).
  ByteSet lead;
  bool leadOptional = true;

  // For a repeated element: the rest after it needs a character that the
  // element does not take, so inside a run of the element only the end of
  // the run can be followed by the rest.
  bool restOnlyAfterRun = false;
};

struct RegexpProgram {
  std::uint16_t words[kProgramWords] = {};
  Port_Regexp::Status status = Port_Regexp::StatusIncomplete;

  // Decoded from `words` when the status is StatusOk; ends with a kStop node.
  std::vector<RegexpNode> nodes;
  std::size_t repeatCount = 0;    // quantified elements
  std::size_t literalPrefix = 0;  // leading unquantified literal elements
  // The element of the literal prefix whose character the prefix search
  // looks for first: the one ordinary text holds most seldom.
  std::size_t prefixProbe = 0;

  // A character that every match holds (an element that takes only it and
  // is neither optional nor repeated from zero), chosen for rarity, when it
  // lies after the literal prefix; -1 otherwise. `spans` holds every
  // character that some element takes: a match holds no other.
  int required = -1;
  ByteSet spans;
};

// Compiles `length` bytes of `pattern` into `prog` (words and status) and
// decodes the nodes when the result is StatusOk.
void CompileRegexp(RegexpProgram& prog, const char* pattern, std::size_t length);

// Searches text[begin, end) and returns the leftmost match as (first, last),
// or the cleared range.
Port_Range SearchRegexp(const RegexpProgram& prog, const char* text, std::size_t begin,
                        std::size_t end);

}  // namespace Port::detail
