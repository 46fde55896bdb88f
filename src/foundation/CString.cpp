#include "vexmar/foundation/CString.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include <strings.h>

#include "platform/Environment.h"

namespace Port {

namespace {

// Table of the reflected CRC-32 polynomial, one entry per byte value.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// First character of `text` after leading white space, as strtol skips it.
const char* SkipSpace(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

// Offset of the scrambling at position `i` of a text.
unsigned char ScrambleOffset(std::size_t i) { return static_cast<unsigned char>(i % 31 + 1); }

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Control characters of the C0 and C1 sets and DEL, line feed included.
bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

int NullNumber(char** end) {
  if (end != nullptr) *end = nullptr;
  return 0;
}

}  // namespace

char* strdup(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

wchar_t* wcsdup(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::wcslen(text) + 1;
  wchar_t* copy = new wchar_t[n];
  std::wmemcpy(copy, text, n);
  return copy;
}

int stricmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
  // The C library's comparison folds with the same tables as tolower and is
  // vectorised; this is the comparison behind every case-blind string test.
  return ::strcasecmp(a, b);
}

// A null text converts to 0 and gives a null end pointer.
long long strtoi64(const char* text, char** end, int base) {
  if (text == nullptr) return NullNumber(end);
  return std::strtoll(text, end, base);
}

unsigned long long strtoui64(const char* text, char** end, int base) {
  if (text == nullptr) return NullNumber(end);
  return std::strtoull(text, end, base);
}

unsigned int strtoui32(const char* text, char** end, int base) {
  if (text == nullptr) return NullNumber(end);
  const int savedErrno = errno;
  errno = 0;
  const unsigned long long raw = std::strtoull(text, end, base);
  const bool overflow = errno == ERANGE;
  errno = savedErrno;
  // strtoull negates a '-' form in 64 bits; take the magnitude back to check
  // it against the 32-bit range before negating in 32 bits.
  const bool negative = *SkipSpace(text) == '-';
  const unsigned long long magnitude = negative ? 0ull - raw : raw;
  if (overflow || magnitude > UINT_MAX) {
    errno = ERANGE;
    return UINT_MAX;
  }
  const unsigned int value = static_cast<unsigned int>(magnitude);
  return negative ? 0u - value : value;
}

char* uitoa(char* out, unsigned int value) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = '\0';
  return out;
}

unsigned int strcrc32(const char* bytes, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  if (bytes != nullptr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

namespace {

// Undecodable bytes travel through wide text as the lone surrogates
// U+DC80 + byte, which no valid text holds.
constexpr wchar_t kEscapeBase = 0xDC00;
bool isByteEscape(wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// `text` converted from the locale's encoding; a byte that does not start a
// valid sequence becomes `escape` + the byte.
wchar_t* toWide(const char* text, wchar_t escape) {
  if (text == nullptr) return nullptr;
  const std::size_t length = std::strlen(text);
  wchar_t* out = new wchar_t[length + 1];  // never more characters than bytes
  std::size_t n = 0;
  std::mbstate_t state{};
  const char* p = text;
  const char* const end = text + length;
  while (p < end) {
    wchar_t wc = 0;
    const unsigned char byte = static_cast<unsigned char>(*p);
    const std::size_t used = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0 ||
               (escape != 0 && isByteEscape(wc))) {
      // Invalid or cut-off sequence: keep the byte and start afresh.
      wc = static_cast<wchar_t>(escape + byte);
      state = std::mbstate_t{};
      ++p;
    } else {
      p += used;
    }
    out[n++] = wc;
  }
  out[n] = L'\0';
  return out;
}

}  // namespace

wchar_t* strtowcs(const char* text) { return toWide(text, 0); }

wchar_t* strtowcsEscaped(const char* text) { return toWide(text, kEscapeBase); }

char* wcstombs(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  std::string out;
  out.reserve(std::wcslen(text));
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    if (isByteEscape(*p)) {
      out.push_back(static_cast<char>(*p - kEscapeBase));
      continue;
    }
    const std::size_t used = std::wcrtomb(bytes, *p, &state);
    if (used == static_cast<std::size_t>(-1)) {
      out.push_back(*p >= 0 && *p < 0x100 ? static_cast<char>(static_cast<unsigned char>(*p)) : '?');
      state = std::mbstate_t{};
    } else {
      out.append(bytes, used);
    }
  }
  char* result = new char[out.size() + 1];
  std::memcpy(result, out.c_str(), out.size() + 1);
  return result;
}

int sprintf(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = Port::vsprintf(out, format, args);
  va_end(args);
  return n;
}

int vsprintf(char* out, const char* format, va_list args) {
  if (out == nullptr || format == nullptr) return -1;
  return std::vsprintf(out, format, args);
}

int sscanf(const char* text, const char* format, ...) {
  if (text == nullptr || format == nullptr) return EOF;
  va_list args;
  va_start(args, format);
  const int n = std::vsscanf(text, format, args);
  va_end(args);
  return n;
}

bool strimatch(const char* name, const char* pattern) {
  if (name == nullptr || pattern == nullptr) return false;
  auto fold = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  // Greedy match that, on a mismatch, lets only the most recent '*' swallow
  // one more character: earlier stars never need to be revisited, so the work
  // is bounded by the product of the lengths.
  const char* star = nullptr;      // pattern position after the last '*'
  const char* starName = nullptr;  // name position that '*' matched up to
  const char* n = name;
  const char* p = pattern;
  while (*n != '\0') {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      star = p;
      starName = n;
    } else if (*p != '\0' && (*p == '?' || fold(*p) == fold(*n))) {
      ++p;
      ++n;
    } else if (star != nullptr) {
      p = star;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

char* strlwr(char* text) {
  if (text == nullptr) return nullptr;
  for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}

char strtok(char* line, char* token, const char* delims) {
  if (token == nullptr) return '\0';
  token[0] = '\0';
  if (line == nullptr) return '\0';
  if (delims == nullptr) delims = "";
  const std::size_t start = std::strspn(line, delims);
  const std::size_t length = std::strcspn(line + start, delims);
  std::memmove(token, line + start, length);
  token[length] = '\0';
  const char* after = line + start + length;
  const char delimiter = *after;
  if (delimiter != '\0') ++after;
  std::memmove(line, after, std::strlen(after) + 1);
  return delimiter;
}

char* strrepl(char* text, char from, char to) {
  if (text == nullptr) return nullptr;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == from) *p = to;
  }
  return text;
}

bool strhaschr(const char* text, char c) {
  return text != nullptr && c != '\0' && std::strchr(text, c) != nullptr;
}

const char* strstr(const char* haystack, const char* needle) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  return std::strstr(haystack, needle);
}

char* strstr(char* haystack, const char* needle) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  return std::strstr(haystack, needle);
}

