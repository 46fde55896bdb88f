#include "vexmar/foundation/CString.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The copies come from new[], so they are freed with delete[]. An empty text still yields a real
// array that holds just the terminator, and only null gives null.
TEST(CStringDup, CopiesAreNewAndNullStaysNull) {
  const char text[] = "Portability";
  char* copy = Port::strdup(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  delete[] copy;
  char* empty = Port::strdup("");
  EXPECT_STREQ(empty, "");
  delete[] empty;
  EXPECT_EQ(Port::strdup(nullptr), nullptr);

  const wchar_t wide[] = L"wide \u00e9 text";
  wchar_t* wcopy = Port::wcsdup(wide);
  ASSERT_NE(wcopy, nullptr);
  EXPECT_NE(wcopy, wide);
  EXPECT_STREQ(wcopy, wide);
  delete[] wcopy;
  EXPECT_EQ(Port::wcsdup(nullptr), nullptr);
}

TEST(CStringCompare, StricmpIgnoresCaseAndOrders) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // "Z" against "a" is positive because both letters are folded first; by plain byte values 0x5A
  // would sort before 0x61. "[" lies between the two letter ranges and must not be folded. Null
  // equals null and sorts before the empty string.
  const Case cases[] = {
      {"abc", "ABC", 0},     {"Hello World", "hello world", 0}, {"", "", 0},
      {"abc", "abd", -1},    {"ABD", "abc", 1},                 {"ab", "abc", -1},
      {"abc", "AB", 1},      {"a[", "A[", 0},                   {"Z", "a", 1},
      {nullptr, nullptr, 0}, {nullptr, "", -1},                 {"", nullptr, 1},
  };
  for (const Case& c : cases) {
    const int r = Port::stricmp(c.a, c.b);
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before comparing.
    const int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << "stricmp(" << (c.a ? c.a : "null") << ", " << (c.b ? c.b : "null")
                            << ")";
  }
}

