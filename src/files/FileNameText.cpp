// FileNameText.cpp
//
// Text operations of the file-name sources, and the resolution of "." and
// ".." path components.
#include <cstring>

#include "files/FileNameImp.h"

namespace Port::detail {

namespace {
constexpr unsigned int npos = NameText::npos;
}  // namespace

unsigned int FindText(const NameText& s, const char* pattern, unsigned int from) {
  return Port::FindText(s.GetBuffer(), s.GetLength(), from, pattern,
                          static_cast<unsigned int>(std::strlen(pattern)), false);
}

NameText Slice(const NameText& s, unsigned int start, unsigned int count) {
  if (start >= s.GetLength()) return NameText();
  const unsigned int left = s.GetLength() - start;
  return s.Extract(Port_RangeXL(start, count < left ? count : left));
}

bool StartsWith(const NameText& s, char c) { return s.GetLength() > 0 && s.GetBuffer()[0] == c; }

bool EndsWith(const NameText& s, char c) {
  return s.GetLength() > 0 && s.GetBuffer()[s.GetLength() - 1] == c;
}

bool StartsWithNoCase(const NameText& s, const char* prefix, unsigned int n) {
  if (s.GetLength() < n) return false;
  return n == 0 || s.Compare(Port_RangeXL(0, n), prefix, n, NameText::CaseInsensitive) == 0;
}

void DropLast(NameText& s, char c) {
  if (EndsWith(s, c)) s.Truncate(s.GetLength() - 1);
}

void CollapseBackslashes(NameText& s) {
  if (FindText(s, "\\\\") == npos) return;
  NameText out;
  const char* text = s.GetBuffer();
  for (unsigned int i = 0; i < s.GetLength(); ++i)
    if (text[i] != '\\' || i == 0 || text[i - 1] != '\\') out += text[i];
  s = out;
}

namespace {

// Removes every component that is exactly ".": a ".\\" at the start or
// after a backslash. A dot that ends a longer component ("dir.\\") stays.
void RemoveDotComponents(NameText& p) {
  unsigned int at = 0;
  while ((at = FindText(p, ".\\", at)) != npos) {
    if (at == 0 || p.GetBuffer()[at - 1] == '\\') {
      p.Remove(Port_RangeXL(at, 2));
    } else {
      ++at;
    }
  }
}

// Resolves "\\..\\" components from the left: one at the start of the path
// is dropped (nothing goes above the root); any other removes the component
// before it. Stops at the first ".." that follows the leading component of a
// relative path, which has nothing before it to remove.
void ResolveParentComponents(NameText& p) {
  unsigned int at;
  while ((at = FindText(p, "\\..\\")) != npos) {
    if (at == 0) {
      p.Remove(Port_RangeXL(0, 3));
      continue;
    }
    unsigned int before = at;
    while (before > 0 && p.GetBuffer()[before - 1] != '\\') --before;
    if (before == 0) return;
    p.Remove(Port_RangeXX(before - 1, at + 2));
  }
}

}  // namespace

NameText NormalizePath(const NameText& path) {
  NameText p = path;
  RemoveDotComponents(p);
  ResolveParentComponents(p);
  return p;
}

}  // namespace Port::detail
