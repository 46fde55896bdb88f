// Line breaking of UT_STR: BreakString() and its wide forms.
#include <string>
#include <vector>

#include "vexmar/foundation/UtStr.h"

namespace {

constexpr int kDefaultIndent = 3;
constexpr int kMaxIndent = 10;
constexpr int kMinTextWidth = 10;

template <class C>
bool IsBlankOrControl(C c) {
  return (c >= 0 && c <= 32) || c == 127;
}

// A line of only blanks and control characters that holds a line feed is
// reduced to its line feeds.
template <class C>
void ReduceEmptyLine(std::basic_string<C>& line) {
  bool hasLineFeed = false;
  for (C c : line) {
    if (!IsBlankOrControl(c)) return;
    if (c == C('\n')) hasLineFeed = true;
  }
  if (!hasLineFeed) return;
  std::basic_string<C> feeds;
  for (C c : line)
    if (c == C('\n')) feeds.push_back(c);
  line.swap(feeds);
}

// Length of the next piece of `p` (at most `avail` characters of the text
// up to the next line feed) and how many characters it consumes, the
// dropped blank included.
template <class C>
void NextPiece(const C* p, std::size_t avail, std::size_t* take, std::size_t* consume) {
  std::size_t segment = 0;
  while (p[segment] != 0 && p[segment] != C('\n')) ++segment;
  if (segment <= avail) {
    *take = *consume = segment;
    return;
  }
  // The last blank that still leaves the line within the width; a blank
  // right after a full line ends it too, since it is dropped.
  std::size_t blank = avail;
  while (blank > 0 && p[blank] != C(' ')) --blank;
  if (blank > 0) {
    *take = blank;
    *consume = blank + 1;
  } else {
    *take = *consume = avail;
  }
}

template <class C>
C** BreakText(const C* text, int width, int* count, int indent) {
  if (count != nullptr) *count = 0;
  if (text == nullptr) return nullptr;
  if (indent < 0 || indent > kMaxIndent) indent = kDefaultIndent;
  if (width < indent + kMinTextWidth) width = indent + kMinTextWidth;

  std::vector<std::basic_string<C>> lines;
  const C* p = text;
  do {
    const bool first = lines.empty();
    std::basic_string<C> line;
    if (*p == C('\n')) {
      line.push_back(C('\n'));
      ++p;
    }
    if (!first) line.append(static_cast<std::size_t>(indent), C(' '));
    const std::size_t avail = static_cast<std::size_t>(first ? width : width - indent);
    std::size_t take = 0;
    std::size_t consume = 0;
    NextPiece(p, avail, &take, &consume);
    line.append(p, take);
    p += consume;
    ReduceEmptyLine(line);
    lines.push_back(std::move(line));
  } while (*p != 0);

  C** result = new C*[lines.size() + 1];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    result[i] = new C[lines[i].size() + 1];
    lines[i].copy(result[i], lines[i].size());
    result[i][lines[i].size()] = 0;
  }
  result[lines.size()] = nullptr;
  if (count != nullptr) *count = static_cast<int>(lines.size());
  return result;
}

}  // namespace

char** UT_STR::BreakString(const char* text, int width, int* count, int indent) {
  return BreakText(text, width, count, indent);
}

char** UT_STR::BreakString(const char* text, short width, short* count, short indent) {
  int n = 0;
  char** lines = BreakText(text, width, &n, indent);
  if (count != nullptr) *count = static_cast<short>(n);
  return lines;
}

wchar_t** UT_STR::WBreakString(const wchar_t* text, int width, int* count, int indent) {
  return BreakText(text, width, count, indent);
}
