// Backtracking search of a compiled program with bounded work.
//
// Matching follows the program greedily: a repeated element first takes as
// many characters as it can, then gives them back one at a time while the
// rest of the program fails. Whether the rest of the program matches from a
// position depends only on that position (the start anchor can only be the
// first element), and any success ends the whole search, so every failure is
// final for the rest of the search. The matcher records, per quantified
// element and position, that repeating from there has failed; each such
// (element, position) pair is then walked at most once per search, which
// bounds the work by the text length times the program length.
#include <cstring>
#include <memory>
#include <vector>

#include "system/RegexpProgram.h"

namespace Port::detail {
namespace {

constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// Failure marks of one repeated element, in chunks allocated when first
// written, so that a search that ends early on a long text stays cheap.
class FailureMarks {
 public:
  bool Test(std::size_t index) const {
    const std::size_t chunk = index >> kChunkShift;
    if (chunk >= chunks_.size() || !chunks_[chunk]) return false;
    const std::size_t bit = index & kChunkMask;
    return (chunks_[chunk][bit >> 6] >> (bit & 63)) & 1u;
  }

  void Set(std::size_t index, std::size_t positions) {
    const std::size_t chunk = index >> kChunkShift;
    if (chunks_.empty()) chunks_.resize((positions >> kChunkShift) + 1);
    if (!chunks_[chunk]) chunks_[chunk].reset(new std::uint64_t[kChunkWords]());
    const std::size_t bit = index & kChunkMask;
    chunks_[chunk][bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }

 private:
  static constexpr std::size_t kChunkShift = 15;
  static constexpr std::size_t kChunkMask = (std::size_t{1} << kChunkShift) - 1;
  static constexpr std::size_t kChunkWords = (std::size_t{1} << kChunkShift) / 64;

  std::vector<std::unique_ptr<std::uint64_t[]>> chunks_;
};

class Matcher {
 public:
  Matcher(const RegexpProgram& prog, const char* text, std::size_t begin, std::size_t end)
      : nodes_(prog.nodes),
        text_(reinterpret_cast<const unsigned char*>(text)),
        begin_(begin),
        end_(end),
        marks_(prog.repeatCount) {}

  // The end of the match of nodes[i..] from p, or kNoMatch.
  std::size_t Match(std::size_t i, std::size_t p) {
    for (;; ++i) {
      const RegexpNode& node = nodes_[i];
      if (node.quantifier != 0) return MatchRepeat(i, p);
      switch (node.kind) {
        case RegexpNode::kStop:
          return p;
        case RegexpNode::kStartAnchor:
          if (p != begin_) return kNoMatch;
          break;
        case RegexpNode::kEndAnchor:
          if (p != end_) return kNoMatch;
          break;
        default:
          if (p == end_ || !node.Takes(text_[p])) return kNoMatch;
          ++p;
          break;
      }
    }
  }

 private:
  std::size_t MatchRepeat(std::size_t i, std::size_t p) {
    const RegexpNode& node = nodes_[i];
    const bool here = p < end_ && node.Takes(text_[p]);
    if (node.quantifier == kWordQuestion) return MatchOptional(i, p, here);
    if (node.quantifier == kWordPlus) return here ? MatchStar(i, p + 1) : kNoMatch;
    return MatchStar(i, p);
  }

  // '?' from p: once when the element matches here, then not at all.
  std::size_t MatchOptional(std::size_t i, std::size_t p, bool here) {
    FailureMarks& marks = marks_[nodes_[i].memoSlot];
    if (marks.Test(p - begin_)) return kNoMatch;
    if (here) {
      const std::size_t m = Match(i + 1, p + 1);
      if (m != kNoMatch) return m;
    }
    const std::size_t m = Match(i + 1, p);
    if (m == kNoMatch) marks.Set(p - begin_, end_ - begin_);
    return m;
  }

  // '*' from p: the rest is tried after the longest run, then after each
  // shorter one. A failure mark at q says the rest failed after every run
  // length from q to the end of q's run, so the walk stops below it.
  std::size_t MatchStar(std::size_t i, std::size_t p) {
    const RegexpNode& node = nodes_[i];
    FailureMarks& marks = marks_[node.memoSlot];
    if (marks.Test(p - begin_)) return kNoMatch;
    std::size_t top = p;
    while (top < end_ && node.Takes(text_[top]) && !marks.Test(top + 1 - begin_)) ++top;
    for (std::size_t q = top;; --q) {
      const std::size_t m = Match(i + 1, q);
      if (m != kNoMatch) return m;
      marks.Set(q - begin_, end_ - begin_);
      if (q == p) return kNoMatch;
    }
  }

  const RegexpNode* nodes_;
  const unsigned char* text_;
  std::size_t begin_;
  std::size_t end_;
  std::vector<FailureMarks> marks_;
};

// The next position at or after p where the first node can start a match,
// or end when there is none (end itself is tried by the caller only when the
// first node can match empty).
std::size_t NextCandidate(const RegexpProgram& prog, const unsigned char* text, std::size_t p,
                          std::size_t end) {
  const RegexpNode& first = prog.nodes[0];
  if (first.quantifier == kWordStar || first.quantifier == kWordQuestion) return p;
  if (first.kind == RegexpNode::kLiteral) {
    const std::size_t prefix = prog.literalPrefix > 0 ? prog.literalPrefix : 1;
    while (p < end) {
      const void* hit = std::memchr(text + p, first.literal, end - p);
      if (hit == nullptr) return end;
      p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text);
      std::size_t k = 1;
      while (k < prefix && p + k < end && text[p + k] == prog.nodes[k].literal) ++k;
      if (k == prefix) return p;
      if (p + k >= end) return end;  // too little text left for the prefix
      ++p;
    }
    return end;
  }
  if (first.kind == RegexpNode::kAny || first.kind == RegexpNode::kClass) {
    while (p < end && !first.Takes(text[p])) ++p;
    return p;
  }
  return p;  // end anchor or stop
}

}  // namespace

Port_Range SearchRegexp(const RegexpProgram& prog, const char* text, std::size_t begin,
                        std::size_t end) {
  Port_Range cleared;
  if (prog.status != Port_Regexp::StatusOk) return cleared;
  Matcher matcher(prog, text, begin, end);
  const auto found = [](std::size_t start, std::size_t stop) {
    return Port_RangeXX(static_cast<unsigned int>(start), static_cast<unsigned int>(stop - 1));
  };
  if (prog.nodes[0].kind == RegexpNode::kStartAnchor) {
    const std::size_t m = matcher.Match(0, begin);
    return m != kNoMatch ? found(begin, m) : cleared;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t p = begin;; ++p) {
    p = NextCandidate(prog, bytes, p, end);
    const std::size_t m = matcher.Match(0, p);
    if (m != kNoMatch) return found(p, m);
    if (p >= end) return cleared;
  }
}

}  // namespace Port::detail