TEST(CStringNumbers, SignedAndUnsignedConversionsWithEndAndBase) {
  struct Case {
    const char* text;
    int base;
    long long i64;
    unsigned long long u64;
    unsigned int u32;
    // Characters up to the end pointer, leading blanks and sign included: "  -17xyz" gives 2 + 3 =
    // 5. It is 0 when no digits are found.
    std::size_t consumed;
    bool u32Range;  // strtoui32 reports ERANGE
  };
  // Negative text wraps in the unsigned forms: "-1" becomes UINT_MAX without a range error, since
  // its magnitude fits 32 bits. "-4294967296" also gives UINT_MAX, but with ERANGE, because 2^32
  // does not fit. Base 0 takes the base from the prefix, so "017" is octal 15. In base 36 "zz" is
  // 35 * 36 + 35 = 1295.
  const Case cases[] = {
      {"42", 10, 42, 42, 42, 2, false},
      {"  -17xyz", 10, -17, 0ull - 17, 0u - 17, 5, false},
      {"0x1F", 16, 31, 31, 31, 4, false},
      {"0x1F", 0, 31, 31, 31, 4, false},
      {"017", 0, 15, 15, 15, 3, false},
      {"zz", 36, 1295, 1295, 1295, 2, false},
      {"4294967295", 10, 4294967295ll, 4294967295ull, 4294967295u, 10, false},
      {"4294967296", 10, 4294967296ll, 4294967296ull, UINT_MAX, 10, true},
      {"-1", 10, -1, ULLONG_MAX, UINT_MAX, 2, false},
      {"-4294967296", 10, -4294967296ll, 0ull - 4294967296ull, UINT_MAX, 11, true},
      {"abc", 10, 0, 0, 0, 0, false},
      {"", 10, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    errno = 0;
    EXPECT_EQ(Port::strtoi64(c.text, &end, c.base), c.i64) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    EXPECT_EQ(Port::strtoui64(c.text, &end, c.base), c.u64) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    // Cleared again right before the 32-bit call, so that an ERANGE seen below can only come from
    // strtoui32.
    errno = 0;
    EXPECT_EQ(Port::strtoui32(c.text, &end, c.base), c.u32) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    EXPECT_EQ(errno == ERANGE, c.u32Range) << c.text;
  }
}

TEST(CStringNumbers, OverflowSetsRangeAndNullGivesZero) {
  // Gives end a non-null start value, so finding null afterwards proves that the function stored
  // it.
  char end_marker = 0;
  errno = 0;
  // Twenty nines exceed even the unsigned 64-bit maximum of about 1.8e19, so the same digits
  // overflow all three conversions.
  EXPECT_EQ(Port::strtoi64("99999999999999999999", nullptr, 10), LLONG_MAX);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(Port::strtoi64("-99999999999999999999", nullptr, 10), LLONG_MIN);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(Port::strtoui64("99999999999999999999", nullptr, 10), ULLONG_MAX);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(Port::strtoui32("99999999999999999999", nullptr, 10), UINT_MAX);
  EXPECT_EQ(errno, ERANGE);
  char* end = &end_marker;
  EXPECT_EQ(Port::strtoui32(nullptr, &end, 10), 0u);
  EXPECT_EQ(end, nullptr);
  end = &end_marker;
  EXPECT_EQ(Port::strtoi64(nullptr, &end, 10), 0);
  EXPECT_EQ(end, nullptr);
  // A successful conversion leaves errno alone.
  errno = EINVAL;
  EXPECT_EQ(Port::strtoui32("7", nullptr, 10), 7u);
  EXPECT_EQ(errno, EINVAL);
}

TEST(CStringNumbers, UitoaWritesDecimal) {
  const struct {
    unsigned int value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {1234567890u, "1234567890"}, {UINT_MAX, "4294967295"}};
  for (const auto& c : cases) {
    // UINT_MAX needs ten digits and a terminator, which fits in twelve.
    char out[12];
    // With the buffer full of 'x', a missing terminator would show up as extra characters in the
    // comparison.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(Port::uitoa(out, c.value), out);
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

TEST(CStringChecksum, KnownCrc32Values) {
  // The bytes are a std::string because one case consists of four zero bytes, which a plain C
  // string would end at once. Their checksum is not 0, unlike that of the empty input.
  const struct {
    std::string bytes;
    unsigned int crc;
  } cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string("\0\0\0\0", 4), 0x2144DF1Cu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Port::strcrc32(c.bytes.data(), c.bytes.size()), c.crc) << '"' << c.bytes << '"';
  }
  // Exactly n bytes: a prefix differs from the whole, and null counts as none.
  EXPECT_EQ(Port::strcrc32("123456789xyz", 9), 0xCBF43926u);
  EXPECT_EQ(Port::strcrc32(nullptr, 5), 0u);
  const wchar_t wide[] = L"ab";
  // On a little-endian machine the second byte of L"ab" is already zero. A checksum that stopped
  // at a zero byte would give the same value for both lengths.
  EXPECT_NE(Port::strcrc32(reinterpret_cast<const char*>(wide), 2 * sizeof(wchar_t)),
            Port::strcrc32(reinterpret_cast<const char*>(wide), 2));
}

// Switches LC_CTYPE for one test and restores it afterwards.
class CtypeLocale {
 public:
  // Passing null only asks for the current name. The answer is copied into saved_ because the next
  // setlocale call may overwrite the returned text. If the switch fails, the locale stays as it
  // was and ok() reports false.
  explicit CtypeLocale(const char* name) {
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  // Runs on a skip or a failed ASSERT too, so the process-wide locale does not leak into later
  // tests.
  ~CtypeLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

// Replaces a null result by a visible marker, since a wstring cannot be built from null, and frees
// the array from strtowcs.
std::wstring Widen(const char* text) {
  wchar_t* w = Port::strtowcs(text);
  std::wstring result = w != nullptr ? w : L"<null>";
  delete[] w;
  return result;
}

// Counterpart of Widen for wcstombs, with the same marker and the same ownership.
std::string Narrow(const wchar_t* text) {
  char* n = Port::wcstombs(text);
  std::string result = n != nullptr ? n : "<null>";
  delete[] n;
  return result;
}

TEST(CStringConvert, Utf8LocaleWithFallbackForInvalidBytes) {
  CtypeLocale locale("C.UTF-8");
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  // Bytes that form no valid sequence become wide characters of the same value, one for one. The
  // literal "a\xff" "b" is split because a hex escape would otherwise swallow the b as another
  // digit.
  const struct {
    const char* narrow;
    std::wstring wide;
  } toWide[] = {
      {"", L""},
      {"plain", L"plain"},
      {"caf\xc3\xa9", L"caf\u00e9"},
      {"\xe2\x82\xac 5", L"\u20ac 5"},
      {"\xf0\x9f\x98\x80", L"\U0001F600"},
      {"a\xff" "b", L"a\xff" L"b"},      // invalid byte keeps its value
      {"ab\xc3", L"ab\xc3"},             // sequence cut off by the end
      {"\xe2\x82x", L"\xe2\x82x"},       // sequence broken by a plain byte
      {"\x80\x80", L"\x80\x80"},         // stray continuation bytes
  };
  for (const auto& c : toWide) EXPECT_EQ(Widen(c.narrow), c.wide) << '"' << c.narrow << '"';

  const struct {
    std::wstring wide;
    std::string narrow;
  } toNarrow[] = {
      {L"", ""},
      {L"caf\u00e9", "caf\xc3\xa9"},
      {L"\u20ac", "\xe2\x82\xac"},
      {L"\U0001F600!", "\xf0\x9f\x98\x80!"},
      {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "?x"},  // a lone surrogate
  };
  for (const auto& c : toNarrow) EXPECT_EQ(Narrow(c.wide.c_str()), c.narrow) << c.narrow;
  EXPECT_EQ(Port::strtowcs(nullptr), nullptr);
  EXPECT_EQ(Port::wcstombs(nullptr), nullptr);
}

// Undecodable bytes become U+DC80 + byte and come back as themselves; valid
// text is converted as strtowcs converts it.
TEST(CStringConvert, SurrogateEscapesCarryUndecodableBytes) {
  auto escaped = [](const char* text) {
    std::unique_ptr<wchar_t[]> w(Port::strtowcsEscaped(text));
    return std::wstring(w.get());
  };
  auto esc = [](unsigned char byte) { return std::wstring(1, static_cast<wchar_t>(0xDC00 + byte)); };
  for (const char* locale : {"C.UTF-8", "C"}) {
    CtypeLocale scoped(locale);
    if (!scoped.ok()) continue;
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (const std::string& text : {all, std::string("a\xff\xfe" "b"), std::string("caf\xe9"),
                                    std::string("\xed\xb2\x80")}) {
      std::unique_ptr<wchar_t[]> w(Port::strtowcsEscaped(text.c_str()));
      EXPECT_EQ(Narrow(w.get()), text) << locale << ": every byte back";
    }
  }
  CtypeLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  const struct {
    const char* narrow;
    std::wstring wide;
  } rows[] = {
      {"plain", L"plain"},
      {"caf\xc3\xa9", L"caf\u00e9"},
      {"\xf0\x9f\x98\x80", L"\U0001F600"},
      {"a\xff" "b", L"a" + esc(0xff) + L"b"},
      {"ab\xc3", L"ab" + esc(0xc3)},
      {"\xe2\x82x", esc(0xe2) + esc(0x82) + L"x"},
      {"\xed\xb2\x80", esc(0xed) + esc(0xb2) + esc(0x80)},  // an encoded surrogate is no text
  };
  for (const auto& row : rows) EXPECT_EQ(escaped(row.narrow), row.wide) << '"' << row.narrow << '"';
  EXPECT_EQ(Narrow((L"x" + esc(0x80) + esc(0xff)).c_str()), "x\x80\xff");
  EXPECT_EQ(Port::strtowcsEscaped(nullptr), nullptr);
}

TEST(CStringConvert, CLocaleGivesEveryByteBack) {
  CtypeLocale locale("C");
  ASSERT_TRUE(locale.ok());
  std::string all;
  // Starts at 1 because a zero byte would end the string.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::wstring wide = Widen(all.c_str());
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(Narrow(wide.c_str()), all);
  // The C locale has no euro sign, so it turns into '?' and the digit after it survives.
  EXPECT_EQ(Narrow(L"\u20ac1"), "?1");
}

TEST(CStringFormat, SprintfAndSscanfFollowC) {
  char buf[64];
  // "%05.1f" rounds to 3.1 and pads with zeros to width 5, giving 003.1. The count is 2 + 1 + 2 +
  // 1 + 5 = 11, without the terminator.
  EXPECT_EQ(Port::sprintf(buf, "%s-%d-%05.1f", "ab", 42, 3.14159), 11);
  EXPECT_STREQ(buf, "ab-42-003.1");
  EXPECT_EQ(Port::sprintf(buf, "%s", ""), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(Port::sprintf(nullptr, "%d", 1), -1);

  int number = 0;
  char word[8] = {};
  unsigned int hex = 0;
  // %3s takes "abc", then %*s drops "def" without storing or counting it, so %x reaches "1f" and
  // the result is 3.
  EXPECT_EQ(Port::sscanf("  12 abcdef 1f", "%d %3s%*s %x", &number, word, &hex), 3);
  EXPECT_EQ(number, 12);
  EXPECT_STREQ(word, "abc");
  EXPECT_EQ(hex, 0x1Fu);
  // Input that does not match gives 0, while running out of input before the first conversion
  // gives EOF. Null is treated like the empty input.
  EXPECT_EQ(Port::sscanf("x", "%d", &number), 0);
  EXPECT_EQ(Port::sscanf("", "%d", &number), EOF);
  EXPECT_EQ(Port::sscanf(nullptr, "%d", &number), EOF);
}

TEST(CStringMatch, WildcardsIgnoreCase) {
  // The pattern must cover the whole name, so "file" does not match "file.txt". For "abcbc" and
  // "a*bc" the star first tries to stop before the earlier "bc", then has to stretch to the later
  // one. "*?*?*?*?" needs at least four characters and "xyz" has three. A null on either side is
  // no match.
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"file.txt", "*.TXT", true},     {"FILE.TXT", "file.txt", true},
      {"file.txt", "*.txt?", false},   {"file.txt", "file", false},
      {"a", "?", true},                {"", "*", true},
      {"", "?", false},                {"", "", true},
      {"abc", "", false},              {"abc", "a*c", true},
      {"abc", "a*b", false},           {"abcbc", "a*bc", true},
      {"mississippi", "m*iss*ppi", true}, {"mississippi", "m*iss*ippix", false},
      {"abc", "***", true},            {"ab", "a**b**", true},
      {"aXbXc", "a?B?c", true},        {"xyz", "*?*?*?*?", false},
      {"xyz", "*?*?*?", true},         {"lib*.so", "lib*.so", true},
      {"vmr_12_ab", "VMR_*_??", true}, {"vmr_12_abc", "VMR_*_??", false},
      {nullptr, "*", false},           {"x", nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Port::strimatch(c.name, c.pattern), c.match)
        << (c.name ? c.name : "null") << " ~ " << (c.pattern ? c.pattern : "null");
  }
}

TEST(CStringMatch, ManyStarsOnLongTextsStayFast) {
  // An exponential matcher never finishes these; a bounded one takes moments.
  std::string text(20000, 'a');
  EXPECT_FALSE(Port::strimatch(text.c_str(), "*a*a*a*b"));
  EXPECT_FALSE(Port::strimatch(text.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_FALSE(Port::strimatch(text.c_str(), "*?*?*?*?*?*?*?*?*?*?*b*"));
  // The capital B gives the patterns their ending, so the same long text now has to match,
  // ignoring case.
  text += "B";
  EXPECT_TRUE(Port::strimatch(text.c_str(), "*a*a*a*b"));
  EXPECT_TRUE(Port::strimatch(text.c_str(), "*A*A*A*A*A*A*A*A*A*A*A*A*b"));
}

TEST(CStringEdit, LowerReplaceFindAndSearch) {
  char text[] = "Mixed CASE \\path\\To/File.TXT";
  EXPECT_EQ(Port::strlwr(text), text);
  EXPECT_STREQ(text, "mixed case \\path\\to/file.txt");
  EXPECT_EQ(Port::strrepl(text, '\\', '/'), text);
  EXPECT_STREQ(text, "mixed case /path/to/file.txt");
  EXPECT_EQ(Port::strlwr(nullptr), nullptr);
  EXPECT_EQ(Port::strrepl(nullptr, 'a', 'b'), nullptr);

  EXPECT_TRUE(Port::strhaschr("a=b", '='));
  EXPECT_FALSE(Port::strhaschr("ab", '='));
  // Unlike strchr, strhaschr does not count the terminator as part of the text.
  EXPECT_FALSE(Port::strhaschr("ab", '\0'));
  EXPECT_FALSE(Port::strhaschr(nullptr, 'a'));

  const char* hay = "one two two";
  // The first of the two occurrences, at index 4 and not 8.
  EXPECT_EQ(Port::strstr(hay, "two"), hay + 4);
  EXPECT_EQ(Port::strstr(hay, ""), hay);
  EXPECT_EQ(Port::strstr(hay, "three"), nullptr);
  EXPECT_EQ(Port::strstr(hay, nullptr), nullptr);
  char editable[] = "key=value";
  char* at = Port::strstr(editable, "=");
  ASSERT_EQ(at, editable + 3);
  *at = '\0';  // the non-const form gives a writable pointer
  EXPECT_STREQ(editable, "key");
}

TEST(CStringTokens, StrtokMovesTokensOutOfTheLine) {
  // What one call must leave behind: the token copied out, the delimiter that ended it, and the
  // rest of the line moved to the front of the buffer. A '\0' delimiter means that the token
  // reached the end of the line.
  struct Step {
    const char* token;
    char delimiter;
    const char* rest;
  };
  // In "  a,,b ;c" the leading blanks are skipped and "a" ends at a comma, which is removed. The
  // second comma stays in the rest and is skipped by the next call, so no empty token appears
  // between a and b. An empty token therefore means that nothing is left. A null delimiter set
  // makes the whole line one token.
  const struct {
    const char* line;
    const char* delims;
    std::vector<Step> steps;
  } cases[] = {
      {"Fri Jun 08 17:30:00",
       " ",
       {{"Fri", ' ', "Jun 08 17:30:00"},
        {"Jun", ' ', "08 17:30:00"},
        {"08", ' ', "17:30:00"},
        {"17:30:00", '\0', ""},
        {"", '\0', ""}}},
      {"  a,,b ;c", " ,;", {{"a", ',', ",b ;c"}, {"b", ' ', ";c"}, {"c", '\0', ""}}},
      {"name=value", "=", {{"name", '=', "value"}, {"value", '\0', ""}}},
      {"trailing ", " ", {{"trailing", ' ', ""}, {"", '\0', ""}}},
      {"no delimiters", nullptr, {{"no delimiters", '\0', ""}}},
      {"", " ", {{"", '\0', ""}}},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    // Both buffers hold the line plus a terminator, as a token may be as long as the line. The
    // vector starts zeroed, so the copy below needs no terminator of its own.
    std::vector<char> buffer(line.size() + 1);
    std::vector<char> token(line.size() + 1);
    std::copy(line.begin(), line.end(), buffer.begin());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // Each call continues from the buffer the previous one left, which is why the steps must run
      // in order.
      const char d = Port::strtok(buffer.data(), token.data(), c.delims);
      EXPECT_STREQ(token.data(), c.steps[i].token) << '"' << c.line << "\" step " << i;
      EXPECT_EQ(d, c.steps[i].delimiter) << '"' << c.line << "\" step " << i;
      EXPECT_STREQ(buffer.data(), c.steps[i].rest) << '"' << c.line << "\" step " << i;
    }
  }
  char token[4] = "xyz";
  // Without a line the token is emptied; without a token buffer, below, the line is left alone.
  EXPECT_EQ(Port::strtok(nullptr, token, " "), '\0');
  EXPECT_STREQ(token, "");
  char line[] = "a b";
  EXPECT_EQ(Port::strtok(line, nullptr, " "), '\0');
  EXPECT_STREQ(line, "a b");
}

TEST(CStringDecode, PlainTextUnchangedAndScrambledTextRestored) {
  const char* plain[] = {"PATH", "VMR_TEST", "C:\\src\\foundation\\Port_File.cpp", "/usr/src/x.cpp", "", "a b\tc"};
  for (const char* text : plain) {
    std::string copy = text;
    EXPECT_EQ(Port::strdec(copy.data()), copy.data());
    EXPECT_EQ(copy, text);
  }
  // Scrambling and restoring both happen in the same buffer and must give back the starting text.
  // The scrambled form begins with a byte of 0x80 or above, which none of the plain texts above
  // does.
  const char* secrets[] = {"VEXMAR", "MYVEXMAR", "a", "0123456789abcdefghijklmnopqrstuvwxyz~!"};
  for (const char* text : secrets) {
    std::string copy = text;
    Port::strenc(copy.data());
    EXPECT_GE(static_cast<unsigned char>(copy[0]), 0x80) << text;
    EXPECT_EQ(copy.size(), std::strlen(text)) << text;
    EXPECT_NE(copy, text);
    Port::strdec(copy.data());
    EXPECT_EQ(copy, text);
  }
  EXPECT_EQ(Port::strdec(nullptr), nullptr);
  EXPECT_EQ(Port::strenc(nullptr), nullptr);
}

TEST(CStringEnvironment, PutenvCopiesSetsAndRemoves) {
  char text[] = "PORT_CSTRING_TEST_VAR=first=value";
  ASSERT_EQ(Port::putenv(text), 0);
  // Index 22 is the first character after "PORT_CSTRING_TEST_VAR=", so this overwrites "first" in
  // the caller's buffer. The value read back must not change with it. It also contains a '=',
  // which shows that only the first one separates name and value.
  std::memcpy(text + 22, "xxxxx", 5);  // the environment must hold its own copy
  ASSERT_NE(std::getenv("PORT_CSTRING_TEST_VAR"), nullptr);
  EXPECT_STREQ(std::getenv("PORT_CSTRING_TEST_VAR"), "first=value");
  EXPECT_EQ(Port::putenv("PORT_CSTRING_TEST_VAR=second"), 0);
  EXPECT_STREQ(std::getenv("PORT_CSTRING_TEST_VAR"), "second");
  // An empty value removes the variable instead of setting it to "".
  EXPECT_EQ(Port::putenv("PORT_CSTRING_TEST_VAR="), 0);
  EXPECT_EQ(std::getenv("PORT_CSTRING_TEST_VAR"), nullptr);
  EXPECT_EQ(Port::putenv("PORT_CSTRING_TEST_VAR="), 0) << "removing an absent variable";

  // The cast gives the null the same type as the literals, without which the braced list has no
  // single element type.
  for (const char* bad : {"NO_EQUALS_SIGN", "=value", static_cast<const char*>(nullptr)}) {
    errno = 0;
    EXPECT_EQ(Port::putenv(bad), -1) << (bad ? bad : "null");
    EXPECT_EQ(errno, EINVAL) << (bad ? bad : "null");
  }
}

// Collects the lines into a vector and frees the originals with wcsdel. wcsbreak must end its
// array with a null entry after the last line, which is checked before the array is freed. A null
// array simply becomes an empty list.
std::vector<std::wstring> Break(const wchar_t* text, int width, int indent) {
  int count = -1;
  wchar_t** lines = Port::wcsbreak(text, width, &count, indent);
  std::vector<std::wstring> result;
  if (lines == nullptr) return result;
  for (int i = 0; i < count; ++i) result.emplace_back(lines[i]);
  EXPECT_EQ(lines[count], nullptr);
  Port::wcsdel(lines, count);
  return result;
}

// Narrows each character to a char, which is enough for the ASCII texts used here and serves
// failure messages only.
std::string Show(const std::vector<std::wstring>& lines) {
  std::string out;
  for (const std::wstring& l : lines) out += "[" + std::string(l.begin(), l.end()) + "]";
  return out;
}

TEST(CStringBreak, WidthsIndentsAndLineFeeds) {
  using Lines = std::vector<std::wstring>;
  // Width counts the indent but not a closing line feed: at width 4 and indent 2, "abcdefghij"
  // gives four letters, then two blanks plus two letters. Only continuation lines are indented,
  // not the first line or one that follows a line feed. Blanks at a break are dropped, leading
  // ones stay. An indent as wide as the line is cut to width - 1, so each line gains at least one
  // character. A width of 0 or less breaks at line feeds alone.
  const struct {
    const wchar_t* text;
    int width;
    int indent;
    Lines lines;
  } cases[] = {
      {L"", 80, 3, {}},
      {L"hello", 80, 3, {L"hello"}},
      {L"NULL pointer\n", 80, 3, {L"NULL pointer\n"}},
      {L"one two three four", 9, 0, {L"one two", L"three", L"four"}},
      {L"one two three four", 9, 3, {L"one two", L"   three", L"   four"}},
      {L"abcde fgh", 5, 0, {L"abcde", L"fgh"}},
      {L"abcdefghij", 4, 0, {L"abcd", L"efgh", L"ij"}},
      {L"abcdefghij", 4, 2, {L"abcd", L"  ef", L"  gh", L"  ij"}},
      {L"abcdef", 3, 5, {L"abc", L"  d", L"  e", L"  f"}},  // indent lowered to width - 1
      {L"ab     cd", 4, 0, {L"ab", L"cd"}},
      {L"  abcdefg", 4, 0, {L"  ab", L"cdef", L"g"}},
      {L"first line\n\nthird\n", 80, 3, {L"first line\n", L"\n", L"third\n"}},
      {L"abcd\nef", 4, 3, {L"abcd\n", L"ef"}},
      {L"aaa bbb ccc\nddd", 8, 3, {L"aaa bbb", L"   ccc\n", L"ddd"}},
      {L"a b c\nd", 0, 3, {L"a b c\n", L"d"}},
      {L"a b c d", -4, -2, {L"a b c d"}},
      {L"x", 1, 3, {L"x"}},
  };
  for (const auto& c : cases) {
    const Lines got = Break(c.text, c.width, c.indent);
    EXPECT_EQ(got, c.lines) << '"' << std::string(c.text, c.text + std::wcslen(c.text)) << "\" width "
                            << c.width << " indent " << c.indent << " gave " << Show(got);
  }
  // Starts at 7 so that the 0 afterwards must have been written by the call.
  int count = 7;
  EXPECT_EQ(Port::wcsbreak(nullptr, 80, &count, 3), nullptr);
  EXPECT_EQ(count, 0);
  // The count pointer may be null; the caller then has to know the number of lines for wcsdel,
  // here 1.
  wchar_t** lines = Port::wcsbreak(L"no count", 80, nullptr, 0);
  Port::wcsdel(lines, 1);
  Port::wcsdel(nullptr, 3);
}

TEST(CStringBreak, LongTextKeepsEveryWordWithinTheWidth) {
  // Words of varying length, one longer than any width, some line feeds.
  std::wstring text;
  // A fixed seed and wrapping unsigned arithmetic build the same text on each run, so a failure
  // can be repeated.
  unsigned int seed = 12345;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Words have 1 to 12 letters, except number 17 with 150, which must be split at the widths up
    // to 80 and fits on one line at 200.
    const int length = i == 17 ? 150 : 1 + static_cast<int>((seed >> 16) % 12);
    text += std::wstring(static_cast<std::size_t>(length), static_cast<wchar_t>(L'a' + i % 26));
    text += (seed >> 8) % 23 == 0 ? L"\n" : ((seed >> 12) % 5 == 0 ? L"  " : L" ");
  }
  // Breaking drops blanks and adds indents, so the texts are compared without blanks and line
  // feeds. The letters that remain must be the same and in the same order.
  auto nonBlank = [](const std::wstring& s) {
    std::wstring out;
    for (wchar_t c : s)
      if (c != L' ' && c != L'\n') out += c;
    return out;
  };
  for (int width : {1, 2, 5, 13, 40, 80, 200}) {
    // At widths 1 and 2 the indent of 3 is too wide and must be lowered, or there would be no room
    // for text.
    for (int indent : {0, 3}) {
      const std::vector<std::wstring> lines = Break(text.c_str(), width, indent);
      std::wstring joined;
      std::size_t feeds = 0;
      for (const std::wstring& line : lines) {
        // A closing line feed does not count towards the width.
        const std::size_t visible = line.size() - (!line.empty() && line.back() == L'\n' ? 1 : 0);
        EXPECT_LE(visible, static_cast<std::size_t>(width)) << "width " << width << " indent " << indent;
        // A line feed may stand only at the end of a line, so each line holds at most one and the
        // sum below can be compared with the number in the text.
        EXPECT_EQ(line.find(L'\n'), line.empty() || line.back() != L'\n' ? std::wstring::npos : line.size() - 1);
        feeds += line.find(L'\n') != std::wstring::npos;
        joined += line;
      }
      EXPECT_EQ(nonBlank(joined), nonBlank(text)) << "text lost at width " << width << " indent " << indent;
      EXPECT_EQ(feeds, static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')));
    }
  }
}

TEST(CStringClean, MessageTextsBecomeOneParagraph) {
  // A line feed and the blanks after it shrink to one blank, or to nothing at the start or end of
  // the text. Other control characters, such as tab, 0x7f and U+0085, turn into blanks. Blanks
  // without a line feed stay as they are, so "  lead" and double blanks inside a line are kept.
  const struct {
    const wchar_t* text;
    const wchar_t* clean;
  } cases[] = {
      {L"", L""},
      {L"text\n", L"text"},
      {L"Line one\n  Line two\n", L"Line one Line two"},
      {L"Cannot open file.\n  The process will terminate.", L"Cannot open file. The process will terminate."},
      {L"a\tb\x01" L"c\x7f" L"d", L"a b c d"},
      {L"\n\n  start", L"start"},
      {L"end \t \n\n", L"end"},
      {L"keep  double  blanks", L"keep  double  blanks"},
      {L"x\r\ny", L"x y"},
      {L"caf\u00e9\u0085!", L"caf\u00e9 !"},
      {L"  lead", L"  lead"},
  };
  for (const auto& c : cases) {
    std::wstring text = c.text;
    EXPECT_EQ(Port::wcsclean(text.data()), text.data());
    // Compared through c_str() because cleaning moves the terminator while the wstring keeps its
    // old size.
    EXPECT_STREQ(text.c_str(), c.clean) << std::string(c.text, c.text + std::wcslen(c.text));
  }
  EXPECT_EQ(Port::wcsclean(nullptr), nullptr);

  // A cleaned text breaks into lines without line feeds of their own.
  std::wstring message = L"INTERNAL_ERROR:Portability:x.cpp:10:1.5 - bad state\n  Please report it.\n";
  // Cleaning has to come first: wcsbreak keeps the line feeds it finds, so a message broken
  // uncleaned would carry them into its lines.
  Port::wcsclean(message.data());
  for (const std::wstring& line : Break(message.c_str(), 20, 3)) EXPECT_EQ(line.find(L'\n'), std::wstring::npos);
}

}  // namespace
