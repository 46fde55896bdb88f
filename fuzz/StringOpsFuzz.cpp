// Fuzz target for the string operations that walk outside text: token walks
// in both forms, splitting with and without quotes, substring search,
// trimming and number conversion. Checks that every walk ends, that the
// tokens of a walk give the text back, and that the search agrees with the
// standard one.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vexmar/foundation/StringBase.h"

namespace {

using S = Port::StringBase<char>;

bool IsIn(char c, const std::string& set) { return c != '\0' && set.find(c) != std::string::npos; }

// The pieces of `text` between single delimiters.
std::vector<std::string> Pieces(const std::string& text, const std::string& delims) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (IsIn(c, delims)) pieces.emplace_back(); else pieces.back() += c;
  }
  return pieces;
}

void CheckWalks(const S& s, const std::string& text, const std::string& delims) {
  const std::vector<std::string> pieces = Pieces(text, delims);
  for (const auto how : {S::KeepEmptyTokens, S::SkipEmptyTokens}) {
    std::vector<std::string> got;
    Port_Range r;
    while (s.NextTokenRange(r, delims.c_str(), how)) {
      got.emplace_back(s.Extract(r).GetBuffer(), s.Extract(r).GetLength());
      if (got.size() > text.size() + 2) std::abort();  // a walk that does not end
    }
    if (!r.IsClear()) std::abort();
    std::vector<std::string> expected;
    if (!text.empty()) {
      for (const std::string& p : pieces) {
        if (how == S::KeepEmptyTokens || !p.empty()) expected.push_back(p);
      }
    }
    if (got != expected) std::abort();
  }
}

void CheckWithin(const S& s, const std::string& delims, unsigned int start, unsigned int end) {
  const Port_RangeXX within(start, end);
  for (const auto how : {S::KeepEmptyTokens, S::SkipEmptyTokens}) {
    Port_Range r;
    std::size_t steps = 0;
    while (s.NextTokenRange(within, &r, delims.c_str(), how)) {
      if (r.GetStartIndex() < start || r.GetEndIndex() > end || r.GetEndIndex() < r.GetStartIndex() ||
          r.GetEndIndex() >= s.GetLength()) {
        std::abort();
      }
      if (++steps > s.GetLength() + 2) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const unsigned int flags = data[0];
  const std::size_t delimCount = 1 + data[1] % 3;
  if (size < 2 + delimCount) return 0;
  const std::string delims(reinterpret_cast<const char*>(data + 2), delimCount);
  std::string text(reinterpret_cast<const char*>(data + 2 + delimCount), size - 2 - delimCount);
  const std::string cDelims = delims.c_str();  // a delimiter set ends at a NUL

  const S s(text.data(), static_cast<unsigned int>(text.size()));
  CheckWalks(s, text, cDelims);
  CheckWithin(s, cDelims, flags % 7, flags % 7 + data[3] % 11);

  // Split stops at the text's first NUL.
  const std::string cText = text.c_str();
  const std::vector<S> quoted = S::Split(cText.c_str(), cDelims.c_str(), flags & 1, "\"(", "\")");
  for (const S& t : quoted) {
    if (t.GetLength() > cText.size()) std::abort();
  }
  // Without quotes, Split gives the pieces of a walk.
  const std::vector<S> plain = S::Split(cText.c_str(), cDelims.c_str(), false);
  const std::vector<std::string> pieces = Pieces(cText, cDelims);
  if (plain.size() != (cText.empty() ? 0 : pieces.size())) std::abort();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (pieces[i] != plain[i].GetBuffer()) std::abort();
  }

  // A pattern from the text's tail, searched exactly.
  const std::size_t patternLength = std::min<std::size_t>(text.size(), flags % 24);
  const std::string pattern = text.substr(text.size() - patternLength);
  const std::size_t expected = std::string_view(text).find(pattern);
  const unsigned int found =
      s.GetIndexOfString(pattern.data(), static_cast<unsigned int>(pattern.size()), S::CaseSensitive);
  if (found != (expected == std::string_view::npos ? 0xFFFFFFFFu : expected)) std::abort();
  s.GetIndexOfString(pattern.data(), static_cast<unsigned int>(pattern.size()), S::CaseInsensitive);

  S trimmed(s);
  trimmed.Trim(cDelims.c_str(), static_cast<S::TrimType>(flags % 3));
  if (trimmed.GetLength() > s.GetLength()) std::abort();

  long long value = 0;
  double real = 0;
  s.ConvertToINT64(Port_RangeXX(0, 0xFFFFFFFFu), &value, static_cast<unsigned short>(flags % 40));
  s.GetD(Port_RangeXX(flags % 5, 0xFFFFFFFFu), &real);
  return 0;
}
