// RegexpProgram.h
//
// The compiled form behind Port_Regexp: the 256-word program with its status,
// the element list decoded from it for matching, the compiler that writes the
// program and the matcher that searches a text with it.
#pragma once

#include <cstddef>
#include <cstdint>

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

// One element of the program, as the matcher walks it.
struct RegexpNode {
  enum Kind : std::uint8_t { kLiteral, kAny, kClass, kStartAnchor, kEndAnchor, kStop };

  Kind kind = kStop;
  std::uint16_t quantifier = 0;  // 0, kWordStar, kWordPlus or kWordQuestion
  unsigned char literal = 0;
  std::uint16_t memoSlot = 0;     // index among the quantified elements
  std::uint64_t set[4] = {};      // class members, bit c of set[c / 64]

  bool Takes(unsigned char c) const noexcept {
    switch (kind) {
      case kLiteral: return c == literal;
      case kAny: return c != '\n';
      case kClass: return (set[c >> 6] >> (c & 63)) & 1u;
      default: return false;
    }
  }
};

struct RegexpProgram {
  std::uint16_t words[kProgramWords] = {};
  Port_Regexp::Status status = Port_Regexp::StatusIncomplete;

  // Decoded from `words` when the status is StatusOk; ends with a kStop node.
  RegexpNode nodes[kProgramWords] = {};
  std::size_t nodeCount = 0;
  std::size_t repeatCount = 0;  // quantified elements
  std::size_t literalPrefix = 0;  // leading unquantified literal nodes
};

// Compiles `length` bytes of `pattern` into `prog` (words and status) and
// decodes the nodes when the result is StatusOk.
void CompileRegexp(RegexpProgram& prog, const char* pattern, std::size_t length);

// Searches text[begin, end) and returns the leftmost match as (first, last),
// or the cleared range.
Port_Range SearchRegexp(const RegexpProgram& prog, const char* text, std::size_t begin,
                        std::size_t end);

}  // namespace Port::detail
