// Formatting of message texts through parseMsg: printf conventions with wide
// results, the library's dialect ("%z", "%I", "%U", "%lI", "%lU", "%hI",
// "%hU"), and malformed formats, which are copied rather than trusted.
#include <climits>
#include <cstdio>
#include <functional>

#include "DispatcherTestSupport.h"

namespace dispatcher_test {
namespace {

using FormatTest = DispatcherTest;

// Passes its arguments on as a va_list with a null entry, so the format itself is what gets
// formatted. The compiler does not check the arguments against the format: a row whose types do
// not match would read the wrong values.
std::wstring parse(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  wchar_t* text = Port_MsgDispatcher::parseMsgVa(fmt, nullptr, args);
  va_end(args);
  return Take(text);
}

TEST_F(FormatTest, ConversionsAndTheDialect) {
  struct Row {
    const char* fmt;
    // Each row passes arguments of other types, which a table cannot hold. So it keeps a function
    // that makes the call and receives the row's format.
    std::function<std::wstring(const char*)> run;
    std::wstring expected;
  };
  // Short lengths cut the value as printf does: 70000 with "%hd" or "%hI" gives 70000 - 65536 =
  // 4464, and 300 with "%hhd" gives 300 - 256 = 44. A negative width taken from a star means
  // left-justified, so "%*d" with -3 and 7 gives "7" and two blanks.
  const Row rows[] = {
      {"%d|%i|%5d|%-5d|%05d", [](const char* f) { return parse(f, 42, -7, 3, 4, 5); }, L"42|-7|    3|4    |00005"},
      {"%u %x %X %o %#x", [](const char* f) { return parse(f, 7u, 255u, 255u, 8u, 16u); }, L"7 ff FF 10 0x10"},
      {"%ld %lld %hd %hhd", [](const char* f) { return parse(f, -5L, -(1LL << 40), 70000, 300); },
       L"-5 -1099511627776 4464 44"},
      {"%.2f %e %g", [](const char* f) { return parse(f, 3.14159, 1500.0, 0.5); }, L"3.14 1.500000e+03 0.5"},
      {"%Lf", [](const char* f) { return parse(f, 2.5L); }, L"2.500000"},
      {"%s|%8s|%-4s|%.2s", [](const char* f) { return parse(f, "abc", "right", "l", "cut"); },
       L"abc|   right|l   |cu"},
      {"%z and %ls and %S", [](const char* f) { return parse(f, L"wide", L"long", L"big"); },
       L"wide and long and big"},
      {"%c%lc%C", [](const char* f) { return parse(f, 'a', static_cast<wint_t>(L'\u00e9'), static_cast<wint_t>(L'z')); },
       L"a\u00e9z"},
      {"%I %U", [](const char* f) { return parse(f, INT_MIN, 4000000000u); }, L"-2147483648 4000000000"},
      {"%lI %lU", [](const char* f) { return parse(f, LLONG_MIN, 18446744073709551615ULL); },
       L"-9223372036854775808 18446744073709551615"},
      {"%hI %hU", [](const char* f) { return parse(f, 70000, 70000); }, L"4464 4464"},
      {"%5I|%-6U|%,d", [](const char* f) { return parse(f, 12, 34u, 1234567); }, L"   12|34    |1234567"},
      {"%*d|%-*d|%*d|%.*s", [](const char* f) { return parse(f, 4, 1, 3, 2, -3, 7, 2, "xyz"); },
       L"   1|2  |7  |xy"},
      {"100%% sure", [](const char* f) { return parse(f); }, L"100% sure"},
      {"%s %z", [](const char* f) { return parse(f, static_cast<const char*>(nullptr), static_cast<const wchar_t*>(nullptr)); },
       L"(null) (null)"},
      {"%p", [](const char* f) { return parse(f, static_cast<void*>(nullptr)); }, L"(nil)"},
      // A length the letter does not take is dropped: the value is read as
      // the kind the conversion consumes, never as a wider one.
      {"%Ld|%llf|%qf|%jf|%hf|%Lp|%Lx", [](const char* f) { return parse(f, 5, 2.5, 1.5, 0.5, 0.25, static_cast<void*>(nullptr), 255); },
       L"5|2.500000|1.500000|0.500000|0.250000|(nil)|ff"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.run(row.fmt), row.expected) << row.fmt;
}

// What cannot be read as a conversion must leave the argument list untouched. In "unknown %q then
// %d" the 9 still reaches "%d"; had "%q" taken it, "%d" would read an argument that was never
// passed.
TEST_F(FormatTest, MalformedFormatsAreCopiedAndTakeNoArgument) {
  struct Row {
    const char* fmt;
    std::wstring expected;
  };
  // Each format is followed by one int argument, 9, which only the last
  // conversion of a row may take.
  const Row rows[] = {
      {"ends in %", L"ends in %"},
      {"unknown %q then %d", L"unknown %q then 9"},
      {"%5", L"%5"},
      {"%-#", L"%-#"},
      {"%l", L"%l"},
      {"%.", L"%."},
      {"%hh", L"%hh"},
      {"%k%d", L"%k9"},
      {"%%%d%%", L"%9%"},
  };
  for (const Row& row : rows) EXPECT_EQ(parse(row.fmt, 9), row.expected) << row.fmt;
}

// printf's text of one int conversion, widened.
std::wstring printfText(const char* fmt, int value) {
  // With no buffer and size 0, snprintf writes nothing and returns the length without the
  // terminator. The second call then gets one more than size(), because the string has room for
  // the terminator after its last character.
  const int n = std::snprintf(nullptr, 0, fmt, value);
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, fmt, value);
  return std::wstring(text.begin(), text.end());
}

// The limit on a message is 1,048,576 characters, and up to it the fields must be exactly as wide
// as printf makes them.
TEST_F(FormatTest, WideFieldsAreThoseOfPrintfWithinTheMessageLimit) {
  struct Row {
    const char* fmt;
    int value;
  };
  // The last row reaches the limit with its literal text: a field of 1,048,575 and the full stop
  // make 1,048,576.
  const Row legal[] = {
      {"%100000d", 7},
      {"%-100000d|", 7},
      {"%.100000d", -7},
      {"%1048576d", 1},  // exactly the limit
      {"%1048575x.", 255},
  };
  for (const Row& row : legal) EXPECT_EQ(parse(row.fmt, row.value), printfText(row.fmt, row.value)) << row.fmt;
  EXPECT_EQ(parse("%*d", 100000, 3), printfText("%100000d", 3));
  // 20,002 characters: "0." and 20,000 decimals.
  EXPECT_EQ(parse("%.*f", 20000, 0.5).size(), 20002u);
  EXPECT_EQ(parse("%200000s|", "x").size(), 200001u);
  EXPECT_EQ(parse("%.999999999s", "short"), L"short") << "a precision only cuts a text";
}

// A conversion that would pass the limit appears as written, but its arguments are still consumed.
// Otherwise the following "%s" would take an int for a pointer.
TEST_F(FormatTest, AConversionPastTheMessageLimitIsShownAsWrittenAndTakesItsArgument) {
  EXPECT_EQ(parse("%999999999999d %s", 1, "after"), L"%999999999999d after");
  // The "x" in front makes 1,048,577 characters, one too many, although the same field alone is
  // still accepted.
  EXPECT_EQ(parse("x%1048576d %d", 1, 2), L"x%1048576d 2");
  // INT_MIN has no positive counterpart in an int, so it cannot simply be negated into a width.
  // The width and the value are both consumed before "%s".
  EXPECT_EQ(parse("%*d|%s", INT_MIN, 1, "next"), L"%*d|next");
  EXPECT_EQ(parse("%*d|%s", 2000000, 1, "next"), L"%*d|next");
  EXPECT_EQ(parse("%.2000000f|%d", 1.0, 4), L"%.2000000f|4");
  // The limit counts the whole message: 600,000 fit, a second 600,000 would make 1,200,000. The
  // second conversion is therefore written out, its 2 is skipped, and the 3 still fits.
  const std::wstring halves = parse("%600000d%600000d%d", 1, 2, 3);
  EXPECT_EQ(halves, printfText("%600000d", 1) + L"%600000d3");
  const std::string big(std::size_t{1} << 20, 'b');  // the message limit, 1,048,576
  EXPECT_EQ(parse("<%s>", big.c_str()), L"<%s>");
}

// The pointer is consumed, as the 5 reaching "%d" shows, but nothing is written through it. printf
// would have stored 6, the length of "before".
TEST_F(FormatTest, PercentNStoresNothing) {
  int stored = -1;
  EXPECT_EQ(parse("before%nafter %d", &stored, 5), L"beforeafter 5");
  EXPECT_EQ(stored, -1);
}

// The arguments on the stack were chosen for the format in the code, so an entry may replace it
// only if its conversions take the same kinds in the same order. If not, the original format is
// used.
TEST_F(FormatTest, ACatalogueTextIsUsedOnlyWithTheArgumentsOfTheFormat) {
  Port_Message sameArgs(1, "Same", L"Translated %s and %d.\n");
  Port_Message otherArgs(2, "Other", L"Translated %d and %s.\n");
  Port_Message stars(3, "Stars", L"T %-*.*s|%%|%lI\n");
  Port_Message noText;
  // Both texts take int, int, string and a long integer, so the entry is used although its flag
  // differs: width 4 and precision 2 turn "abc" into "ab" and two blanks.
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg("O %*.*s|%lI\n", &stars, 4, 2, "abc", 5LL)), L"T ab  |%|5\n");
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg("O %*s|%lI\n", &stars, 4, "abc", 5LL)), L"O  abc|5\n")
      << "one star less: another argument list";
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg("O %.*s|%I\n", &stars, 2, "abc", 5)), L"O ab|5\n");
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg("Original %s and %d.\n", &sameArgs, "x", 3)), L"Translated x and 3.\n");
  // The same two kinds in the other order count as different arguments; using the entry would read
  // the string as a number.
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg("Original %s and %d.\n", &otherArgs, "x", 3)), L"Original x and 3.\n");
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg("Original %s.\n", &noText, "x")), L"Original x.\n");
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg(nullptr, nullptr)), L"");
}

}  // namespace
}  // namespace dispatcher_test