char* strdec(char* text) {
  if (text == nullptr || static_cast<unsigned char>(text[0]) < 0x80) return text;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) continue;
    const unsigned char c = static_cast<unsigned char>((b + ScrambleOffset(i)) & 0x7F);
    if (c != 0) text[i] = static_cast<char>(c);
  }
  return text;
}

char* strenc(char* text) {
  if (text == nullptr) return nullptr;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) continue;
    text[i] = static_cast<char>(0x80 | ((c - ScrambleOffset(i)) & 0x7F));
  }
  return text;
}

int putenv(const char* text) {
  const char* equals = text != nullptr ? std::strchr(text, '=') : nullptr;
  if (equals == nullptr || equals == text) {
    errno = EINVAL;
    return -1;
  }
  const std::string name(text, equals);
  const char* value = equals + 1;
  const int error = *value == '\0' ? platform::unsetEnvironmentVariable(name.c_str())
                                   : platform::setEnvironmentVariable(name.c_str(), value);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}

namespace {

// Breaks one paragraph (a piece of text without line feed) into `lines`.
// Lines after the first carry the indent; every line holds at most `width`
// characters, or any number when width is 0.
void BreakParagraph(const wchar_t* p, const wchar_t* end, std::size_t width, std::size_t indent,
                    std::vector<std::wstring>& lines) {
  bool first = true;
  do {
    const std::size_t lead = first ? 0 : indent;
    const std::size_t room = width == 0 ? static_cast<std::size_t>(end - p) : width - lead;
    std::wstring line(lead, L' ');
    if (static_cast<std::size_t>(end - p) <= room) {
      line.append(p, end);
      p = end;
    } else {
      // The last blank at or before the room's end; a blank right after a
      // full room also lets the whole room be taken.
      const wchar_t* cut = p + room;
      while (cut > p && !IsBlank(*cut)) --cut;
      const wchar_t* last = cut;
      while (last > p && IsBlank(last[-1])) --last;
      if (last == p) {
        line.append(p, p + room);  // one word (after leading blanks) longer than the room
        p += room;
      } else {
        line.append(p, last);
        p = cut;
      }
      while (p < end && IsBlank(*p)) ++p;
    }
    lines.push_back(std::move(line));
    first = false;
  } while (p < end);
}

}  // namespace

wchar_t** wcsbreak(const wchar_t* text, int width, int* count, int indent) {
  if (count != nullptr) *count = 0;
  if (text == nullptr) return nullptr;
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t in = indent > 0 ? static_cast<std::size_t>(indent) : 0;
  if (w != 0 && in >= w) in = w - 1;

  std::vector<std::wstring> lines;
  const wchar_t* p = text;
  while (*p != L'\0') {
    const wchar_t* feed = std::wcschr(p, L'\n');
    const wchar_t* end = feed != nullptr ? feed : p + std::wcslen(p);
    BreakParagraph(p, end, w, in, lines);
    if (feed == nullptr) break;
    lines.back().push_back(L'\n');
    p = feed + 1;
  }

  wchar_t** result = new wchar_t*[lines.size() + 1];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    result[i] = new wchar_t[lines[i].size() + 1];
    std::wmemcpy(result[i], lines[i].c_str(), lines[i].size() + 1);
  }
  result[lines.size()] = nullptr;
  if (count != nullptr) *count = static_cast<int>(lines.size());
  return result;
}

void wcsdel(wchar_t** lines, int count) {
  if (lines == nullptr) return;
  for (int i = 0; i < count; ++i) delete[] lines[i];
  delete[] lines;
}

wchar_t* wcsclean(wchar_t* text) {
  if (text == nullptr) return nullptr;
  wchar_t* out = text;
  const wchar_t* p = text;
  while (*p != L'\0') {
    if (*p != L'\n') {
      *out++ = IsControl(*p) ? L' ' : *p;
      ++p;
      continue;
    }
    // A line feed with the blanks and controls around it: one blank between
    // words, nothing at the start or the end of the text.
    while (out > text && (out[-1] == L' ')) --out;
    while (*p != L'\0' && (IsBlank(*p) || IsControl(*p))) ++p;
    if (out > text && *p != L'\0') *out++ = L' ';
  }
  while (out > text && out[-1] == L' ') --out;
  *out = L'\0';
  return text;
}

}  // namespace Port
