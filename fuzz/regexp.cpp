// Compiles and searches random patterns and texts with Port_Regexp and checks
// every status and match against the literal reference model.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RegexpReference.h"
#include "vexmar/system/Regexp.h"

namespace {

namespace ref = regexp_reference;

constexpr long kReferenceBudget = 200000;

[[noreturn]] void Mismatch(const char* what, const std::string& pattern, std::size_t textLen,
                           unsigned wantFirst, unsigned wantLast, const Port_Range& got) {
  std::fprintf(stderr, "%s: pattern of %zu bytes, text of %zu: want (%u, %u), got (%u, %u)\n",
               what, pattern.size(), textLen, wantFirst, wantLast, got.GetStartIndex(),
               got.GetEndIndex());
  std::abort();
}

// A result is the cleared range or a range inside [begin, end].
void CheckShape(const Port_Range& r, std::size_t begin, std::size_t end) {
  if (r.IsClear()) return;
  const std::size_t first = r.GetStartIndex();
  const std::size_t stop = static_cast<unsigned>(r.GetEndIndex() + 1u);  // (p, p - 1) is empty
  if (first < begin || first > end || stop < first || stop > end) std::abort();
}

void Compare(const char* what, const ref::Program& model, const std::string& pattern,
             const unsigned char* text, std::size_t begin, std::size_t end, const Port_Range& got) {
  CheckShape(got, begin, end);
  if (model.status != ref::kOk) {
    if (!got.IsClear()) Mismatch(what, pattern, end, 1, 0, got);
    return;
  }
  ref::Searcher searcher(model, text, begin, end, kReferenceBudget);
  const auto want = searcher.Search();
  if (!want) return;  // the model ran out of budget: nothing to compare with
  if (want->first != got.GetStartIndex() || want->second != got.GetEndIndex())
    Mismatch(what, pattern, end, want->first, want->second, got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size < 4) return 0;
  // Header: pattern length (9 bits), search start, range start and end.
  std::size_t patternLen = data[0] | ((data[1] & 1u) << 8);
  const unsigned startSeed = data[1] >> 1;
  const unsigned rangeStart = data[2];
  const unsigned rangeEnd = data[3] == 0xFF ? 0xFFFFFFFFu : data[3];
  data += 4;
  size -= 4;
  if (patternLen > size) patternLen = size;
  const std::string pattern(reinterpret_cast<const char*>(data), patternLen);
  const unsigned char* text = data + patternLen;
  const std::size_t textLen = size - patternLen;

  // The C-string constructor sees the pattern up to its first NUL.
  const Port_Regexp re(pattern.c_str());
  const std::size_t cLen = std::strlen(pattern.c_str());
  const ref::Program model = ref::Compile(reinterpret_cast<const unsigned char*>(pattern.data()), cLen);
  if (static_cast<int>(re.GetStatus()) != model.status) {
    std::fprintf(stderr, "status: pattern of %zu bytes: want %d, got %d\n", cLen, model.status,
                 static_cast<int>(re.GetStatus()));
    std::abort();
  }

  const char* chars = reinterpret_cast<const char*>(text);
  const unsigned length = static_cast<unsigned>(textLen);
  const unsigned start = textLen == 0 ? startSeed % 2 : startSeed % (length + 2);

  // Length form from a start.
  const Port_Range fromStart = re.GetRangeOfMatch(chars, length, start);
  if (start > length) {
    if (!fromStart.IsClear()) std::abort();
  } else {
    Compare("length form", model, pattern, text, start, textLen, fromStart);
  }

  // Length form over a range, clipped to the text.
  const Port_RangeXX sel(rangeStart, rangeEnd);
  const Port_Range fromRange = re.GetRangeOfMatch(chars, length, sel);
  if (rangeStart > length) {
    if (!fromRange.IsClear()) std::abort();
  } else {
    const std::size_t stop = std::min<std::size_t>(std::size_t{rangeEnd} + 1, textLen);
    Compare("range form", model, pattern, text, rangeStart, std::max<std::size_t>(stop, rangeStart),
            fromRange);
  }

  // C-string forms on a terminated copy: the text ends at its first NUL.
  const std::string terminated(chars, textLen);
  const std::size_t cText = std::strlen(terminated.c_str());
  const Port_Range cStart = re.GetRangeOfMatch(terminated.c_str(), start);
  if (start > cText) {
    if (!cStart.IsClear()) std::abort();
  } else {
    Compare("C-string form", model, pattern, text, start, cText, cStart);
  }
  const Port_Range cRange = re.GetRangeOfMatch(terminated.c_str(), sel);
  if (rangeStart > cText) {
    if (!cRange.IsClear()) std::abort();
  } else {
    const std::size_t stop = std::min<std::size_t>(std::size_t{rangeEnd} + 1, cText);
    Compare("C-string range form", model, pattern, text, rangeStart,
            std::max<std::size_t>(stop, rangeStart), cRange);
  }

  // Copies search alike.
  const Port_Regexp copy(re);
  const Port_Range again = copy.GetRangeOfMatch(chars, length, start);
  if (again.GetStartIndex() != fromStart.GetStartIndex() ||
      again.GetEndIndex() != fromStart.GetEndIndex())
    std::abort();
  return 0;
}
