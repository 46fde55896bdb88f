/*
 * Turns printf-like texts, narrow or wide, and a va_list into message text. One parser,
 * parseConversion, serves both the comparison of argument lists and the formatting, and kindOf
 * decides which C type each conversion takes, so a text that passed SameArguments is read with the
 * same types later. The general road builds wide text and hands numbers to snprintf; the quick
 * road builds ASCII bytes and gives up, undoing its output, on anything it does not handle. The
 * public functions work on a copy of the va_list, so a caller can try the quick road first and
 * then the general one.
 */
#include "MsgFormat.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>

#include "foundation/AsciiRuns.h"
#include "vexmar/foundation/CString.h"

namespace msgdisp {

namespace {

enum class Length : unsigned char { None, Char, Short, Long, LongLong, Max, Size, Diff, LongDouble };

// One parsed conversion.
struct Conversion {
  // At most seven flags are kept; further ones are still parsed but dropped.
  char flags[8] = {};  // as given, ',' kept
  int flagCount = 0;
  bool leftAlign = false;
  bool widthStar = false;
  // -1 stands for "not given", here and for the precision, because 0 is a valid precision.
  int width = -1;
  bool precisionStar = false;
  int precision = -1;
  Length length = Length::None;
  char letter = 0;
};

bool isFlag(int c) { return c == ',' || c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\''; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Reads digits as a decimal number; a value beyond an int is INT_MAX (far
// beyond kMaxMessageLength, so the conversion is shown as written).
template <class C>
int readNumber(const C*& p) {
  long long value = 0;
  while (isDigit(*p)) {
    // Stops growing once past INT_MAX, so the value stays below about 21474836480 and cannot
    // overflow a long long, while the loop still consumes the remaining digits.
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// True when `field` more characters keep `out` within kMaxMessageLength.
bool fits(const std::wstring& out, long long field) {
  // Computed in signed long long, so a text already past the limit gives a negative room instead
  // of wrapping around. A `field` of -1 (not given) fits whenever `out` is within the limit.
  return field <= static_cast<long long>(kMaxMessageLength) - static_cast<long long>(out.size());
}

// Parses the conversion whose '%' is at `p[-1]`. On success `p` is behind the
// letter and true is returned; on failure `p` is behind the last character
// looked at (the offending letter is included, the terminator is not).
template <class C>
bool parseConversion(const C*& p, Conversion& conv) {
  // A leading '0' is taken here as a flag, so "%08d" has the flag '0' and the width 8.
  while (isFlag(*p)) {
    if (*p == '-') conv.leftAlign = true;
    if (conv.flagCount < static_cast<int>(sizeof conv.flags) - 1) conv.flags[conv.flagCount++] = static_cast<char>(*p);
    ++p;
  }
  if (*p == '*') {
    conv.widthStar = true;
    ++p;
  } else if (isDigit(*p)) {
    conv.width = readNumber(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      conv.precisionStar = true;
      ++p;
    } else {
      // A '.' without digits gives precision 0, as in printf, since readNumber then returns 0.
      conv.precision = readNumber(p);
    }
  }
  // 'z' is no length in this dialect but a conversion for wide strings: "%zu" is read as "%z"
  // followed by a plain "u".
  switch (*p) {
    case 'h':
      ++p;
      if (*p == 'h') {
        conv.length = Length::Char;
        ++p;
      } else {
        conv.length = Length::Short;
      }
      break;
    case 'l':
      ++p;
      if (*p == 'l') {
        conv.length = Length::LongLong;
        ++p;
      } else {
        conv.length = Length::Long;
      }
      break;
    case 'q': conv.length = Length::LongLong; ++p; break;
    case 'j': conv.length = Length::Max; ++p; break;
    case 't': conv.length = Length::Diff; ++p; break;
    case 'L': conv.length = Length::LongDouble; ++p; break;
    default: break;
  }
  const C c = *p;
  // `p` stays on the terminator, so the callers' loops end there instead of running past the text.
  if (c == 0) return false;
  ++p;
  switch (c) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
    case 'c': case 's': case 'p': case 'n': case 'z': case 'I': case 'U': case 'S': case 'C':
      conv.letter = static_cast<char>(c);
      return true;
    default:
      // Positional forms end here as well: in "%1$s" the 1 is read as a width and '$' is no known
      // letter, so "%1$" is shown as written and "s" follows as plain text.
      return false;
  }
}

bool isInteger(char letter) {
  return letter == 'd' || letter == 'i' || letter == 'o' || letter == 'u' || letter == 'x' ||
         letter == 'X' || letter == 'I' || letter == 'U';
}
bool isFloating(char letter) {
  return letter == 'e' || letter == 'E' || letter == 'f' || letter == 'F' || letter == 'g' ||
         letter == 'G' || letter == 'a' || letter == 'A';
}

// The one place that fixes the type fetched with va_arg. Variadic calls promote char and short to
// int, so "%hd" and "%hhd" are Int like "%d". A change here must be matched in formatInto and
// numericFormat, which depend on the same answer.
ArgKind kindOf(const Conversion& conv) {
  const char l = conv.letter;
  if (l == 'I' || l == 'U') {
    return conv.length == Length::Long || conv.length == Length::LongLong ? ArgKind::LongLong
                                                                           : ArgKind::Int;
  }
  if (isInteger(l)) {
    switch (conv.length) {
      case Length::Long: return ArgKind::Long;
      case Length::LongLong: return ArgKind::LongLong;
      case Length::Max: case Length::Size: case Length::Diff: return ArgKind::SizeT;
      default: return ArgKind::Int;
    }
  }
  if (isFloating(l)) return conv.length == Length::LongDouble ? ArgKind::LongDouble : ArgKind::Double;
  switch (l) {
    case 'c': return conv.length == Length::Long ? ArgKind::WInt : ArgKind::Int;
    case 'C': return ArgKind::WInt;
    case 's': return conv.length == Length::Long ? ArgKind::WCharPtr : ArgKind::CharPtr;
    case 'S': case 'z': return ArgKind::WCharPtr;
    default: return ArgKind::VoidPtr;  // 'p', 'n'
  }
}

// The next argument kind that `p` consumes (a '*' width or precision counts
// as an int of its own); false at the end of the text.
template <class C>
bool nextKind(const C*& p, Conversion& conv, int& part, ArgKind& kind) {
  // `part` carries the state between calls: 0 looks for the next conversion, 1 means the width is
  // dealt with, 2 means the precision is too. "%*.*f" therefore yields Int, Int and Double in
  // three calls. `conv` and `part` must be kept by the caller and start fresh for each text.
  for (;;) {
    if (part == 1) {  // the width star was given, the precision star may follow
      part = 2;
      if (conv.precisionStar) {
        kind = ArgKind::Int;
        return true;
      }
    }
    if (part == 2) {
      part = 0;
      kind = kindOf(conv);
      return true;
    }
    while (*p != 0 && *p != '%') ++p;
    if (*p == 0) return false;
    ++p;
    if (*p == '%') {
      ++p;
      continue;
    }
    conv = Conversion();
    // A malformed conversion takes no argument, just as formatInto copies it without reading one.
    if (!parseConversion(p, conv)) continue;
    part = 1;
    if (conv.widthStar) {
      kind = ArgKind::Int;
      return true;
    }
  }
}

template <class C>
std::vector<ArgKind> argumentsOf(const C* text) {
  std::vector<ArgKind> kinds;
  if (text == nullptr) return kinds;
  Conversion conv;
  int part = 0;
  ArgKind kind = ArgKind::Int;
  while (nextKind(text, conv, part, kind)) kinds.push_back(kind);
  return kinds;
}

void appendAscii(std::wstring& out, const char* text, int n) {
  // Going through unsigned char keeps a byte from 0x80 up from turning into a negative or huge
  // wide character where char is signed.
  for (int i = 0; i < n; ++i) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
}

// The numeric conversion rebuilt for the C library: flags (',' as the
// grouping flag "'"), the resolved width and precision, the length and the
// letter (the dialect's I and U mapped to d and u). The length written is
// the one of the argument kind taken from the va_list (kindOf), so that the
// C library never reads a wider value than was passed ("%Ld", "%llf").
std::string numericFormat(const Conversion& conv, int width, int precision) {
  // For example "%,8ld" becomes "%'8ld", while "%Ld", whose argument is taken as an int, becomes
  // plain "%d".
  std::string f = "%";
  for (int i = 0; i < conv.flagCount; ++i) f.push_back(conv.flags[i] == ',' ? '\'' : conv.flags[i]);
  if (width >= 0) f += std::to_string(width);
  if (precision >= 0) {
    f.push_back('.');
    f += std::to_string(precision);
  }
  char letter = conv.letter;
  switch (kindOf(conv)) {
    case ArgKind::Int:  // narrowed by the C library: "hh" and "h" read an int
      if (conv.length == Length::Char && letter != 'I' && letter != 'U') f += "hh";
      else if (conv.length == Length::Short) f += "h";
      break;
    case ArgKind::Long: f += "l"; break;
    case ArgKind::LongLong: f += "ll"; break;
    case ArgKind::SizeT: f += conv.length == Length::Diff ? "t" : conv.length == Length::Size ? "z" : "j"; break;
    case ArgKind::LongDouble: f += "L"; break;
    default: break;
  }
  if (letter == 'I' || letter == 'U') letter = letter == 'I' ? 'd' : 'u';
  f.push_back(letter);
  return f;
}

template <class T>
void appendNumber(std::wstring& out, const std::string& format, T value) {
  char local[128];
  // `format` must have come from numericFormat for the same argument kind, since snprintf trusts
  // it for the type of `value`. The return value is the full length even when the buffer is too
  // small: "%.200f" of 1.0 needs 202 characters, so it is formatted again into an array of exactly
  // that size plus the terminator.
  const int n = std::snprintf(local, sizeof local, format.c_str(), value);
  if (n < 0) return;
  if (n < static_cast<int>(sizeof local)) {
    appendAscii(out, local, n);
    return;
  }
  std::unique_ptr<char[]> big(new char[static_cast<std::size_t>(n) + 1]);
  std::snprintf(big.get(), static_cast<std::size_t>(n) + 1, format.c_str(), value);
  appendAscii(out, big.get(), n);
}

// Appends `text` (of `length` characters) padded to `width`, cut to `precision`.
void appendField(std::wstring& out, const wchar_t* text, std::size_t length, int width, int precision,
                 bool left) {
  // The cut comes before the padding: "abcdef" with width 5 and precision 3 gives two blanks and
  // "abc".
  if (precision >= 0 && length > static_cast<std::size_t>(precision)) length = static_cast<std::size_t>(precision);
  const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? width - length : 0;
  if (!left) out.append(pad, L' ');
  out.append(text, length);
  if (left) out.append(pad, L' ');
}

bool isAscii(const char* text) {
  for (; *text != '\0'; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

// Appends the characters [begin, end) of a format: wide ones as they are,
// narrow ones widened (ASCII directly, anything else through the locale).
void appendText(std::wstring& out, const wchar_t* begin, const wchar_t* end) { out.append(begin, end); }
void appendText(std::wstring& out, const char* begin, const char* end) {
  // Only the leading ASCII run is widened directly. From the first other byte on, everything goes
  // to Widen, as a string of its own because Widen needs a terminator and `end` may lie in the
  // middle of the format.
  const std::size_t ascii = Port::detail::AsciiRunLength(begin, end);
  const std::size_t at = out.size();
  out.resize(at + ascii);
  Port::detail::WidenAscii(out.data() + at, begin, ascii);
  if (begin + ascii != end) out += Widen(std::string(begin + ascii, end).c_str());
}

// appendField for ASCII text.
void appendAsciiField(std::wstring& out, const char* text, std::size_t length, int width, int precision,
                      bool left) {
  // One byte is one character in ASCII, so cutting by bytes here equals cutting by characters.
  if (precision >= 0 && length > static_cast<std::size_t>(precision)) length = static_cast<std::size_t>(precision);
  const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? width - length : 0;
  if (!left) out.append(pad, L' ');
  appendText(out, text, text + length);
  if (left) out.append(pad, L' ');
}

// Reads straight from `args` and leaves it used up; FormatInto passes a copy for that reason. The
// arguments must match the text, as nothing here can check them.
template <class C>
void formatInto(std::wstring& out, const C* text, va_list args) {
  if (text == nullptr) return;
  const C* p = text;
  while (*p != 0) {
    const C* run = p;
    if constexpr (sizeof(C) == 1)
      p += std::strcspn(p, "%");
    else
      while (*p != 0 && *p != '%') ++p;
    if (p != run) appendText(out, run, p);
    if (*p == 0) break;
    // `start` stays on the '%' so that the whole conversion can be copied as written if it is
    // malformed or too long.
    const C* start = p++;
    if (*p == '%') {
      out.push_back(L'%');
      ++p;
      continue;
    }
    Conversion conv;
    if (!parseConversion(p, conv)) {
      appendText(out, start, p);  // copied as it stands
      continue;
    }
    int width = conv.width;
    bool left = conv.leftAlign;
    if (conv.widthStar) {
      // The order is fixed by the calling convention of printf: width star, precision star, then
      // the value. A negative width means left-aligned with its absolute value, so -8 pads on the
      // right to 8. INT_MIN has no positive counterpart; INT_MAX in its place fails the length
      // check below.
      width = va_arg(args, int);
      if (width < 0) {
        left = true;
        width = width == INT_MIN ? INT_MAX : -width;
      }
    }
    int precision = conv.precision;
    if (conv.precisionStar) {
      precision = va_arg(args, int);
      // A negative precision argument counts as none given.
      if (precision < 0) precision = -1;
    }
    // A conversion that would take the message past kMaxMessageLength is
    // shown as written, as a malformed one is; its argument is still taken,
    // so that the conversions after it read theirs.
    const std::size_t before = out.size();
    // For numbers a precision adds digits and so counts against the limit; for strings it only
    // shortens.
    const bool pads = isInteger(conv.letter) || isFloating(conv.letter) || conv.letter == 'p';
    const bool tooWide = !fits(out, width) || (pads && !fits(out, precision));
    if (tooWide) width = precision = -1;  // only the argument is taken
    Conversion shown = conv;
    shown.leftAlign = left;
    // Numbers are aligned by snprintf from the flags, and the width handed to it is already
    // positive, so the alignment that came from a negative star needs a '-' of its own.
    if (left && conv.widthStar) {
      bool hasMinus = false;
      for (int i = 0; i < shown.flagCount; ++i) hasMinus = hasMinus || shown.flags[i] == '-';
      if (!hasMinus && shown.flagCount < 7) shown.flags[shown.flagCount++] = '-';
    }
    switch (kindOf(conv)) {
      case ArgKind::Int: {
        const int value = va_arg(args, int);
        if (conv.letter == 'c') {
          // btowc follows the locale; a byte that is no character by itself there is shown with
          // its own value as the code.
          const wint_t wide = std::btowc(static_cast<unsigned char>(value));
          const wchar_t c = wide == WEOF ? static_cast<wchar_t>(static_cast<unsigned char>(value))
                                         : static_cast<wchar_t>(wide);
          appendField(out, &c, 1, width, -1, left);
        } else {
          appendNumber(out, numericFormat(shown, width, precision), value);
        }
        break;
      }
      case ArgKind::Long:
        appendNumber(out, numericFormat(shown, width, precision), va_arg(args, long));
        break;
      case ArgKind::LongLong:
        appendNumber(out, numericFormat(shown, width, precision), va_arg(args, long long));
        break;
      case ArgKind::SizeT:
        // Signed "%jd" and "%td" are fetched as size_t too; the length written by numericFormat
        // makes snprintf read the value as signed again.
        appendNumber(out, numericFormat(shown, width, precision), va_arg(args, std::size_t));
        break;
      case ArgKind::Double:
        appendNumber(out, numericFormat(shown, width, precision), va_arg(args, double));
        break;
      case ArgKind::LongDouble:
        appendNumber(out, numericFormat(shown, width, precision), va_arg(args, long double));
        break;
      case ArgKind::CharPtr: {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) s = "(null)";
        if (isAscii(s)) {
          appendAsciiField(out, s, std::strlen(s), width, precision, left);
        } else {
          // Widened before the field is built, so that width and precision count characters rather
          // than bytes.
          const std::wstring wide = Widen(s);
          appendField(out, wide.data(), wide.size(), width, precision, left);
        }
        break;
      }
      case ArgKind::WCharPtr: {
        const wchar_t* s = va_arg(args, const wchar_t*);
        if (s == nullptr) s = L"(null)";
        appendField(out, s, std::wcslen(s), width, precision, left);
        break;
      }
      case ArgKind::WInt: {
        const wchar_t c = static_cast<wchar_t>(va_arg(args, wint_t));
        appendField(out, &c, 1, width, -1, left);
        break;
      }
      case ArgKind::VoidPtr: {
        void* pointer = va_arg(args, void*);
        if (conv.letter == 'p') appendNumber(out, numericFormat(shown, width, -1), pointer);
        // "%n" writes nothing: a message text must not store into memory.
        break;
      }
    }
    // The check after the fact catches what width and precision could not foretell, such as a very
    // long "%s". Whatever was appended is taken back and the conversion itself is shown.
    if (tooWide || out.size() > kMaxMessageLength) {
      out.resize(before);
      appendText(out, start, p);
    }
  }
}

// Appends the ASCII text [begin, end); false at the first other character.
template <class C>
bool appendAsciiRun(std::string& out, const C* begin, const C* end) {
  const std::size_t at = out.size();
  // Copies first and tests afterwards: the characters are OR-ed together, and one bit above 0x7F
  // in any of them shows up in the sum. On false `out` is left with unusable bytes, which
  // formatAscii cuts off.
  out.resize(at + static_cast<std::size_t>(end - begin));
  char* to = out.data() + at;
  unsigned int any = 0;
  for (const C* p = begin; p != end; ++p) {
    any |= static_cast<unsigned int>(*p);
    *to++ = static_cast<char>(*p);
  }
  return (any & ~0x7Fu) == 0;
}

// Chosen over the template for narrow text. It tests before appending, so on false nothing has
// been added.
bool appendAsciiRun(std::string& out, const char* begin, const char* end) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (Port::detail::AsciiRunLength(begin, end) != n) return false;
  out.append(begin, n);
  return true;
}

bool appendAsciiString(std::string& out, const char* text) {
  return appendAsciiRun(out, text, text + std::strlen(text));
}

template <class C>
bool appendAsciiString(std::string& out, const C* text) {
  const C* end = text;
  while (*end != 0) ++end;
  return appendAsciiRun(out, text, end);
}

// Decimal digits as snprintf's "%d" and "%u" give them.
void appendDecimal(std::string& out, unsigned int magnitude, bool negative) {
  // Sixteen places hold the longest case, ten digits and a sign. Digits are produced from the last
  // to the first, hence the filling from the end, and the do loop gives "0" for zero.
  char digits[16];
  char* end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  out.append(p, end);
}

template <class C>
bool formatAscii(std::string& out, const C* text, va_list args) {
  if (text == nullptr) return true;
  const std::size_t start = out.size();
  const C* p = text;
  while (*p != 0) {
    const C* run = p;
    if constexpr (sizeof(C) == 1) {
      const char* percent = std::strchr(p, '%');  // faster than strcspn for one character
      p = percent != nullptr ? percent : p + std::strlen(p);
    } else {
      while (*p != 0 && *p != '%') ++p;
    }
    if (!appendAsciiRun(out, run, p)) break;
    if (*p == 0) return true;
    ++p;
    bool ok = true;
    // Only bare conversions are handled: flags, widths, precisions and lengths such as "%5d" or
    // "%ls" go to the default. So does a '%' at the end of the text, which keeps the ++p below
    // from passing the terminator.
    switch (*p) {
      case '%':
        out.push_back('%');
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        ok = appendAsciiString(out, s != nullptr ? s : "(null)");
        break;
      }
      case 'z': {
        const wchar_t* s = va_arg(args, const wchar_t*);
        ok = appendAsciiString(out, s != nullptr ? s : L"(null)");
        break;
      }
      case 'd':
      case 'i': {
        const int value = va_arg(args, int);
        const unsigned int magnitude = static_cast<unsigned int>(value);
        // Negating as unsigned is defined for each int: -5 gives 5, and INT_MIN gives 2147483648,
        // which an int could not hold.
        appendDecimal(out, value < 0 ? 0u - magnitude : magnitude, value < 0);
        break;
      }
      case 'u':
        appendDecimal(out, static_cast<unsigned int>(va_arg(args, int)), false);
        break;
      default:
        ok = false;  // any other conversion: the general formatter
        break;
    }
    if (!ok || out.size() - start > kMaxMessageLength) break;
    ++p;
  }
  // Reached on each kind of refusal: the part already written is removed, so `out` is as the
  // caller gave it.
  out.resize(start);
  return false;
}

wchar_t* toNewArray(const std::wstring& text) {
  auto* result = new wchar_t[text.size() + 1];
  std::wmemcpy(result, text.c_str(), text.size() + 1);
  return result;
}

}  // namespace

std::vector<ArgKind> ArgumentsOf(const char* fmt) { return argumentsOf(fmt); }
std::vector<ArgKind> ArgumentsOf(const wchar_t* text) { return argumentsOf(text); }

// Compares the kinds in order, not the spelling: "%d" and "%5i" match, while "%*d" and "%d" do
// not, since the star takes an int of its own. A translation that reorders its conversions matches
// only if the sequence of kinds stays the same.
bool SameArguments(const char* a, const wchar_t* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = L"";
  Conversion specA, specB;
  int partA = 0, partB = 0;
  ArgKind kindA = ArgKind::Int, kindB = ArgKind::Int;
  for (;;) {
    const bool moreA = nextKind(a, specA, partA, kindA);
    const bool moreB = nextKind(b, specB, partB, kindB);
    if (moreA != moreB) return false;
    if (!moreA) return true;
    if (kindA != kindB) return false;
  }
}

void FormatInto(std::wstring& out, const wchar_t* text, va_list args) {
  va_list copy;
  va_copy(copy, args);
  formatInto(out, text, copy);
  va_end(copy);
}

void FormatInto(std::wstring& out, const char* text, va_list args) {
  va_list copy;
  va_copy(copy, args);
  formatInto(out, text, copy);
  va_end(copy);
}

bool FormatAscii(std::string& out, const wchar_t* text, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const bool done = formatAscii(out, text, copy);
  va_end(copy);
  return done;
}

bool FormatAscii(std::string& out, const char* text, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const bool done = formatAscii(out, text, copy);
  va_end(copy);
  return done;
}

// The texts are built in a per-thread buffer that keeps its room, so that a
// message costs one allocation: its result. A nested call (a formatter that
// issues a message) builds in a buffer of its own.
struct Scratch {
  std::wstring text;
  bool inUse = false;
};

template <class C>
wchar_t* formatNew(const C* text, va_list args) {
  // Being inside a template, the buffer exists once per thread for narrow and once for wide
  // formats. The initial-exec model reaches it without a call into the loader's run-time.
  __attribute__((tls_model("initial-exec"))) thread_local Scratch local;
  Scratch& s = local;
  std::wstring& scratch = s.text;
  bool& inUse = s.inUse;
  if (inUse) {
    std::wstring own;
    FormatInto(own, text, args);
    return toNewArray(own);
  }
  inUse = true;
  scratch.clear();
  try {
    FormatInto(scratch, text, args);
  } catch (...) {
    inUse = false;
    throw;
  }
  wchar_t* result = toNewArray(scratch);
  // clear() keeps the capacity, so after one very long message the swap with an empty string is
  // what gives the memory back.
  if (scratch.capacity() > 65536) std::wstring().swap(scratch);
  inUse = false;
  return result;
}

wchar_t* FormatNew(const wchar_t* text, va_list args) { return formatNew(text, args); }
wchar_t* FormatNew(const char* text, va_list args) { return formatNew(text, args); }

// Each conversion takes one text whatever its letter or length, so "%d" simply shows the string
// given for it. A star takes no text and counts as no width or precision.
std::wstring FormatWithTexts(const wchar_t* text, const std::vector<const char*>& texts) {
  std::wstring out;
  if (text == nullptr) return out;
  std::size_t next = 0;
  const wchar_t* p = text;
  while (*p != 0) {
    if (*p != L'%') {
      out.push_back(*p++);
      continue;
    }
    const wchar_t* start = p++;
    if (*p == L'%') {
      out.push_back(L'%');
      ++p;
      continue;
    }
    Conversion conv;
    if (!parseConversion(p, conv)) {
      out.append(start, p);
      continue;
    }
    // When the texts run out the conversion is filled with an empty string, still padded to its
    // width.
    const char* value = next < texts.size() ? texts[next] : nullptr;
    ++next;
    const std::wstring wide = Widen(value != nullptr ? value : "");
    // The length after the cut by precision is what counts against the limit, so a long text with
    // "%.10s" passes.
    const std::size_t shown =
        conv.precision >= 0 && wide.size() > static_cast<std::size_t>(conv.precision) ? conv.precision : wide.size();
    if (!fits(out, conv.width) || !fits(out, static_cast<long long>(shown))) {
      // The text was already counted in `next`, so the conversions after this one still get their
      // own.
      out.append(start, p);  // past kMaxMessageLength: as written
      continue;
    }
    appendField(out, wide.data(), wide.size(), conv.width, conv.precision, conv.leftAlign);
  }
  return out;
}

std::wstring Widen(const char* text) {
  std::wstring out;
  if (text == nullptr) return out;
  const char* p = text;
  while (*p != '\0' && static_cast<unsigned char>(*p) < 0x80) out.push_back(static_cast<wchar_t>(*p++));
  if (*p == '\0') return out;
  // The converted remainder is an array owned here and freed on return. If the conversion gives
  // null, the ASCII beginning alone is returned.
  std::unique_ptr<wchar_t[]> rest(Port::strtowcsEscaped(p));
  if (rest) out += rest.get();
  return out;
}

}  // namespace msgdisp
