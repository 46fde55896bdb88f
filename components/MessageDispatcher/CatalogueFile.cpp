/*
 * Turns the text of a message catalogue into entries and a list of problems, and converts between
 * code points, UTF-8 and wide strings. ParseCatalogue() cuts the text into lines and gives them to
 * one Parser, which tells them apart by their first character or word. Module and language lines
 * must precede the entries, and xml and html lines attach to the entry before them. A bad line is
 * recorded with its number and skipped, so one mistake does not cost the rest of the file.
 */
#include "CatalogueFile.h"

#include <climits>
#include <map>

namespace msgdisp {

namespace {

// Counting the carriage return as blank lets files with CRLF line ends parse, as lines are cut at
// the newline alone.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAliasStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isAliasChar(char c) { return isAliasStart(c) || isDigit(c); }

void skipBlanks(std::string_view line, std::size_t& i) {
  while (i < line.size() && isBlank(line[i])) ++i;
}

// Stops at a quote or # as well, so `module Par#note` gives "Par" and `xml"..."` needs no blank.
// The result is empty when the line starts with such a character.
std::string_view word(std::string_view line, std::size_t& i) {
  const std::size_t start = i;
  while (i < line.size() && !isBlank(line[i]) && line[i] != '"' && line[i] != '#') ++i;
  return line.substr(start, i - start);
}


int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `i`; on failure `error` says why.
bool quoted(std::string_view line, std::size_t& i, std::string& out, std::string& error) {
  if (i >= line.size() || line[i] != '"') {
    error = "the text must stand in double quotes";
    return false;
  }
  ++i;
  while (i < line.size()) {
    const char c = line[i++];
    if (c == '"') return true;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash at the end of the line escapes nothing and ends as a missing closing quote.
    if (i >= line.size()) break;
    const char e = line[i++];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'u': {
        unsigned int cp = 0;
        for (int k = 0; k < 4; ++k) {
          const int h = i < line.size() ? hexValue(line[i]) : -1;
          if (h < 0) {
            error = "\\u needs four hexadecimal digits";
            return false;
          }
          cp = cp * 16 + static_cast<unsigned int>(h);
          ++i;
        }
        // A null character would cut the text short where it is passed on through c_str().
        if (cp == 0) {
          error = "\\u0000 is not allowed in a text";
          return false;
        }
        AppendUtf8(out, cp);
        break;
      }
      default:
        error = std::string("unknown escape \\") + e;
        return false;
    }
  }
  error = "the text has no closing double quote";
  return false;
}

// Nothing but blanks or a comment may follow.
bool restIsEmpty(std::string_view line, std::size_t i) {
  skipBlanks(line, i);
  return i >= line.size() || line[i] == '#';
}

constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

struct Parser {
  ParsedCatalogue result;
  std::map<int, int> firstLine;  // number -> line of its entry
  // Index of the entry that sub-class lines attach to; npos for none. An
  // index, not a pointer, so the entry list may grow freely.
  std::size_t last = kNoEntry;

  void problem(int line, std::string what) { result.problems.push_back({line, std::move(what)}); }

  // Checks the name before the field is written, so a bad line leaves the field as it was and a
  // later good one can still set it.
  void header(std::string_view key, std::string_view line, std::size_t i, int lineNo) {
    skipBlanks(line, i);
    const std::string_view name = word(line, i);
    std::string& field = key == "module" ? result.module : result.language;
    if (!IsCatalogueName(name) || !restIsEmpty(line, i)) {
      problem(lineNo, std::string("bad ") + std::string(key) + " name");
    } else if (!field.empty()) {
      problem(lineNo, std::string("the ") + std::string(key) + " is given twice");
    } else if (!result.entries.empty()) {
      problem(lineNo, std::string("the ") + std::string(key) + " line must come before the entries");
    } else {
      field = name;
    }
  }

  void subClass(std::string_view key, std::string_view line, std::size_t i, int lineNo) {
    skipBlanks(line, i);
    std::string text, error;
    if (!quoted(line, i, text, error) || !restIsEmpty(line, i)) {
      // An empty `error` means that the quoted text was fine and the rest of the line was not.
      problem(lineNo, error.empty() ? "unexpected text after the sub-class" : error);
      return;
    }
    if (last == kNoEntry) {
      problem(lineNo, "a sub-class line must follow an entry");
      return;
    }
    // A second line of the same kind for one entry replaces the first.
    if (key == "xml") {
      result.entries[last].hasXml = true;
      result.entries[last].xml = std::move(text);
    } else {
      result.entries[last].hasHtml = true;
      result.entries[last].html = std::move(text);
    }
  }

