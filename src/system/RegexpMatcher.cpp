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
//
// Start positions are filtered before matching: by the literal prefix
// (found with memchr on its rarest character), by the first characters of
// the program (a 256-entry table), and by a character that every match
// holds: a match cannot start where the text before the next such character
// holds one that no element takes.
#include <bit>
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

  // The first marked index in [from, to), or `to`.
  std::size_t FirstSet(std::size_t from, std::size_t to) const {
    while (from < to) {
      const std::size_t chunk = from >> kChunkShift;
      if (chunk >= chunks_.size()) return to;
      const std::size_t chunkEnd = (chunk + 1) << kChunkShift;
      if (!chunks_[chunk]) {
        from = chunkEnd;
        continue;
      }
      const std::uint64_t* words = chunks_[chunk].get();
      for (; from < to && from < chunkEnd; from = (from | 63) + 1) {
        const std::size_t bit = from & kChunkMask;
        const std::uint64_t w = words[bit >> 6] >> (bit & 63);
        if (w != 0) {
          const std::size_t found = from + static_cast<std::size_t>(std::countr_zero(w));
          return found < to ? found : to;
        }
      }
    }
    return to;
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
      : prog_(prog),
        nodes_(prog.nodes.data()),
        text_(reinterpret_cast<const unsigned char*>(text)),
        begin_(begin),
        end_(end),
        marks_(prog.repeatCount) {}

  // The leftmost match as (start, stop), stop one past its last character.
  bool Search(std::size_t& start, std::size_t& stop) {
    if (nodes_[0].kind == RegexpNode::kStartAnchor) {
      start = begin_;
      stop = Match(0, begin_);
      return stop != kNoMatch;
    }
    if (SearchesByRest()) return SearchByRest(start, stop);
    for (std::size_t p = NextStart(begin_); p <= end_; p = NextStart(p)) {
      std::size_t next = p + 1;
      const std::size_t m = nodes_[0].quantifier != 0 ? MatchFirstRepeat(p, next) : Match(0, p);
      if (m != kNoMatch) {
        start = p;
        stop = m;
        return true;
      }
      p = next;
    }
    return false;
  }

 private:
  // A first element repeated with '*' or '+' whose rest needs a character
  // that the element does not take: from any start the element's run ends
  // at the first character it does not take, and only there can the rest
  // begin. So the rest's own first characters are what the search looks for.
  bool SearchesByRest() const {
    const RegexpNode& first = nodes_[0];
    return (first.quantifier == kWordStar || first.quantifier == kWordPlus) && first.restOnlyAfterRun &&
           !nodes_[1].leadOptional;
  }

  // The leftmost match of such a program. A start p ends its run at some q
  // and then matches exactly when the rest matches from q; later starts end
  // their runs at the same or later q. So the first q, in text order, where
  // the rest matches and that some start reaches gives the leftmost match,
  // which starts where the run of the element before q begins (for '+' the
  // run must hold a character). Runs ending at different q are disjoint, so
  // every character is looked at a bounded number of times.
  //
  // Where the character before q is not in the run (or q is the search's
  // start), every start whose run ends at q or later lies at q or later, so
  // the starts that the required character rules out are skipped from there.
  bool SearchByRest(std::size_t& start, std::size_t& stop) {
    const RegexpNode& first = nodes_[0];
    const ByteSet& lead = nodes_[1].lead;
    const bool needsOne = first.quantifier == kWordPlus;
    const bool filtered = prog_.required >= 0;
    std::size_t window = 0;  // starts up to here were judged by Feasible
    bool judged = false;
    for (std::size_t q = begin_; q < end_; ++q) {
      if (filtered && (!judged || q > window) && (q == begin_ || !first.takes.Has(text_[q - 1]))) {
        q = Feasible(q);
        if (q >= end_) return false;
        window = required_;
        judged = true;
      }
      if (!lead.Has(text_[q])) continue;
      std::size_t p = q;
      while (p > begin_ && first.takes.Has(text_[p - 1])) --p;
      if (needsOne && p == q) continue;
      const std::size_t m = Match(1, q);
      if (m != kNoMatch) {
        start = p;
        stop = m;
        return true;
      }
    }
    return false;
  }

  // False when nodes[i..] cannot match from p, judged by the next character.
  bool MayStart(std::size_t i, std::size_t p) const {
    const RegexpNode& node = nodes_[i];
    return node.leadOptional || (p < end_ && node.lead.Has(text_[p]));
  }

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
        case RegexpNode::kChar:
          if (p == end_ || !node.takes.Has(text_[p])) return kNoMatch;
          ++p;
          break;
      }
    }
  }

  std::size_t MatchRepeat(std::size_t i, std::size_t p) {
    const RegexpNode& node = nodes_[i];
    const bool here = p < end_ && node.takes.Has(text_[p]);
    if (node.quantifier == kWordQuestion) return MatchOptional(i, p, here);
    if (node.quantifier == kWordPlus) return here ? MatchStar(i, p + 1) : kNoMatch;
    return MatchStar(i, p);
  }

  // The rest after node i from q, skipped when its next character rules it out.
  std::size_t MatchRest(std::size_t i, std::size_t q) {
    return MayStart(i + 1, q) ? Match(i + 1, q) : kNoMatch;
  }

  // '?' from p: once when the element matches here, then not at all.
  std::size_t MatchOptional(std::size_t i, std::size_t p, bool here) {
    FailureMarks& marks = marks_[nodes_[i].memoSlot];
    if (marks.Test(p - begin_)) return kNoMatch;
    if (here) {
      const std::size_t m = MatchRest(i, p + 1);
      if (m != kNoMatch) return m;
    }
    const std::size_t m = MatchRest(i, p);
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
    const std::size_t top = RunBelowMarks(node, marks, p);
    if (node.restOnlyAfterRun) {
      const std::size_t m = MatchRest(i, top);
      if (m != kNoMatch) return m;
      for (std::size_t q = p; q <= top; ++q) marks.Set(q - begin_, end_ - begin_);
      return kNoMatch;
    }
    for (std::size_t q = top;; --q) {
      const std::size_t m = MatchRest(i, q);
      if (m != kNoMatch) return m;
      marks.Set(q - begin_, end_ - begin_);
      if (q == p) return kNoMatch;
    }
  }

  // The end of the run of node's characters from p, or the position before
  // the first marked one inside the run, whichever comes first. The run is
  // read in blocks, each then checked for marks, so a walk that a mark cuts
  // short reads a bounded stretch past the mark.
  std::size_t RunBelowMarks(const RegexpNode& node, const FailureMarks& marks, std::size_t p) const {
    constexpr std::size_t kBlock = 64;
    std::size_t top = p;
    for (;;) {
      const std::size_t limit = end_ - top > kBlock ? top + kBlock : end_;
      const std::size_t t = RunEnd(node, top, limit);
      const std::size_t marked = marks.FirstSet(top + 1 - begin_, t + 1 - begin_) + begin_;
      if (marked <= t) return marked - 1;
      if (t < limit || t == end_) return t;
      top = t;
    }
  }

  // A quantified first element is reached only from here, with rising start
  // positions, so it needs no marks: when it fails from p, every later start
  // inside the same run tries a subset of the same rests, and `next` moves
  // past the run.
  std::size_t MatchFirstRepeat(std::size_t p, std::size_t& next) {
    const RegexpNode& node = nodes_[0];
    const bool here = p < end_ && node.takes.Has(text_[p]);
    if (node.quantifier == kWordQuestion) {
      if (here) {
        const std::size_t m = MatchRest(0, p + 1);
        if (m != kNoMatch) return m;
      }
      return MatchRest(0, p);
    }
    std::size_t low = p;
    if (node.quantifier == kWordPlus) {
      if (!here) return kNoMatch;
      low = p + 1;
    }
    const std::size_t top = RunEnd(node, low, end_);
    next = top + 1;
    if (node.restOnlyAfterRun) return MatchRest(0, top);
    for (std::size_t q = top;; --q) {
      const std::size_t m = MatchRest(0, q);
      if (m != kNoMatch || q == low) return m;
    }
  }

  // The first position in [p, limit) whose character the element does not
  // take, or `limit`: memchr when it takes all but one character, else its
  // table, four characters a step.
  std::size_t RunEnd(const RegexpNode& node, std::size_t p, std::size_t limit) const {
    if (node.excluded >= 0) {
      const void* hit = p < limit ? std::memchr(text_ + p, node.excluded, limit - p) : nullptr;
      return hit != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text_) : limit;
    }
    const std::uint8_t* has = node.takes.has;
    while (limit - p >= 4) {
      if (!has[text_[p]]) return p;
      if (!has[text_[p + 1]]) return p + 1;
      if (!has[text_[p + 2]]) return p + 2;
      if (!has[text_[p + 3]]) return p + 3;
      p += 4;
    }
    while (p < limit && has[text_[p]]) ++p;
    return p;
  }

  // The first position in [p, limit) whose character is in `set`, or `limit`.
  std::size_t FindIn(const ByteSet& set, std::size_t p, std::size_t limit) const {
    const std::uint8_t* has = set.has;
    while (limit - p >= 4) {
      if (has[text_[p]]) return p;
      if (has[text_[p + 1]]) return p + 1;
      if (has[text_[p + 2]]) return p + 2;
      if (has[text_[p + 3]]) return p + 3;
      p += 4;
    }
    while (p < limit && !has[text_[p]]) ++p;
    return p;
  }

  // The first start at or after p that neither the required character nor
  // the first characters rule out; past the end when there is none.
  std::size_t NextStart(std::size_t p) {
    for (;;) {
      const std::size_t feasible = Feasible(p);
      if (feasible > end_) return feasible;
      const std::size_t candidate = NextCandidate(feasible);
      if (candidate == feasible || candidate > end_) return candidate;
      p = candidate;
    }
  }

  // The first start at or after p that the required character allows. A
  // match from a start at or after p holds the first required character r
  // at or after p, so all of [start, r] are characters some element takes;
  // starts before the last other character in [p, r) are ruled out. Past the
  // end when no required character is left. Asked with rising p, each part
  // of the text is read once.
  std::size_t Feasible(std::size_t p) {
    if (prog_.required < 0) return p;
    if (!requiredKnown_ || p > required_) {
      requiredKnown_ = true;
      const void* hit = p < end_ ? std::memchr(text_ + p, prog_.required, end_ - p) : nullptr;
      if (hit == nullptr) {
        required_ = floor_ = end_ + 1;
        return floor_;
      }
      required_ = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text_);
      std::size_t s = required_;
      while (s > p && prog_.spans.Has(text_[s - 1])) --s;
      floor_ = s;
    }
    return p > floor_ ? p : floor_;
  }

  // The first start position at or after p that the first characters allow;
  // past the end when there is none.
  std::size_t NextCandidate(std::size_t p) const {
    const RegexpNode& first = nodes_[0];
    if (first.leadOptional) return p;
    if (prog_.literalPrefix > 0) return NextLiteralPrefix(p);
    p = FindIn(first.lead, p, end_);
    return p < end_ ? p : end_ + 1;
  }

  // The first position at or after p where the literal prefix stands, found
  // through its probe character.
  std::size_t NextLiteralPrefix(std::size_t p) const {
    const std::size_t prefix = prog_.literalPrefix;
    const std::size_t probe = prog_.prefixProbe;
    const unsigned char key = nodes_[probe].literal;
    while (end_ - p >= prefix) {  // room left for the prefix
      const void* hit = std::memchr(text_ + p + probe, key, end_ - p - probe - (prefix - 1 - probe));
      if (hit == nullptr) break;
      p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text_) - probe;
      std::size_t k = 0;
      while (k < prefix && text_[p + k] == nodes_[k].literal) ++k;
      if (k == prefix) return p;
      ++p;
    }
    return end_ + 1;
  }

  const RegexpProgram& prog_;
  const RegexpNode* nodes_;
  const unsigned char* text_;
  std::size_t begin_;
  std::size_t end_;
  std::vector<FailureMarks> marks_;
  // The required character's first place at or after the last start asked
  // of Feasible, and the first start it allows.
  bool requiredKnown_ = false;
  std::size_t required_ = 0;
  std::size_t floor_ = 0;
};

}  // namespace

Port_Range SearchRegexp(const RegexpProgram& prog, const char* text, std::size_t begin,
                        std::size_t end) {
  if (prog.status != Port_Regexp::StatusOk) return Port_Range();
  std::size_t start = 0;
  std::size_t stop = 0;
  if (!Matcher(prog, text, begin, end).Search(start, stop)) return Port_Range();
  return Port_RangeXX(static_cast<unsigned int>(start), static_cast<unsigned int>(stop - 1));
}

}  // namespace Port::detail
