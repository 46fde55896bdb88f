// RegexpReference.h
//
// A slow, literal model of the pattern language for the fuzzer to check
// Port_Regexp against: it compiles into the same 256-word program by the
// rules as written, and matches by plain recursive backtracking over the
// words, with no memo and no shortcuts. A step budget keeps a pathological
// input from stalling the fuzzer; a search that runs out of budget reports
// that it has no answer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace regexp_reference {

// The fuzz target compares these numbers directly with the status of Port_Regexp, so the values
// must stay in step.
enum Status { kOk = 0, kIncomplete = 1, kNoBuffer = 2, kInvalid = 3 };

// The high bit keeps opcodes apart from literals, which are stored as plain words below 256.
constexpr std::uint16_t END = 0x8000, DOLLAR = 0x8024, DOT = 0x802E, CLASS = 0x805B,
                        CARET = 0x805E, STAR = 0x802A, PLUS = 0x802B, QUEST = 0x803F;

// words is filled only when status is kOk; the default status is the answer for an empty pattern
// or one that opens with a quantifier.
struct Program {
  Status status = kIncomplete;
  std::vector<std::uint16_t> words;
};

// Reads one escape starting at the backslash at pat[i]; moves i past it.
// Returns -1 for an unknown escape.
inline int ReadEscape(const unsigned char* pat, std::size_t n, std::size_t& i) {
  ++i;  // the backslash
  if (i >= n) return -1;
  const unsigned char c = pat[i++];
  switch (c) {
    case '$': case '*': case '+': case '.': case '?': case '[': case '\\': case ']': case '^':
      return c;
    case 'b': case 'B': return 8;
    case 'e': case 'E': return 27;
    case 'f': case 'F': return 12;
    case 'n': case 'N': return 10;
    case 'r': case 'R': return 13;
    case 's': case 'S': return 32;
    case 't': case 'T': return 9;
    default: break;
  }
  if (c == 'x' || c == 'X') {
    // Takes at most two hex digits: \x41 gives 65, and \x4g gives 4 and leaves the g unread. With
    // no digit at all the letter stands for itself.
    int value = 0, digits = 0;
    while (digits < 2 && i < n) {
      const unsigned char h = pat[i];
      int d = -1;
      if (h >= '0' && h <= '9') d = h - '0';
      else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
      if (d < 0) break;
      value = value * 16 + d;
      ++digits;
      ++i;
    }
    return digits == 0 ? c : value;
  }
  if (c >= '0' && c <= '7') {
    int value = c - '0', digits = 1;
    while (digits < 3 && i < n && pat[i] >= '0' && pat[i] <= '7') {
      value = value * 8 + (pat[i] - '0');
      ++digits;
      ++i;
    }
    // Three octal digits can exceed a byte, so the value wraps: \777 is 511 and becomes 255.
    return value % 256;
  }
  return -1;
}

inline Program Compile(const unsigned char* pat, std::size_t n) {
  Program prog;
  if (pat == nullptr || n == 0) return prog;
  if (pat[0] == '*' || pat[0] == '+' || pat[0] == '?') return prog;
  std::vector<std::uint16_t>& w = prog.words;
  enum { NONE, PLAIN, ANCHOR, QUANT } last = NONE;
  // Index of the newest element's first word, where a following quantifier is inserted.
  std::size_t lastAt = 0;
  auto fail = [&prog](Status s) { prog.status = s; prog.words.clear(); return prog; };
  // An element of k words placed at index w.size() reaches word 255 when its
  // last word would stand at 255 or later.
  auto reaches255 = [&w](std::size_t k) { return w.size() + k - 1 >= 255; };
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = pat[i];
    if (c == '*' || c == '+' || c == '?') {
      // A quantifier needs a plain element before it, so ^* and a** are both invalid.
      if (last == ANCHOR || last == QUANT) return fail(kInvalid);
      if (reaches255(1)) return fail(kInvalid);
      // The quantifier goes in front of its element, so ab* compiles to a, STAR, b, END.
      w.insert(w.begin() + static_cast<std::ptrdiff_t>(lastAt),
               c == '*' ? STAR : c == '+' ? PLUS : QUEST);
      last = QUANT;
      ++i;
      continue;
    }
    // A class needs its opcode and 16 bitmap words, so it is refused once 239 words are in use
    // (239 + 16 = 255). Index 255 thus stays free for END.
    if (reaches255(c == '[' ? 17 : 1)) return fail(kInvalid);
    lastAt = w.size();
    if (c == '.') {
      w.push_back(DOT);
      last = PLAIN;
      ++i;
    } else if (c == '^' && w.empty()) {
      // Only a caret that opens the pattern is an anchor; later ones fall through to the literal
      // branch, as does a dollar before the last character.
      w.push_back(CARET);
      last = ANCHOR;
      ++i;
    } else if (c == '$' && i == n - 1) {
      w.push_back(DOLLAR);
      last = ANCHOR;
      ++i;
    } else if (c == '[') {
      ++i;
      bool negate = false;
      if (i < n && pat[i] == '^') { negate = true; ++i; }
      bool bits[256] = {};
      bool closed = false;
      bool first = true;
      while (i < n) {
        // A bracket in first place is a member, so []a] holds ] and a.
        if (pat[i] == ']' && !first) { closed = true; ++i; break; }
        first = false;
        auto member = [&]() -> int {
          if (pat[i] == '\\') {
            const int v = ReadEscape(pat, n, i);
            // Inside a class an unknown escape counts as byte 255, whereas outside one it makes
            // the pattern invalid.
            return v < 0 ? 255 : v;
          }
          return pat[i++];
        };
        const int a = member();
        // A hyphen just before the closing bracket is an ordinary member, so [a-] holds a and the
        // hyphen.
        if (i + 1 < n && pat[i] == '-' && pat[i + 1] != ']') {
          ++i;
          const int b = member();
          // Bounds may come in either order: [z-a] equals [a-z].
          for (int ch = std::min(a, b); ch <= std::max(a, b); ++ch) bits[ch] = true;
        } else {
          bits[a] = true;
        }
      }
      if (!closed) return fail(kIncomplete);
      w.push_back(CLASS);
      // Word k covers bytes 16k to 16k + 15, lowest bit first, so A (65) is bit 1 of word 4.
      // Comparing with negate inverts the whole set for [^...].
      for (int k = 0; k < 16; ++k) {
        std::uint16_t word = 0;
        for (int b = 0; b < 16; ++b)
          if (bits[k * 16 + b] != negate) word = static_cast<std::uint16_t>(word | (1u << b));
        w.push_back(word);
      }
      last = PLAIN;
    } else if (c == '\\') {
      const int v = ReadEscape(pat, n, i);
      if (v < 0) return fail(kInvalid);
      w.push_back(static_cast<std::uint16_t>(v));
      last = PLAIN;
    } else {
      w.push_back(c);
      last = PLAIN;
      ++i;
    }
  }
  w.push_back(END);
  prog.status = kOk;
  return prog;
}