  void entry(std::string_view line, std::size_t i, int lineNo) {
    // Cleared before any check, so that sub-class lines after a rejected entry do not attach to
    // the entry before it.
    last = kNoEntry;
    long long num = 0;
    while (i < line.size() && isDigit(line[i])) {
      // Stops adding once the value is out of range but still consumes the digits, so long long
      // cannot overflow. For 99999999999 it stays at 9999999999, which the check below refuses.
      if (num <= INT_MAX) num = num * 10 + (line[i] - '0');
      ++i;
    }
    if (num < 1 || num > INT_MAX) {
      problem(lineNo, "the message number must lie between 1 and 2147483647");
      return;
    }
    if (i >= line.size() || !isBlank(line[i])) {
      problem(lineNo, "a blank must follow the message number");
      return;
    }
    skipBlanks(line, i);
    const std::size_t aliasStart = i;
    if (i >= line.size() || !isAliasStart(line[i])) {
      problem(lineNo, "bad alias");
      return;
    }
    while (i < line.size() && isAliasChar(line[i])) ++i;
    const std::string_view alias = line.substr(aliasStart, i - aliasStart);
    if (i >= line.size() || !isBlank(line[i])) {
      problem(lineNo, "bad alias");
      return;
    }
    skipBlanks(line, i);
    std::string text, error;
    if (!quoted(line, i, text, error)) {
      problem(lineNo, error);
      return;
    }
    if (!restIsEmpty(line, i)) {
      problem(lineNo, "unexpected text after the message text");
      return;
    }
    if (result.module.empty() || result.language.empty()) {
      problem(lineNo, "the module and language lines must come before the entries");
      return;
    }
    const int n = static_cast<int>(num);
    // The first entry of a number stands; the later one is reported with the line of the first.
    if (auto it = firstLine.find(n); it != firstLine.end()) {
      problem(lineNo, "message number " + std::to_string(n) + " is already given on line " +
                          std::to_string(it->second));
      return;
    }
    firstLine.emplace(n, lineNo);
    CatalogueEntry e;
    e.num = n;
    e.alias = alias;
    e.text = std::move(text);
    e.line = lineNo;
    result.entries.push_back(std::move(e));
    last = result.entries.size() - 1;
  }

  void parseLine(std::string_view line, int lineNo) {
    std::size_t i = 0;
    skipBlanks(line, i);
    // Leaves `last` alone, so blank and comment lines may stand between an entry and its sub-class
    // lines.
    if (i >= line.size() || line[i] == '#') return;
    if (isDigit(line[i])) {
      entry(line, i, lineNo);
      return;
    }
    const std::string_view key = word(line, i);
    if (key == "module" || key == "language") {
      last = kNoEntry;
      header(key, line, i, lineNo);
    } else if (key == "xml" || key == "html") {
      subClass(key, line, i, lineNo);
    } else {
      last = kNoEntry;
      problem(lineNo, "not a catalogue line");
    }
  }
};

}  // namespace

// Does not check `cp`; the ranges pick one to four bytes. 0x20AC takes the third branch: E0 | 2,
// 80 | 2 and 80 | 2C give E2 82 AC.
void AppendUtf8(std::string& out, unsigned int cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

ParsedCatalogue ParseCatalogue(std::string_view text) {
  Parser parser;
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first word.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  std::size_t start = 0;
  // With <= the last line is parsed even without a newline; after a final newline this adds one
  // empty line, which parseLine() ignores.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    parser.parseLine(text.substr(start, end - start), lineNo);
    start = end + 1;
  }
  if (parser.result.module.empty()) parser.problem(0, "the file has no module line");
  if (parser.result.language.empty()) parser.problem(0, "the file has no language line");
  // A member is not moved implicitly on return, so without std::move the whole result would be
  // copied.
  return std::move(parser.result);
}

// Names also serve as path parts in Catalogue::searchFiles(): slashes are not accepted, and
// refusing a leading dot rules out "." and "..".
bool IsCatalogueName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name)
    if (!isAliasChar(c) && c != '-' && c != '.') return false;
  return true;
}

// Decodes without failing: a byte that starts no valid sequence is put out by itself, and decoding
// resumes at the next byte. With `escape` it becomes 0xDC00 plus its value, so FF gives DCFF,
// which valid input cannot produce because surrogates are refused below.
std::wstring DecodeUtf8(std::string_view text, bool escape) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    unsigned int cp = 0;
    if (c < 0x80) {
      out.push_back(static_cast<wchar_t>(c));
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    // Still false for a stray continuation byte or a lead byte of F8 and above, where no length
    // was set.
    bool ok = extra > 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size()) { ok = false; break; }
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr unsigned int kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, values beyond Unicode and surrogates. C0 80 decodes to 0, below the
    // 0x80 that two bytes must reach.
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(static_cast<wchar_t>(escape ? 0xDC00 + c : c));
      // Skips one byte, not the whole supposed sequence: in E2 41 the E2 is put out alone and the
      // A is kept.
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(cp));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace msgdisp
