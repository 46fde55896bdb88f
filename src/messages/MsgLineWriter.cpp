/*
 * Cuts a text at its line feeds into paragraphs, breaks these into views of lead blanks plus a
 * range of the source, and then turns the views into bytes. Breaking finishes for the whole text
 * before writing starts, because whether a line gets an extra newline can depend on the line after
 * it. The views point into the caller's text, which must stay unchanged during the call.
 */
#include "messages/MsgLineWriter.h"

#include <cwchar>
#include <memory>
#include <vector>

#include "foundation/AsciiRuns.h"
#include "vexmar/foundation/CString.h"

namespace Port::detail {
namespace {

// The blanks line breaking cuts at (those of Port::wcsbreak).
bool isBreakBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// White space other than the newline (the newline rule of output()).
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\r'; }

// One broken line: `lead` blanks, the characters [begin, end), and a line
// feed when it ends its paragraph.
struct LineView {
  std::size_t lead;
  const wchar_t* begin;
  const wchar_t* end;
  bool feed;
};

bool allBlank(const LineView& l) {
  for (const wchar_t* p = l.begin; p != l.end; ++p)
    if (!isBlank(*p)) return false;
  return true;
}

// wcsbreak's paragraph breaking, as views into the text.
void breakParagraph(const wchar_t* p, const wchar_t* end, std::size_t width, std::size_t indent,
                    std::vector<LineView>& lines) {
  bool first = true;
  do {
    const std::size_t lead = first ? 0 : indent;
    // Width 0 means no limit. Otherwise `lead` must be below `width`, which the caller ensures;
    // the unsigned subtraction would wrap to a huge room.
    const std::size_t room = width == 0 ? static_cast<std::size_t>(end - p) : width - lead;
    LineView line{lead, p, end, false};
    if (static_cast<std::size_t>(end - p) <= room) {
      p = end;
    } else {
      // Reading `*cut` at p + room is in range, since more than `room` characters remain. With
      // width 7, "aaa bbb ccc" has a blank at index 7, so the line is "aaa bbb" and the next
      // starts at "ccc".
      const wchar_t* cut = p + room;
      while (cut > p && !isBreakBlank(*cut)) --cut;
      const wchar_t* last = cut;
      while (last > p && isBreakBlank(last[-1])) --last;
      // Without a blank to cut at after some text, the line is split at `room`, so the loop still
      // advances: "abcdefgh" at width 5 gives "abcde", then "fgh" if the indent is at most 2.
      if (last == p) {
        line.end = p + room;
        p += room;
      } else {
        line.end = last;
        p = cut;
      }
      while (p < end && isBreakBlank(*p)) ++p;
    }
    // An empty paragraph adds a line too; the caller's `lines.back()` relies on it.
    lines.push_back(line);
    first = false;
  } while (p < end);
}

// MsgLineTakesNewline on views.
bool takesNewline(bool endsEvery, const std::vector<LineView>& lines, std::size_t i) {
  if (endsEvery) return true;
  if (i + 1 >= lines.size()) return false;
  const LineView& line = lines[i];
  const LineView& next = lines[i + 1];
  if (line.lead == 0 && line.begin == line.end && line.feed) return false;  // exactly "\n"
  if (next.lead == 0 && next.begin == next.end && next.feed) return false;  // begins with "\n"
  if (next.feed && allBlank(next)) return false;                            // blanks and "\n"
  if (line.feed && !allBlank(line)) return false;
  return true;
}

void appendLine(std::string& out, const LineView& line) {
  const std::size_t n = static_cast<std::size_t>(line.end - line.begin);
  if (AllAscii(line.begin, n)) {
    const std::size_t at = out.size();
    out.resize(at + line.lead + n + (line.feed ? 1 : 0), ' ');
    char* to = out.data() + at + line.lead;
    NarrowAscii(to, line.begin, n);
    if (line.feed) to[n] = '\n';
    return;
  }
  // Outside ASCII: the whole line through the locale's conversion.
  std::wstring wide(line.lead, L' ');
  wide.append(line.begin, line.end);
  if (line.feed) wide.push_back(L'\n');
  std::unique_ptr<char[]> narrow(Port::wcstombs(wide.c_str()));
  // A null conversion leaves the line's text out, yet the caller may still add a newline.
  if (narrow) out += narrow.get();
}

}  // namespace

void AppendBrokenLines(std::string& out, Port_MsgMan::MsgType type, const wchar_t* text, int width,
                       int indent) {
  if (text == nullptr) return;
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t in = indent > 0 ? static_cast<std::size_t>(indent) : 0;
  // Leaves one column for text: width 10 with indent 12 uses indent 9.
  if (w != 0 && in >= w) in = w - 1;
  // Kept per thread to reuse its capacity; views left from an earlier call point into that call's
  // text, hence the clear.
  thread_local std::vector<LineView> lines;
  lines.clear();
  const wchar_t* p = text;
  while (*p != L'\0') {
    const wchar_t* feed = std::wcschr(p, L'\n');
    const wchar_t* end = feed != nullptr ? feed : p + std::wcslen(p);
    breakParagraph(p, end, w, in, lines);
    if (feed == nullptr) break;
    lines.back().feed = true;
    p = feed + 1;
  }
  const bool endsEvery = type == Port_MsgMan::MsgInternal || type == Port_MsgMan::MsgFatal ||
                         type == Port_MsgMan::MsgUserFatal;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    appendLine(out, lines[i]);
    if (takesNewline(endsEvery, lines, i)) out.push_back('\n');
  }
}

}  // namespace Port::detail