// Keeps a reference to the program's words and a pointer to the text, so both must outlive it. The
// program must have compiled with kOk, since Search reads the first word unconditionally.
class Searcher {
 public:
  Searcher(const Program& prog, const unsigned char* text, std::size_t start, std::size_t end,
           long budget)
      : w_(prog.words), text_(text), start_(start), end_(end), budget_(budget) {}

  // (first, last) of the leftmost match; (1, 0) when none; nullopt when the
  // budget ran out.
  std::optional<std::pair<unsigned, unsigned>> Search() {
    // An anchored program can match only at start_, so one attempt is enough. Otherwise end_
    // itself is tried too, because an empty match may stand there.
    const std::size_t last = w_[0] == CARET ? start_ : end_;
    for (std::size_t p = start_; p <= last; ++p) {
      std::size_t stop = 0;
      if (MatchHere(0, p, stop)) {
        if (budget_ < 0) return std::nullopt;
        // The last index is inclusive: a match from 3 that stops at 5 gives (3, 4), and an empty
        // one at 3 gives (3, 2).
        return std::make_pair(static_cast<unsigned>(p), static_cast<unsigned>(stop - 1));
      }
      if (budget_ < 0) return std::nullopt;
    }
    return std::make_pair(1u, 0u);
  }

 private:
  std::size_t ElementSize(std::size_t at) const { return w_[at] == CLASS ? 17 : 1; }

  bool ElementTakes(std::size_t at, std::size_t pos) const {
    if (pos >= end_) return false;
    const unsigned char c = text_[pos];
    const std::uint16_t word = w_[at];
    if (word < 256) return c == word;
    if (word == DOT) return c != 10;
    if (word == CLASS) return (w_[at + 1 + c / 16] >> (c % 16)) & 1;
    return false;
  }

  // Walks plain elements in the loop and recurses only for what follows a quantifier. False means
  // either no match or no budget left, so callers test budget_ to tell them apart.
  bool MatchHere(std::size_t at, std::size_t pos, std::size_t& stop) {
    while (true) {
      if (--budget_ < 0) return false;
      const std::uint16_t word = w_[at];
      if (word == END) { stop = pos; return true; }
      // Anchors refer to the searched range, not to the whole text.
      if (word == CARET) { if (pos != start_) return false; ++at; continue; }
      if (word == DOLLAR) { if (pos != end_) return false; ++at; continue; }
      if (word == STAR || word == PLUS || word == QUEST) {
        const std::size_t elem = at + 1;
        const std::size_t rest = elem + ElementSize(elem);
        std::size_t taken = 0;
        std::size_t least = 0;
        if (word == QUEST) {
          taken = ElementTakes(elem, pos) ? 1 : 0;
        } else {
          if (word == PLUS) {
            if (!ElementTakes(elem, pos)) return false;
            least = 1;
          }
          while (ElementTakes(elem, pos + taken)) ++taken;
        }
        // Tries the longest run first and gives back one character at a time. With taken 3 and
        // least 1, k goes 3, 2, 1; the decrement after the test lets k reach 0 without an unsigned
        // underflow in the body.
        for (std::size_t k = taken + 1; k-- > least;) {
          if (MatchHere(rest, pos + k, stop)) return true;
          // Without this, an exhausted search would go on trying shorter runs at every level as it
          // unwinds.
          if (budget_ < 0) return false;
        }
        return false;
      }
      if (!ElementTakes(at, pos)) return false;
      at += ElementSize(at);
      ++pos;
    }
  }

  const std::vector<std::uint16_t>& w_;
  const unsigned char* text_;
  std::size_t start_, end_;
  long budget_;
};

}  // namespace regexp_reference
