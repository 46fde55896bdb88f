// CatalogueFile.h
//
// The message catalogue file: plain UTF-8 text, one file per module and
// language, installed as base/msgs/<language>/<module>.msg.
//
//   # comment (also after an entry)
//   module Portability
//   language usenglish
//   14 PathTooLong "The file path length of <%s> exceeds ... [%d]\n"
//     xml "<path>%s</path>"
//     html "<b>%s</b> is too long"
//
// The module and language lines come first. An entry is a number (1 to
// 2147483647), an alias (a letter or '_', then letters, digits, '_') and the
// text in double quotes with the escapes \n \t \r \\ \" and \uXXXX. An "xml"
// or "html" line gives the previous entry a sub-class; the stored sub-class
// is the text with "XML" or "HTML" in front. A line that breaks these rules is
// reported with its number and skipped; the rest of the file still counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace msgdisp {

struct CatalogueEntry {
  int num = 0;
  std::string alias;
  std::string text;  // UTF-8, escapes resolved
  bool hasXml = false;
  std::string xml;   // without the "XML" prefix
  bool hasHtml = false;
  std::string html;  // without the "HTML" prefix
  int line = 0;
};

struct CatalogueProblem {
  int line = 0;  // 0: the file as a whole
  std::string what;
};

struct ParsedCatalogue {
  std::string module;
  std::string language;
  std::vector<CatalogueEntry> entries;
  std::vector<CatalogueProblem> problems;
};

// Parses the text of one catalogue file. Never throws on bad input.
ParsedCatalogue ParseCatalogue(std::string_view text);

// A module or language name that may be used in a file name: letters,
// digits, '_', '-', '.', not starting with '.', at most 64 characters.
bool IsCatalogueName(std::string_view name);

// UTF-8 to wide text; a byte that does not start a valid sequence becomes
// the character of the same value, or with `escape` its surrogate escape
// U+DC80 + byte.
std::wstring DecodeUtf8(std::string_view text, bool escape = false);

// Appends the UTF-8 form of the code point `cp` to `out`.
void AppendUtf8(std::string& out, unsigned int cp);

}  // namespace msgdisp
