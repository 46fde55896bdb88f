/*
 * Checks the UT_STR string functions in their narrow and wide forms, the format rewriting behind
 * the printf family, and vmrform. Most tests walk a table of inputs and expected results. Two
 * helper classes change the environment or the locale for one scope and restore it, since both
 * belong to the whole process. Strings that the conversion, duplication and line-breaking
 * functions return are owned by the caller and freed in the tests. The vmrform tests run on new
 * threads because its store is kept per thread.
 */
#include "vexmar/foundation/UtStr.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include "platform/Environment.h"

#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "foundation/UtStrFormat.h"
#include "messages/RecordingDispatcher.h"

namespace {

// Sets or unsets an environment variable for the scope of a test.
class ScopedEnv {
 public:
  // The name is kept as a pointer and must outlive the object; a null value unsets the variable.
  // The old value is copied before the change, because changing the environment may invalidate the
  // pointer returned for it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = Port::platform::getEnvironmentVariable(name);
    // Kept apart from the text so that a variable that was set but empty is restored as empty, and
    // one that did not exist is removed again.
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      Port::platform::setEnvironmentVariable(name, value);
    } else {
      Port::platform::unsetEnvironmentVariable(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      Port::platform::setEnvironmentVariable(name_, old_.c_str());
    } else {
      Port::platform::unsetEnvironmentVariable(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Copies the lines, so the result stays valid after the array is released.
std::vector<std::string> Lines(char** lines, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(lines[i]);
  return out;
}

// --- Comparisons ---------------------------------------------------------------

TEST(UtStrCompare, NullRuleAndSigns) {
  struct Row {
    const char* name;
    int (*fn)(const char*, const char*);
    const char* a;
    const char* b;
    int expected;
  };
  // A null side counts as character 0 and the result is the plain difference from the other side's
  // first character: null against "a" gives 0 - 97. Two real texts give -1, 0 or 1 with Compare.
  // ICompare gives the difference of the upper-cased characters, so "ab" against "ABC" ends at 0 -
  // 'C', which is -67; with a null side the character is not folded.
  const Row rows[] = {
      {"Compare", UT_STR::Compare, nullptr, "a", -97},
      {"Compare", UT_STR::Compare, "b", nullptr, 98},
      {"Compare", UT_STR::Compare, nullptr, nullptr, 0},
      {"Compare", UT_STR::Compare, "a", "b", -1},
      {"Compare", UT_STR::Compare, "b", "a", 1},
      {"Compare", UT_STR::Compare, "abc", "abc", 0},
      {"Compare", UT_STR::Compare, "ab", "abc", -1},
      {"Compare", UT_STR::Compare, "\x80", "a", 1},  // bytes compare unsigned
      {"_Compare", UT_STR::_Compare, "zz", "a", 1},
      {"_Compare", UT_STR::_Compare, nullptr, "\xE9", -0xE9},
      {"ICompare", UT_STR::ICompare, "abc", "ABC", 0},
      {"ICompare", UT_STR::ICompare, "abc", "ABD", 'C' - 'D'},
      {"ICompare", UT_STR::ICompare, "ab", "ABC", -'C'},
      {"ICompare", UT_STR::ICompare, "abcd", "AB", 'C'},
      {"ICompare", UT_STR::ICompare, nullptr, "x", -'x'},
      {"_ICompare", UT_STR::_ICompare, "Hello", "hELLO", 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.fn(r.a, r.b), r.expected)
        << r.name << "(" << (r.a ? r.a : "null") << ", " << (r.b ? r.b : "null") << ")";
  }
}

TEST(UtStrCompare, CountedForms) {
  struct Row {
    const char* a;
    const char* b;
    std::size_t n;
    int nCompare;
    int inCompare;
  };
  // The counted form folds case only where both characters are letters. At the end of "ab" against
  // "abc" one side is the terminator, so the result is -'c', or -99, and not the -'C' that
  // ICompare gives. Likewise '_' against 'B' gives 95 - 66 = 29.
  const Row rows[] = {
      {"abc", "abd", 2, 0, 0},
      {"abc", "abd", 3, -1, 'C' - 'D'},
      {"abc", "ABC", 3, 1, 0},
      {"abc", "ABx", 2, 1, 0},
      {"a1", "a2", 5, -1, '1' - '2'},
      {"a_", "aB", 5, 1, '_' - 'B'},  // not both letters: plain difference
      {"abc", "xyz", 0, 0, 0},
      {"ab", "abc", 5, -1, -'c'},
  };
  for (const Row& r : rows) {
    // Only the sign of NCompare is checked, while the exact difference matters for INCompare
    // below.
    EXPECT_EQ(UT_STR::NCompare(r.a, r.b, r.n) < 0 ? -1 : UT_STR::NCompare(r.a, r.b, r.n) > 0 ? 1 : 0,
              r.nCompare)
        << "NCompare(" << r.a << ", " << r.b << ", " << r.n << ")";
    EXPECT_EQ(UT_STR::INCompare(r.a, r.b, r.n), r.inCompare)
        << "INCompare(" << r.a << ", " << r.b << ", " << r.n << ")";
  }
  EXPECT_EQ(UT_STR::INCompare(nullptr, "q", 3), -'q');
  EXPECT_EQ(UT_STR::NCompare("q", nullptr, 3), 'q');
  // A count of 0 compares nothing, so even a null side is equal.
  EXPECT_EQ(UT_STR::NCompare(nullptr, "q", 0), 0);
  EXPECT_EQ(UT_STR::INCompare("q", nullptr, 0), 0);
}

TEST(UtStrCompare, EqualityAndWideForms) {
  EXPECT_TRUE(UT_STR::IsEqual("abc", "abc"));
  EXPECT_FALSE(UT_STR::IsEqual("abc", "abC"));
  EXPECT_TRUE(UT_STR::IsEqual(nullptr, nullptr));
  EXPECT_FALSE(UT_STR::IsEqual(nullptr, "a"));
  EXPECT_TRUE(UT_STR::IsEqual(nullptr, ""));  // the other side's first character is 0
  EXPECT_TRUE(UT_STR::IIsEqual("abc", "ABC"));
  EXPECT_EQ(UT_STR::WCompare(nullptr, L"a"), -97);
  EXPECT_EQ(UT_STR::LCompare(L"b", nullptr), 98);
  EXPECT_EQ(UT_STR::WCompare(L"a", L"b"), -1);
  // The euro sign has code 0x20AC and sorts above every ASCII letter, and the result is still 1
  // and not the difference.
  EXPECT_EQ(UT_STR::_WCompare(L"\x20AC", L"a"), 1);
  EXPECT_EQ(UT_STR::WICompare(L"abc", L"ABD"), 'C' - 'D');
  EXPECT_EQ(UT_STR::WINCompare(L"abX", L"ABy", 2), 0);
  EXPECT_TRUE(UT_STR::WIsEqual(L"x", L"x"));
  EXPECT_TRUE(UT_STR::LIIsEqual(L"Xy", L"xY"));
  EXPECT_FALSE(UT_STR::WIIsEqual(L"Xy", L"xZ"));
}

// --- Wildcards -------------------------------------------------------------------

// Patterns without '[' and '\\' mean the same to fnmatch without flags.
TEST(UtStrMatch, AgreesWithFnmatch) {
  const char* texts[] = {"", "a", "abc", "abcabc", "aXc", "hello.txt", "ab", "aaa", "mississippi"};
  const char* patterns[] = {"",     "*",      "?",      "a*c",     "?b?",   "a*d",   "*.txt",  "h*o.t?t",
                            "*a*",  "a**c",   "*abc",   "abc*",    "*b*b*", "a?",    "m*iss*ppi", "m*s*s*s*s*i",
                            "???",  "*?",     "a*a*a",  "*x*",     "ab",    "*c*c"};
  for (const char* t : texts) {
    for (const char* p : patterns) {
      // The argument orders differ: fnmatch takes the pattern first and Match takes the text
      // first. With no pathname or period flag, '*' and '?' match any character, as they do in
      // Match.
      const bool expected = fnmatch(p, t, FNM_NOESCAPE) == 0;
      EXPECT_EQ(UT_STR::Match(t, p), expected) << "Match(" << t << ", " << p << ")";
      const bool expectedI = fnmatch(p, t, FNM_NOESCAPE | FNM_CASEFOLD) == 0;
      std::string upper(t);
      // The text is upper-cased while the pattern stays as written, so IMatch has to fold case to
      // agree. The cast keeps negative char values away from toupper, for which they are
      // undefined.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(UT_STR::IMatch(upper.c_str(), p), expectedI) << "IMatch(" << upper << ", " << p << ")";
    }
  }
}

TEST(UtStrMatch, StarLimitNullsAndWide) {
  EXPECT_TRUE(UT_STR::Match("abc", "a*c"));
  EXPECT_TRUE(UT_STR::Match("abc", "?b?"));
  EXPECT_FALSE(UT_STR::Match("abc", "a*d"));
  EXPECT_TRUE(UT_STR::IMatch("ABC", "a*c"));
  // A pattern may hold ten stars; an eleventh makes the match fail whatever the text is. The long
  // pattern below fails with a star after the 'k', its eleventh, and matches without it.
  EXPECT_TRUE(UT_STR::Match("", "**********"));
  EXPECT_FALSE(UT_STR::Match("", "***********"));
  EXPECT_FALSE(UT_STR::Match("abcdefghijk", "a*b*c*d*e*f*g*h*i*j*k*"));
  EXPECT_TRUE(UT_STR::Match("abcdefghijk", "a*b*c*d*e*f*g*h*i*j*k"));
  EXPECT_FALSE(UT_STR::Match(nullptr, "*"));
  EXPECT_FALSE(UT_STR::Match("a", nullptr));
  EXPECT_TRUE(UT_STR::WMatch(L"\x20AC-abc", L"?-a*"));
  EXPECT_FALSE(UT_STR::LMatch(L"abc", L"a*d"));
  EXPECT_TRUE(UT_STR::WIMatch(L"ABC", L"a?c"));
  EXPECT_FALSE(UT_STR::LIMatch(L"", L"***********"));
  const std::string longText(300, 'x');
  // The pattern has 150 + 149 = 299 literal characters against 300 in the text, so the star has to
  // take exactly one.
  const std::string longPattern = std::string(150, 'x') + "*" + std::string(149, 'x');
  EXPECT_TRUE(UT_STR::Match(longText.c_str(), longPattern.c_str()));
}

TEST(UtStrMatch, SimpleMatchEscapes) {
  struct Row {
    const char* text;
    const char* pattern;
    bool expected;
  };
  // A backslash makes a following '*', '?' or backslash literal. Before another character, or at
  // the end of the pattern, it makes the match fail, so "a\" does not even match itself. In "a*\*"
  // against "ab*" the first star takes the 'b' and the escaped one matches the final star.
  const Row rows[] = {
      {"a*b", "a\\*b", true},      {"axb", "a\\*b", false},    {"a?b", "a\\?b", true},
      {"axb", "a\\?b", false},     {"a\\b", "a\\\\b", true},   {"axb", "a?b", true},
      {"aXXb", "a*b", true},       {"AXB", "a*b", false},      {"ax", "a\\x", false},
      {"ab", "*\\x*", false},      {"a\\", "a\\", false},      {"", "", true},
      {"abc", "a*\\*", false},     {"ab*", "a*\\*", true},     {"abc", "abc", true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(UT_STR::SimpleMatch(r.text, r.pattern), r.expected)
        << "SimpleMatch(" << r.text << ", " << r.pattern << ")";
  EXPECT_FALSE(UT_STR::SimpleMatch(nullptr, "*"));
}

// --- Tokens ------------------------------------------------------------------------

TEST(UtStrToken, GetTokenWalksALine) {
  // GetToken consumes the line in place: the token and its delimiter are removed and the rest
  // moves to the front of the buffer. It returns the delimiter it stopped at, 1 when the text
  // ended the token, and 0 when there was nothing left.
  char line[64] = "  one,two";
  char token[64] = "junk";
  EXPECT_EQ(UT_STR::GetToken(line, token, ","), ',');
  EXPECT_STREQ(token, "one");
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(UT_STR::GetToken(line, token, ","), 1);
  EXPECT_STREQ(token, "two");
  EXPECT_STREQ(line, "");
  EXPECT_EQ(UT_STR::GetToken(line, token, ","), 0);
  EXPECT_STREQ(token, "");

  // Control characters, 0x7F and bytes from 0x80 up are skipped before a token just as blanks are.
  char controls[32] = "\t\x80\x7F x;y";
  EXPECT_EQ(UT_STR::GetToken(controls, token, ";"), ';');
  EXPECT_STREQ(token, "x");
  char blanks[8] = "   ";
  EXPECT_EQ(UT_STR::GetToken(blanks, token, ","), 0);
  EXPECT_STREQ(token, "");
  // An empty token before a delimiter still returns that delimiter, so a caller can tell it from
  // the 0 at the end of the line.
  char empty[8] = ",b";
  EXPECT_EQ(UT_STR::GetToken(empty, token, ",;"), ',');
  EXPECT_STREQ(token, "");
  EXPECT_STREQ(empty, "b");

  // Each of the three pointers may be null and the result is then 0. If there is a token buffer it
  // is emptied, so junk from an earlier call does not survive, and the line stays as it was.
  EXPECT_EQ(UT_STR::GetToken(line, nullptr, ","), 0);
  strcpy(token, "junk");
  EXPECT_EQ(UT_STR::GetToken(nullptr, token, ","), 0);
  EXPECT_STREQ(token, "");
  strcpy(token, "junk");
  char some[8] = "a,b";
  EXPECT_EQ(UT_STR::GetToken(some, token, nullptr), 0);
  EXPECT_STREQ(token, "");
  EXPECT_STREQ(some, "a,b");
}

TEST(UtStrToken, ParseSkipsOnlyALeadingDelimiter) {
  char line[64] = ",a b,c";
  char token[64];
  EXPECT_EQ(UT_STR::Parse(line, token, ",;"), ',');
  EXPECT_STREQ(token, "a b");
  EXPECT_STREQ(line, "c");
  char spaced[64] = "  a,b";
  EXPECT_EQ(UT_STR::Parse(spaced, token, ","), ',');
  EXPECT_STREQ(token, "  a");
  // Of the set ",;" the comma is the one skipped at the start. The leading ';' is therefore a
  // normal delimiter and ends an empty token, whereas the leading comma in the first line above
  // was dropped.
  char second[64] = ";x";  // only the first delimiter is skipped
  EXPECT_EQ(UT_STR::Parse(second, token, ",;"), ';');
  EXPECT_STREQ(token, "");
}

TEST(UtStrToken, WideTokenSkipsSpaceOnlyInEnglish) {
  wchar_t token[32];
  {
    ScopedEnv lang("LANGUAGE", nullptr);
    wchar_t line[32] = L"  one,two";
    EXPECT_EQ(UT_STR::WGetToken(line, token, L","), L',');
    EXPECT_STREQ(token, L"one");
    EXPECT_STREQ(line, L"two");
  }
  {
    ScopedEnv lang("LANGUAGE", "usenglish");
    // The literal is split because a hex escape takes every hex digit that follows, and 'a' is
    // one. Without the split the text would hold one character 0x20ACa.
    wchar_t line[32] = L" \x20AC" L"a";
    EXPECT_EQ(UT_STR::LGetToken(line, token, L","), 1);
    EXPECT_STREQ(token, L"a");  // characters from 127 count as white space
  }
  {
    ScopedEnv lang("LANGUAGE", "japanese");
    // With a language other than English the leading blanks become part of the token.
    wchar_t line[32] = L"  one,two";
    EXPECT_EQ(UT_STR::WGetToken(line, token, L","), L',');
    EXPECT_STREQ(token, L"  one");
  }
}

// --- Editing and tests -----------------------------------------------------------

TEST(UtStrEdit, InPlaceEdits) {
  struct Row {
    const char* name;
    void (*fn)(char*);
    const char* in;
    const char* out;
  };
  // CleanString puts one blank in place of each control character, 0x7F and byte from 0x80 up, so
  // the length does not change. Trim removes such characters at the two ends, and a text made up
  // of them becomes empty.
  const Row rows[] = {
      {"Trim", UT_STR::Trim, "  a b \t\x7F", "a b"},
      {"Trim", UT_STR::Trim, "\x80x\x81", "x"},
      {"Trim", UT_STR::Trim, "   ", ""},
      {"Reverse", UT_STR::Reverse, "abc", "cba"},
      {"Upper", UT_STR::Upper, "aBc1", "ABC1"},
      {"Lower", UT_STR::Lower, "aBc1", "abc1"},
      {"CleanString", UT_STR::CleanString, "a\tb\nc\x7F" "d\x90", "a b c d "},
  };
  for (const Row& r : rows) {
    // The edits write into their argument, so each input is copied from its literal to a writable
    // buffer first.
    char buf[64];
    strcpy(buf, r.in);
    r.fn(buf);
    EXPECT_STREQ(buf, r.out) << r.name << "(" << r.in << ")";
    r.fn(nullptr);  // null is ignored
  }
  char buf[16] = "abcab";
  UT_STR::ReplaceChar(buf, 'a', 'x');
  EXPECT_STREQ(buf, "xbcxb");
  UT_STR::SwapChars(buf, 'x', 'b');
  EXPECT_STREQ(buf, "bxcbx");
  char pad[16] = "ab";
  UT_STR::Pad(pad, 5);
  EXPECT_STREQ(pad, "ab   ");
  // Pad fills up to the given length but does not shorten: a length of 2 leaves the five
  // characters as they are.
  UT_STR::Pad(pad, 2);
  EXPECT_STREQ(pad, "ab   ");

  // The wide Trim keeps the euro sign, while the narrow one cuts off every byte from 0x80 up.
  wchar_t w[16] = L" \tab\x20AC ";
  UT_STR::WTrim(w);
  EXPECT_STREQ(w, L"ab\x20AC");
  UT_STR::WUpper(w);
  EXPECT_STREQ(w, L"AB\x20AC");
  UT_STR::LReverse(w);
  EXPECT_STREQ(w, L"\x20AC" L"BA");
  UT_STR::WSwapChars(w, L'A', L'B');
  EXPECT_STREQ(w, L"\x20AC" L"AB");
}

TEST(UtStrEdit, WideCleanStringDependsOnLanguage) {
  {
    ScopedEnv lang("LANGUAGE", nullptr);
    wchar_t w[16] = L"a\tb\nc d";
    UT_STR::WCleanString(w);
    EXPECT_STREQ(w, L"a b c d");
  }
  {
    ScopedEnv lang("LANGUAGE", "german");
    // Outside English the wide CleanString changes nothing, so the tab is still there.
    wchar_t w[16] = L"a\tb";
    UT_STR::LCleanString(w);
    EXPECT_STREQ(w, L"a\tb");
  }
}

TEST(UtStrTests, BlankAndClasses) {
  // The empty text counts as blank but null does not, so a false result does not prove that there
  // is text.
  EXPECT_TRUE(UT_STR::AllBlank(""));
  EXPECT_TRUE(UT_STR::AllBlank(" \t\x7F\x85"));
  EXPECT_FALSE(UT_STR::AllBlank(" x "));
  EXPECT_FALSE(UT_STR::AllBlank(nullptr));
  EXPECT_TRUE(UT_STR::WAllBlank(L" \t"));
  EXPECT_FALSE(UT_STR::WAllBlank(L" \x20AC"));
  EXPECT_TRUE(UT_STR::ContainsChar("abc", 'b'));
  EXPECT_FALSE(UT_STR::ContainsChar("abc", 'd'));
  EXPECT_FALSE(UT_STR::ContainsChar(nullptr, 'a'));
  EXPECT_TRUE(UT_STR::WContainsChar(L"a\x20AC", L'\x20AC'));
  // The results are exactly 1 or 0, which the comparison relies on. The C library's class
  // functions promise no more than a non-zero value.
  EXPECT_EQ(UT_STR::IsAlpha('a'), 1);
  EXPECT_EQ(UT_STR::IsAlpha('1'), 0);
  EXPECT_EQ(UT_STR::IsDigit('7'), 1);
  EXPECT_EQ(UT_STR::IsXDigit('F'), 1);
  EXPECT_EQ(UT_STR::IsSpace('\t'), 1);
  EXPECT_EQ(UT_STR::IsPunct('!'), 1);
  EXPECT_EQ(UT_STR::IsUpper('Q'), 1);
  EXPECT_EQ(UT_STR::IsLower('Q'), 0);
  EXPECT_EQ(UT_STR::IsCntrl('\x01'), 1);
  EXPECT_EQ(UT_STR::IsPrint(static_cast<char>(0xE9)), 0);  // negative char, C locale
  // A code far outside the range of a byte gives 0; the C library's own functions are undefined
  // for such a value.
  EXPECT_EQ(UT_STR::IsAlnum(100000), 0);
  EXPECT_EQ(UT_STR::IsAscii(127), 1);
  EXPECT_EQ(UT_STR::IsAscii(128), 0);
  EXPECT_EQ(UT_STR::IsAscii(static_cast<char>(0xE9)), 0);  // a byte from 0x80 in a signed char
  EXPECT_EQ(UT_STR::ToUpper('a'), 'A');
  EXPECT_EQ(UT_STR::ToLower('A'), 'a');
  EXPECT_EQ(UT_STR::WToUpper(L'a'), L'A');
  EXPECT_EQ(UT_STR::WIsDigit(L'5'), 1);
}

// --- Numbers -----------------------------------------------------------------------

TEST(UtStrNumbers, CheckedConversions) {
  struct Row {
    const char* text;
    bool ok;
    long value;
  };
  // Blanks are accepted on both sides of the number, and any other rest makes the call fail. The
  // value is stored on failure too: "12x" leaves 12, "0x10" stops after the 0 as the base is ten,
  // and a number that is too large leaves LONG_MAX.
  const Row rows[] = {
      {"12  ", true, 12},   {"12x", false, 12},  {"", false, 0},        {"  -7\t\n", true, -7},
      {"x", false, 0},      {"+3", true, 3},     {"0x10", false, 0},    {"99999999999999999999", false, LONG_MAX},
  };
  for (const Row& r : rows) {
    // Starts at a value that no row expects, so a call that stored nothing would be noticed.
    long value = -1;
    EXPECT_EQ(UT_STR::StrToL(r.text, value), r.ok) << "StrToL(" << r.text << ")";
    EXPECT_EQ(value, r.value) << "StrToL(" << r.text << ")";
  }
  long unused = 0;
  EXPECT_FALSE(UT_STR::StrToL(nullptr, unused));

  int i32 = 0;
  EXPECT_TRUE(UT_STR::StrToINT32("-2147483648", &i32));
  EXPECT_EQ(i32, INT_MIN);
  // The number is one above INT_MAX, so the call fails and stores the limit instead of a wrapped
  // value.
  EXPECT_FALSE(UT_STR::StrToINT32("2147483648", &i32));
  EXPECT_EQ(i32, INT_MAX);
  long long i64 = 0;
  EXPECT_TRUE(UT_STR::StrToINT64(" 9223372036854775807 ", &i64));
  EXPECT_EQ(i64, LLONG_MAX);
  EXPECT_FALSE(UT_STR::StrToINT64("1e3", &i64));
  double d = 0;
  EXPECT_TRUE(UT_STR::StrToD("2.5 ", d));
  EXPECT_DOUBLE_EQ(d, 2.5);
  EXPECT_FALSE(UT_STR::StrToD("2.5q", d));
  EXPECT_FALSE(UT_STR::StrToD("", d));
}

TEST(UtStrNumbers, LibraryConversionsAndDecimalText) {
  char* end = nullptr;
  // The forms with an end pointer and a base report where reading stopped and do not mind trailing
  // text: "ff" in base 16 is 255, and "17" in base 8 is 15.
  EXPECT_EQ(UT_STR::StrToL("ff!", &end, 16), 255);
  EXPECT_STREQ(end, "!");
  EXPECT_EQ(UT_STR::StrToUL("17", nullptr, 8), 15u);
  EXPECT_EQ(UT_STR::StrToINT32("99999999999", nullptr, 10), INT_MAX);
  EXPECT_EQ(UT_STR::StrToINT64("-9223372036854775808", nullptr, 10), LLONG_MIN);
  // A minus sign on an unsigned conversion wraps around, so -1 becomes the largest 32-bit value.
  EXPECT_EQ(UT_STR::StrToUINT32("-1", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(UT_STR::StrToUINT64("18446744073709551615", nullptr, 10), ULLONG_MAX);
  // Null text gives 0 and resets the end pointer, which still pointed at "!" from the call above.
  EXPECT_EQ(UT_STR::StrToL(nullptr, &end, 10), 0);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(UT_STR::AToI("42abc"), 42);
  EXPECT_EQ(UT_STR::AToINT32("-5"), -5);
  EXPECT_EQ(UT_STR::AToL(nullptr), 0);
  EXPECT_EQ(UT_STR::AToINT64("123456789012"), 123456789012LL);
  EXPECT_DOUBLE_EQ(UT_STR::AToF("0.25"), 0.25);

  // INT_MIN needs 11 characters and the terminator, so 12 of these 16 bytes are used. Its
  // magnitude does not fit an int, which makes it the edge case for the sign handling.
  char buf[16];
  EXPECT_STREQ(UT_STR::IToA(buf, INT_MIN), "-2147483648");
  EXPECT_STREQ(UT_STR::IToA(buf, 0), "0");
  EXPECT_STREQ(UT_STR::IToA(buf, -17), "-17");
  EXPECT_STREQ(UT_STR::UIToA(buf, 4294967295u), "4294967295");
  EXPECT_EQ(UT_STR::IToA(nullptr, 1), nullptr);
}

// --- Character-type conversion ----------------------------------------------------

TEST(UtStrConvert, NarrowAndWide) {
  // Bytes from 0x80 are sign-extended to 16 bits, so 0x80 becomes 0xFF80 and 0xFF becomes 0xFFFF.
  // They are not decoded by the locale, as MbstrToWstr does. The caller frees the result with
  // delete[].
  wchar_t* w = UT_STR::StrToWstr("a\x80\xFF");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0], L'a');
  EXPECT_EQ(static_cast<unsigned>(w[1]), 0xFF80u);
  EXPECT_EQ(static_cast<unsigned>(w[2]), 0xFFFFu);
  EXPECT_EQ(w[3], 0);
  delete[] w;
  EXPECT_EQ(static_cast<unsigned>(UT_STR::CharToLchar('\x90')), 0xFF90u);
  EXPECT_EQ(UT_STR::StrToWstr(nullptr), nullptr);

  wchar_t* m = UT_STR::MbstrToWstr("plain");
  EXPECT_STREQ(m, L"plain");
  delete[] m;
  char* back = UT_STR::WstrToMbstr(L"plain");
  EXPECT_STREQ(back, "plain");
  delete[] back;
  // The C locale has no multibyte form for the euro sign.
  EXPECT_EQ(UT_STR::LstrToMbstr(L"x\x20AC"), nullptr);
  char* one = UT_STR::WcharToMbchar(L'Q');
  EXPECT_STREQ(one, "Q");
  delete[] one;
  // A single character without a multibyte form gives an empty string that must still be freed,
  // whereas converting a whole string that holds one returns null.
  char* none = UT_STR::WcharToMbchar(L'\x20AC');
  EXPECT_STREQ(none, "");
  delete[] none;
  EXPECT_EQ(UT_STR::MbcharToWchar("Zq"), L'Z');
  EXPECT_EQ(UT_STR::MbcharToWchar(nullptr), 0);
  EXPECT_EQ(UT_STR::MbLen("abc"), 3);
  EXPECT_EQ(UT_STR::MbLen(nullptr), 0);
}

// Switches the process to a UTF-8 locale for one test, when there is one.
class ScopedUtf8Locale {
 public:
  // The name of the current locale is copied at once, because the next setlocale call may
  // overwrite the text it returned.
  ScopedUtf8Locale() : old_(std::setlocale(LC_ALL, nullptr)) {
    // Systems spell the name differently, so the second form is tried if the first is refused. If
    // both fail the locale is unchanged and active() tells the test to skip.
    active_ = std::setlocale(LC_ALL, "C.UTF-8") != nullptr || std::setlocale(LC_ALL, "C.utf8") != nullptr;
  }
  ~ScopedUtf8Locale() { std::setlocale(LC_ALL, old_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string old_;
  bool active_ = false;
};

TEST(UtStrConvert, MultibyteCharactersLongerThanTwoBytes) {
  ScopedUtf8Locale utf8;
  if (!utf8.active()) GTEST_SKIP() << "no UTF-8 locale";
  // The euro sign takes three bytes in UTF-8: the array holds them all.
  char* euro = UT_STR::WcharToMbchar(L'\x20AC');
  EXPECT_STREQ(euro, "\xE2\x82\xAC");
  delete[] euro;
  // Only the first character is converted; its three bytes are read and the "!" after them is
  // ignored.
  EXPECT_EQ(UT_STR::MbcharToWchar("\xE2\x82\xAC!"), L'\x20AC');
  EXPECT_EQ(UT_STR::MbcharToWchar("\xE2\x82"), 0);  // incomplete
  wchar_t* wide = UT_STR::MbstrToWstr("a\xC3\xA9");
  EXPECT_STREQ(wide, L"a\xE9");
  delete[] wide;
  // The byte 0xFF does not occur in valid UTF-8, so the conversion returns null and MbLen gives
  // -1.
  EXPECT_EQ(UT_STR::MbstrToWstr("\xFF"), nullptr);
  // MbLen counts characters and not bytes: these three bytes are two characters.
  EXPECT_EQ(UT_STR::MbLen("a\xC3\xA9"), 2);
  EXPECT_EQ(UT_STR::MbLen("\xFF"), -1);
}

// --- Checksums, scrambling -------------------------------------------------------

TEST(UtStrCrc, KnownValues) {
  EXPECT_EQ(UT_STR::CRC32("abc", 3), 0x352441C2u);
  // 0xCBF43926 is the well-known check value of the common CRC-32 for the digits 1 to 9. Null data
  // gives all bits set, even with a length, and a length of 0 gives 0.
  EXPECT_EQ(UT_STR::CRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(UT_STR::CRC32(nullptr, 5), 0xFFFFFFFFu);
  EXPECT_EQ(UT_STR::CRC32("abc", 0), 0u);
  // The two inputs differ only behind a NUL, so a checksum that stopped there would give equal
  // values.
  EXPECT_NE(UT_STR::CRC32("a\0b", 3), UT_STR::CRC32("a\0c", 3));  // exactly n bytes
}

TEST(UtStrScramble, EncodeDecodeRoundTrip) {
  std::string all;
  // Starts at 1 because 0 would end the text. Doubling it gives 254 characters, with each one at
  // two positions 127 apart.
  for (int c = 1; c < 128; ++c) all.push_back(static_cast<char>(c));
  all += all;  // every character at two different positions
  std::vector<char> buf(all.begin(), all.end());
  buf.push_back(0);
  UT_STR::Encode(buf.data());
  // Encoding works in place and keeps the length, so it may not produce a 0 byte, which would cut
  // the text short.
  ASSERT_EQ(std::strlen(buf.data()), all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_GE(static_cast<unsigned char>(buf[i]), 128u) << "position " << i;
  EXPECT_NE(std::string(buf.data()), all);
  UT_STR::Decode(buf.data());
  EXPECT_EQ(std::string(buf.data()), all);

  char plain[] = "plain";
  // Encoded bytes are all 128 or above, as checked above, while this text has none of them and
  // comes back from Decode unchanged.
  EXPECT_STREQ(UT_STR::Decode(plain), "plain");
  EXPECT_EQ(UT_STR::Encode(nullptr), nullptr);
}

TEST(UtStrScramble, EnvironmentNamesAreDecoded) {
  ScopedEnv var("UTSTR_TEST_VARIABLE", "found");
  // A writable array is needed because Encode changes the name in place. GetEnv takes the name in
  // either form and finds the same variable.
  char name[] = "UTSTR_TEST_VARIABLE";
  EXPECT_STREQ(UT_STR::GetEnv(name), "found");
  UT_STR::Encode(name);
  EXPECT_STREQ(UT_STR::GetEnv(name), "found");
  EXPECT_EQ(UT_STR::GetEnv("UTSTR_TEST_UNSET_VARIABLE"), nullptr);
}

// --- Line breaking ----------------------------------------------------------------

TEST(UtStrBreak, LinesWidthsAndIndents) {
  struct Row {
    const char* text;
    int width;
    int indent;
    std::vector<std::string> lines;
  };
  // A newline of the text is kept at the front of the line it starts, followed by the indent, as
  // in "\n   two". Lines continued by wrapping get the indent without a newline. At width 10 "aaaa
  // bbbb" takes 9 characters and a further word would need 14, so it moves to the next line. A
  // word longer than the width is cut, giving 10, 10 and 6 letters for the alphabet.
  const std::vector<Row> rows = {
      {"short", 40, 3, {"short"}},
      {"", 40, 3, {""}},
      {"Hello world\n", 40, 3, {"Hello world", "\n"}},
      {"one\ntwo", 40, 3, {"one", "\n   two"}},
      {"one\n\ntwo", 40, 0, {"one", "\n", "\ntwo"}},
      {"aaaa bbbb cccc dddd", 10, 0, {"aaaa bbbb", "cccc dddd"}},
      // width raised to indent + 10 = 13; continuation lines count the indent
      {"aaaa bbbb cccc dddd eeee", 5, 3, {"aaaa bbbb", "   cccc dddd", "   eeee"}},
      // an indent of 20 is taken as 3
      {"aaaa bbbb cccc dddd eeee", 13, 20, {"aaaa bbbb", "   cccc dddd", "   eeee"}},
      {"abcdefghijklmnopqrstuvwxyz", 10, 0, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"abcdefghij klm", 10, 0, {"abcdefghij", "klm"}},  // blank right after a full line
      {"a\n   \nb", 40, 2, {"a", "\n", "\n  b"}},
      {"x\n", 40, 0, {"x", "\n"}},
  };
  for (const Row& r : rows) {
    int count = -1;
    char** lines = UT_STR::BreakString(r.text, r.width, &count, r.indent);
    ASSERT_NE(lines, nullptr) << r.text;
    EXPECT_EQ(Lines(lines, count), r.lines) << "BreakString(\"" << r.text << "\", " << r.width << ", "
                                            << r.indent << ")";
    // The extra 1 allows for the leading newline, which does not count towards the width. The 13
    // covers the row whose width of 5 is raised to 13.
    for (int i = 0; i < count; ++i)
      EXPECT_LE(std::strlen(lines[i]), static_cast<std::size_t>(std::max(r.width, 13)) + 1) << r.text;
    UT_STR::DelStrings(lines, count);
  }
}

TEST(UtStrBreak, NullShortAndWideForms) {
  // The count starts at 7 to show that it is set to 0 when null text gives no lines.
  int count = 7;
  EXPECT_EQ(UT_STR::BreakString(nullptr, 40, &count, 3), nullptr);
  EXPECT_EQ(count, 0);

  short shortCount = 0;
  // The casts select the overload for short, as bare literals would be int. "aaaa bbbb" fits in 10
  // characters and "cccc" goes to the second line.
  char** lines = UT_STR::BreakString("aaaa bbbb cccc", static_cast<short>(10), &shortCount, static_cast<short>(0));
  EXPECT_EQ(shortCount, 2);
  UT_STR::DelStrings(lines, shortCount);

  const char* text = "The quick brown fox jumps over the lazy dog\nand runs away";
  char** narrow = UT_STR::BreakString(text, 15, &count, 2);
  wchar_t* wideText = UT_STR::StrToWstr(text);
  int wideCount = 0;
  wchar_t** wide = UT_STR::LBreakString(wideText, 15, &wideCount, 2);
  ASSERT_EQ(wideCount, count);
  for (int i = 0; i < count; ++i) {
    // Each narrow line is widened for the comparison, so the wide form must break at the same
    // places as the narrow one.
    wchar_t* expected = UT_STR::StrToWstr(narrow[i]);
    EXPECT_STREQ(wide[i], expected) << "line " << i;
    delete[] expected;
  }
  UT_STR::DelStrings(narrow, count);
  UT_STR::DelStrings(wide, wideCount);
  delete[] wideText;
  // A null array is ignored whatever the count says. The cast is needed to choose between the
  // narrow and wide overloads.
  UT_STR::DelStrings(static_cast<char**>(nullptr), 3);
}

// --- Printf dialect ------------------------------------------------------------------

TEST(UtStrFormat, RewritesOnlyDialectConversions) {
  struct Row {
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {"%I", "%d"},
      {"%U", "%u"},
      {"%lI|%lU", "%lld|%llu"},
      {"%hI %hU", "%hd %hu"},
      {"%-8I|%+5.3I|%08U|% I|%#lU", "%-8d|%+5.3d|%08u|% d|%#llu"},
      {"%*I %.*lU", "%*d %.*llu"},
      {"%,I", "%'d"},
      {"%,d", "%,d"},  // standard conversions pass as they are
      {"%%I %I", "%%I %d"},
      {"%d %s %ld %I", "%d %s %ld %d"},
      {"100%", "100%"},
      {"%lld%I", "%lld%d"},
  };
  for (const Row& r : rows) {
    const Port::detail::FormatRewrite rewrite(r.in);
    EXPECT_STREQ(rewrite.get(), r.out) << r.in;
  }
  const char* plain = "no dialect: %d %s %%";
  const Port::detail::FormatRewrite unchanged(plain);
  EXPECT_EQ(unchanged.get(), plain);  // passed on as it is, not copied
  EXPECT_FALSE(unchanged.rewritten());

  std::string longIn;
  std::string longOut;
  // Sixty pieces grow from 5 to 6 characters each, so 300 characters become 360 and the result is
  // longer than its source.
  for (int i = 0; i < 60; ++i) {
    longIn += "[%lU]";
    longOut += "[%llu]";
  }
  const Port::detail::FormatRewrite heap(longIn.c_str());
  EXPECT_EQ(std::string(heap.get()), longOut);
  EXPECT_EQ(Port::detail::FormatRewrite(nullptr).get(), nullptr);

  // A buffer reused with new content is rewritten anew, also when an
  // earlier rewrite of the same address was remembered.
  char reused[16] = "<%I>";
  // The temporary object lives until the comparison is done. Its text must not be kept beyond
  // that.
  EXPECT_STREQ(Port::detail::FormatRewrite(reused).get(), "<%d>");
  EXPECT_STREQ(Port::detail::FormatRewrite(reused).get(), "<%d>");
  std::strcpy(reused, "<%U>");
  EXPECT_STREQ(Port::detail::FormatRewrite(reused).get(), "<%u>");
  std::strcpy(reused, "<%d>");
  // The same address now holds a format without dialect conversions, so the caller's own pointer
  // has to come back.
  EXPECT_EQ(Port::detail::FormatRewrite(reused).get(), reused);
  // The first format returns after four others, so its rewrite must be right whether or not it is
  // still remembered.
  for (const char* f : {"%I a", "%I b", "%I c", "%I d", "%I e", "%I a"})
    EXPECT_EQ(Port::detail::FormatRewrite(f).get()[1], 'd') << f;
}

// Prints with the dialect and with glibc's snprintf on the rewritten format.
template <class... Args>
void ExpectLikeSnprintf(const char* dialect, const char* rewritten, Args... args) {
  char ours[256];
  char theirs[256];
  // The same arguments go to both calls, so their types must fit the dialect format and the
  // rewritten one alike. The return values are compared as well as the texts.
  const int n = UT_STR::SNPrintf(ours, sizeof ours, dialect, args...);
  const int m = std::snprintf(theirs, sizeof theirs, rewritten, args...);
  EXPECT_EQ(n, m) << dialect;
  EXPECT_STREQ(ours, theirs) << dialect;
}

TEST(UtStrFormat, PrintsLikeTheCLibrary) {
  ExpectLikeSnprintf("%I", "%d", -42);
  ExpectLikeSnprintf("%U", "%u", 4294967295u);
  ExpectLikeSnprintf("%lU", "%llu", 18446744073709551615ULL);
  // The smallest 64-bit value is written as a subtraction because its positive counterpart does
  // not fit a long long literal.
  ExpectLikeSnprintf("%lI", "%lld", -9223372036854775807LL - 1);
  ExpectLikeSnprintf("%hI|%hU", "%hd|%hu", -1234, 65535);
  ExpectLikeSnprintf("[%-12lU] [%+08I] [%x]", "[%-12llu] [%+08d] [%x]", 12345ULL, 77, 255u);
  ExpectLikeSnprintf("%*I|%.*lI", "%*d|%.*lld", 6, 5, 4, 3LL);
  ExpectLikeSnprintf("%s=%lU (%5.1f%%)", "%s=%llu (%5.1f%%)", "size", 5000000000ULL, 12.5);
  ExpectLikeSnprintf("%,lU", "%'llu", 1234567ULL);

  const std::string dashes(150, '-');
  ExpectLikeSnprintf((dashes + "%lU").c_str(), (dashes + "%llu").c_str(), 77ULL);  // rewritten on the heap

  testing::internal::CaptureStdout();
  EXPECT_EQ(UT_STR::Printf("%lU|%hI\n", 5000000000ULL, -2), 14);
  // The output may still sit in the stdout buffer and has to be flushed before the captured text
  // is fetched.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "5000000000|-2\n");

  char buf[64];
  EXPECT_EQ(UT_STR::SPrintf(buf, "%lU/%I", 10000000000ULL, 7), 13);
  EXPECT_STREQ(buf, "10000000000/7");
  EXPECT_EQ(UT_STR::SPrintf(nullptr, "%I", 1), 0);
  EXPECT_EQ(UT_STR::SPrintf(buf, nullptr), 0);
}

TEST(UtStrFormat, SNPrintfWritesOnlyWhatFits) {
  // Unlike the C library's snprintf, this one writes nothing when the text and its terminator do
  // not fit. "hello" needs 6 bytes, so 4 and 5 leave the buffer untouched and 6 works. The result
  // is the full length of 5 each time.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(UT_STR::SNPrintf(small, sizeof small, "%s", "hello"), 5);
  EXPECT_EQ(std::memcmp(small, "xxxx", 4), 0);
  char six[6] = "zzzzz";
  EXPECT_EQ(UT_STR::SNPrintf(six, sizeof six, "%s", "hello"), 5);
  EXPECT_STREQ(six, "hello");
  char five[5] = "zzzz";
  EXPECT_EQ(UT_STR::SNPrintf(five, sizeof five, "%I", 12345), 5);  // the terminator does not fit
  EXPECT_STREQ(five, "zzzz");
  EXPECT_EQ(UT_STR::SNPrintf(nullptr, 10, "%I", 1), 0);
  va_list none{};
  // The list is there to fill the argument; the format has no conversion that would read from it.
  // The null buffer gives -1 here but 0 in the form above.
  EXPECT_EQ(UT_STR::VSNPrintf(nullptr, 10, "x", none), -1);

  // Expansions longer than the scratch buffer.
  const std::string big(1500, 'q');
  std::vector<char> large(2000, 'w');
  // 1500 letters and the two digits of 42 make 1502, which is more than the internal scratch
  // buffer holds and still fits the 2000 bytes given.
  EXPECT_EQ(UT_STR::SNPrintf(large.data(), large.size(), "%s%lU", big.c_str(), 42ULL), 1502);
  EXPECT_EQ(std::string(large.data()), big + "42");
  std::vector<char> tooSmall(1000, 'w');
  EXPECT_EQ(UT_STR::SNPrintf(tooSmall.data(), tooSmall.size(), "%s", big.c_str()), 1500);
  EXPECT_EQ(tooSmall[0], 'w');
  EXPECT_EQ(tooSmall[999], 'w');
}

// --- Scanf dialect ---------------------------------------------------------------

TEST(UtStrScan, DialectConversions) {
  int i = 0;
  unsigned int u = 0;
  long long l = 0;
  unsigned long long ul = 0;
  short h = 0;
  unsigned short hu = 0;
  // The target types must match the conversions: the l forms store 64 bits and the h forms 16.
  // Both l inputs are too large for 32 bits, so a narrower store would show.
  EXPECT_EQ(UT_STR::SScanf("-5 7 -9000000000 18446744073709551615 -3 65535", "%I %U %lI %lU %hI %hU", &i, &u,
                           &l, &ul, &h, &hu),
            6);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(l, -9000000000LL);
  EXPECT_EQ(ul, 18446744073709551615ULL);
  EXPECT_EQ(h, -3);
  EXPECT_EQ(hu, 65535);
}

TEST(UtStrScan, ReadsOneConversionAtATime) {
  int a = 0;
  int b = 0;
  int pos = -1;
  char word[16] = "";
  // Literal text, "%%", "%n" from the start of the whole input.
  EXPECT_EQ(UT_STR::SScanf("x=12% y=34 tail", "x=%I%% y=%I%n %s", &a, &b, &pos, word), 3);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(pos, 10);
  EXPECT_STREQ(word, "tail");
  // A mismatch stops reading; assignments so far count.
  a = b = 0;
  // The comma in the input does not match the semicolon, so b keeps its 0.
  EXPECT_EQ(UT_STR::SScanf("1,2", "%I;%I", &a, &b), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  // A failed conversion stops reading.
  EXPECT_EQ(UT_STR::SScanf("1 x", "%I %I", &a, &b), 1);
  // Suppressed conversions are not counted.
  EXPECT_EQ(UT_STR::SScanf("7 8", "%*I %I", &a), 1);
  EXPECT_EQ(a, 8);
  // A set with ']' as its first member, and a negated set.
  char set[16] = "";
  char rest[16] = "";
  // The first set holds ']', 'a' and 'b' and reads "]a]b" up to the '-'. The second takes
  // everything up to the 'd'.
  EXPECT_EQ(UT_STR::SScanf("]a]b-cd", "%[]ab]%[^d]", set, rest), 2);
  EXPECT_STREQ(set, "]a]b");
  EXPECT_STREQ(rest, "-c");
  // Width and white space in both.
  char two[4] = "";
  EXPECT_EQ(UT_STR::SScanf("   abcdef", " %2s", two), 1);
  EXPECT_STREQ(two, "ab");
  EXPECT_EQ(UT_STR::SScanf(nullptr, "%I", &a), 0);
  EXPECT_EQ(UT_STR::SScanf("1", nullptr), 0);
  // Empty input gives 0, where the C library's sscanf would return EOF.
  EXPECT_EQ(UT_STR::SScanf("", "%I", &a), 0);
  double d = 0;
  EXPECT_EQ(UT_STR::SScanf("2.5e1", "%lf", &d), 1);
  EXPECT_DOUBLE_EQ(d, 25.0);
}

// --- Thin forms --------------------------------------------------------------------

TEST(UtStrThin, NullTolerantLibraryForms) {
  EXPECT_EQ(UT_STR::Len(nullptr), 0u);
  EXPECT_EQ(UT_STR::Len("abc"), 3u);
  EXPECT_EQ(UT_STR::LLen(L"ab"), 2u);
  char buf[64] = "ab";
  EXPECT_EQ(UT_STR::Copy(nullptr, "x"), nullptr);
  EXPECT_EQ(UT_STR::Cat(buf, nullptr), buf);
  EXPECT_STREQ(buf, "ab");
  UT_STR::Cat(buf, "cd");
  UT_STR::NCat(buf, "efgh", 2);
  EXPECT_STREQ(buf, "abcdef");
  // A null argument in the middle is skipped and does not end the list, so "2" and "3" are still
  // appended.
  UT_STR::MultiCat(buf, "1", nullptr, "2", "3");
  EXPECT_STREQ(buf, "abcdef123");
  UT_STR::Copy(buf, "xyz");
  EXPECT_STREQ(buf, "xyz");
  char* dup = UT_STR::Dup("dup");
  EXPECT_STREQ(dup, "dup");
  delete[] dup;
  EXPECT_EQ(UT_STR::Dup(nullptr), nullptr);
  wchar_t* wdup = UT_STR::LDup(L"w");
  EXPECT_STREQ(wdup, L"w");
  delete[] wdup;
  const char* s = "a/b/c";
  EXPECT_EQ(UT_STR::FindChar(s, '/'), s + 1);
  EXPECT_EQ(UT_STR::RFindChar(s, '/'), s + 3);
  // The result is the first position in the text that holds any character of the set, here the 'b'
  // at 2, whatever the order within the set.
  EXPECT_EQ(UT_STR::FindCharFromSet(s, "cb"), s + 2);
  EXPECT_EQ(UT_STR::FindString(s, "b/"), s + 2);
  EXPECT_EQ(UT_STR::FindString(static_cast<const char*>(nullptr), "b"), nullptr);
  EXPECT_EQ(UT_STR::SpanLength("aab", "a"), 2u);
  EXPECT_EQ(UT_STR::CSpanLength("aab", "b"), 2u);
  EXPECT_EQ(UT_STR::WCSpanLength(L"aab", L"b"), 2u);
  char line[] = "a,b,,c";
  std::vector<std::string> tokens;
  // The first call names the line and the following ones pass null to go on in it. Neighbouring
  // delimiters count as one, so "a,b,,c" gives three tokens and no empty one.
  for (char* t = UT_STR::Tokenize(line, ","); t != nullptr; t = UT_STR::Tokenize(nullptr, ","))
    tokens.emplace_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(UT_STR::Tokenize(nullptr, ","), nullptr);
  EXPECT_NE(UT_STR::Error(2), nullptr);
  EXPECT_EQ(UT_STR::Collate("a", "a"), 0);
  char xfrm[16];
  EXPECT_EQ(UT_STR::Transform(xfrm, "abc", sizeof xfrm), 3u);
}

// --- vmrform -----------------------------------------------------------------------

// Runs `body` on a thread of its own, whose vmrform store starts empty.
template <class F>
void OnFreshThread(F body) {
  // The thread is joined before this function returns, so a body may capture the caller's locals
  // by reference.
  std::thread t(body);
  t.join();
}

TEST(VmrForm, ConsecutiveResultsStayReadable) {
  OnFreshThread([] {
    char* a = vmrform("%s-%d", "x", 1);
    char* b = vmrform("%lu", 2ul);
    EXPECT_STREQ(a, "x-1");
    EXPECT_STREQ(b, "2");
    // The first result takes three characters and a terminator, so the second starts 4 bytes
    // further on.
    EXPECT_EQ(b, a + 4);  // right behind the previous result
    EXPECT_EQ(vmrform(nullptr), nullptr);
  });
}

TEST(VmrForm, RotationWrapsAtTheEndOfTheStore) {
  // (first length, second length, whether the second lands behind the first)
  struct Row {
    std::size_t first;
    std::size_t second;
    bool behind;
  };
  const Row rows[] = {
      {2046, 2047, true},   // 2047 + 2048 = 4095 < 4096
      {2047, 2047, false},  // 2048 + 2048 = 4096 wraps to the start
      {10, 2047, true},
  };
  for (const Row& r : rows) {
    OnFreshThread([&r] {
      const std::string one(r.first, 'a');
      const std::string two(r.second, 'b');
      char* first = vmrform("%s", one.c_str());
      char* second = vmrform("%s", two.c_str());
      // When the second result does not fit behind the first it starts at the same address and
      // overwrites it. The first text is therefore not compared afterwards.
      EXPECT_EQ(second == first + r.first + 1, r.behind) << r.first << " then " << r.second;
      EXPECT_EQ(second == first, !r.behind) << r.first << " then " << r.second;
      EXPECT_EQ(std::string(second), two);
    });
  }
  OnFreshThread([] {
    const std::string hundred(100, 'h');
    char* first = vmrform("%s", hundred.c_str());
    char* last = nullptr;
    // Three digits and the last 97 letters make 100 characters, so every result takes 101 bytes.
    // Forty of them, the one above included, use 4040 of 4096 bytes, and the call with i = 40 goes
    // back to the start.
    for (int i = 1; i <= 40; ++i) last = vmrform("%03d%s", i, hundred.c_str() + 3);
    EXPECT_EQ(last, first);  // 40 x 101 bytes fill the store, the 41st wraps
    EXPECT_EQ(std::string(first, 3), "040");
  });
}

TEST(VmrForm, ThreadsHaveTheirOwnStores) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the main thread reads the
  // counts after the joins.
  std::vector<int> failures(kThreads, 0);
  for (int id = 0; id < kThreads; ++id) {
    threads.emplace_back([id, &failures] {
      char* previous = vmrform("thread %d start", id);
      std::string expectedPrevious = "thread " + std::to_string(id) + " start";
      for (int i = 0; i < 2000; ++i) {
        char* now = vmrform("thread %d item %d %s", id, i, "padding-padding-padding");
        const std::string expected = "thread " + std::to_string(id) + " item " + std::to_string(i) +
                                     " padding-padding-padding";
        // The previous result is checked after the next call has been made, so an overwrite by
        // this thread or by another one would be counted. The 2000 rounds pass the end of the
        // store many times.
        if (expected != now || expectedPrevious != previous) ++failures[id];
        previous = now;
        expectedPrevious = expected;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int id = 0; id < kThreads; ++id) EXPECT_EQ(failures[id], 0) << "thread " << id;
}

TEST(VmrForm, OversizedExpansionIsFatal) {
  // In this style the death test runs in a freshly started process, which suits a test program
  // that has used threads before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string fits(2047, 'f');
  OnFreshThread([&fits] { EXPECT_EQ(std::string(vmrform("%s", fits.c_str())), fits); });
  // 2047 characters and the terminator are the largest result that is accepted; one character more
  // ends the process with exit code 19. The expected pattern requires the fatal message to be
  // issued before the exit value is set.
  const std::string tooLong(2048, 't');
  EXPECT_EXIT(
      {
        testing_msg::CallLog log;
        testing_msg::RecordingDispatcher dispatcher(log);
        testing_msg::ScopedConnection connection(&dispatcher);
        vmrform("%s", tooLong.c_str());
      },
      ::testing::ExitedWithCode(19),
      "issueFatalMsg\\(Portability,basutformat,[0-9]+,[^,]*,19,Stack corrupted\\.\n\\)\nsetExitVal\\(19\\)");
}

}  // namespace
