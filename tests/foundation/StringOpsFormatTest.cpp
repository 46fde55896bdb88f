// Formatting into Port::StringBase and reading lines from standard streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "StringOpsTestUtil.h"
#include "vexmar/foundation/StringBase.h"

namespace {

using namespace stringops_test;
using S = Port::StringBase<char>;
using WS = Port::StringBase<wchar_t>;
// One place of the buffer is left for the closing NUL, so the longest expansion that survives
// whole is one character less than the buffer's size.
constexpr unsigned int kMax = S::kFormatBufferSize - 1;  // 65,535 characters

// --- Format and doFormat ---------------------------------------------------------

TEST(StringOpsFormat, ExpandsArguments) {
  S s("old");
  // Format hands back the string it was called on, so calls can be chained; the address comparison
  // rules out a returned copy. doFormat, used below, needs no object and returns a new string.
  EXPECT_EQ(&s.Format("%d-%s", 5, "x"), &s);
  EXPECT_STREQ(s.GetBuffer(), "5-x");
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_STREQ(S::doFormat("%s=%04x", "key", 255u).GetBuffer(), "key=00ff");

  WS w;
  // In a wide format %ls takes a wide argument and %s a narrow one, which is converted on the way.
  // That is why "y" has no L prefix.
  w.Format(L"%d-%ls-%s", 5, L"x", "y");
  EXPECT_EQ(TextOf(w), L"5-x-y");
  EXPECT_EQ(TextOf(WS::doFormat(L"%5.2f", 3.14159)), L" 3.14");
}

TEST(StringOpsFormat, NullFormatGivesTheEmptyText) {
  // Starting from "old" shows that a null format really clears the string and does not just leave
  // it as it was.
  S s("old");
  s.Format(nullptr);
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(S::doFormat(nullptr).GetLength(), 0u);
  WS w(L"old");
  w.Format(nullptr);
  EXPECT_EQ(w.GetLength(), 0u);
}

TEST(StringOpsFormat, ArgumentsMayBeTheStringsOwnText) {
  S s("abc");
  // The arguments point into the very block that Format replaces, so the expansion must be
  // complete before that block is changed or released. Two copies of "abc" and the dash make seven
  // characters.
  s.Format("%s-%s", s.GetBuffer(), s.GetBuffer());
  EXPECT_STREQ(s.GetBuffer(), "abc-abc");
  // The same overlap with a much longer text: the result has 3002 characters, and comparing it in
  // full would reveal any argument text overwritten while it was still being read.
  const std::string longText(3000, 'q');
  s = longText.c_str();
  s.Format("<%s>", s.GetBuffer());
  EXPECT_EQ(std::string(s.GetBuffer(), s.GetLength()), "<" + longText + ">");
  WS w(L"abc");
  w.Format(L"%ls%ls", w.GetBuffer(), w.GetBuffer());
  EXPECT_EQ(TextOf(w), L"abcabc");
}

TEST(StringOpsFormat, DoFormatUsesAnExactSizeBlock) {
  // The capacities are pinned as exact numbers, 15 for 5 characters and 1007 for 1000. A change to
  // how blocks are rounded, or growth with generous spare room, would break this test.
  EXPECT_EQ(S::doFormat("%d", 12345).GetCapacity(), 15u);
  const std::string text(1000, 'z');
  const S s = S::doFormat("%s", text.c_str());
  EXPECT_EQ(s.GetLength(), 1000u);
  EXPECT_EQ(s.GetCapacity(), 1007u);
}

// Expansions around the buffer's size: one that fits exactly, and longer
// ones, which are cut to the first 65,535 characters.
template <class T>
void CheckLongExpansions() {
  using Str = Port::StringBase<T>;
  // The lengths are 65,534, 65,535, 65,536 and 135,535. They cover one below the limit, the limit
  // itself, one over it, and more than twice the buffer.
  for (const unsigned int length : {kMax - 1, kMax, kMax + 1, kMax + 70000}) {
    std::basic_string<T> argument(length, T('a'));
    // A 'b' at every seventh place gives the text a pattern, so that characters lost or shifted in
    // the middle are noticed; a run of equal letters would hide them.
    for (std::size_t i = 0; i < argument.size(); i += 7) argument[i] = T('b');
    const T* fmt;
    // With if constexpr the branch for the other character type is discarded; an ordinary if would
    // have to compile both assignments, and a narrow literal cannot initialize a wide pointer.
    if constexpr (sizeof(T) == 1) {
      fmt = "%s";
    } else {
      fmt = L"%ls";
    }
    Str s;
    s.Format(fmt, argument.c_str());
    const std::size_t expected = std::min<std::size_t>(length, kMax);
    // ASSERT_EQ leaves the function on a mismatch, so the check of the terminator below never
    // indexes a buffer that is shorter than expected.
    ASSERT_EQ(s.GetLength(), expected) << "expansion of " << length;
    EXPECT_EQ(TextOf(s), argument.substr(0, expected)) << "expansion of " << length;
    EXPECT_EQ(s.GetBuffer()[expected], T());
  }
}

TEST(StringOpsFormat, LongExpansionsAreCutAtTheBuffer) {
  CheckLongExpansions<char>();
  CheckLongExpansions<wchar_t>();
  // A prefix before a long argument counts towards the limit too.
  const std::string argument(kMax, 'x');
  // Five characters and 65,535 make 65,540, so the last five of the argument are dropped while the
  // prefix stays whole.
  const S s = S::doFormat("12345%s", argument.c_str());
  EXPECT_EQ(s.GetLength(), kMax);
  EXPECT_EQ(std::string(s.GetBuffer(), 5), "12345");
}

TEST(StringOpsFormat, AFailedWideExpansionGivesTheEmptyText) {
  // A narrow argument that is no multibyte text of the "C" locale.
  WS w(L"old");
  // The "ab" before the bad argument is dropped as well: a failed expansion leaves no partial
  // text, and not the old text either.
  w.Format(L"ab%s", "\xff\xfe");
  EXPECT_EQ(w.GetLength(), 0u);
}

// --- ReadLine ------------------------------------------------------------------------

template <class T>
class StringOpsReadLine : public ::testing::Test {};
using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringOpsReadLine, CharTypes);

TYPED_TEST(StringOpsReadLine, ReadsLinesAndTakesOffOnlyTheLineFeed) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    std::string input;
    // The result says whether a line feed ended the line, not whether text was read. For
    // "ab\r\ncd" the second call returns false with "cd", so a loop that stops at false must still
    // use that last text.
    std::vector<std::pair<bool, std::string>> expected;  // result and text of each call
  };
  // The lengths lie around multiples of 127: one below it, exactly on it, exactly twice it, and
  // 300, which runs past both.
  const std::string l300(300, 'w'), l127(127, 'x'), l126(126, 'y'), l254(254, 'z');
  const Row rows[] = {
      {"ab\r\ncd", {{true, "ab\r"}, {false, "cd"}, {false, ""}}},
      {"\n\nq\n", {{true, ""}, {true, ""}, {true, "q"}, {false, ""}}},
      {"", {{false, ""}, {false, ""}}},
      {l300 + "\nend", {{true, l300}, {false, "end"}}},
      {l127 + "\n" + l127, {{true, l127}, {false, l127}, {false, ""}}},
      {l126 + "\n" + l254 + "\n", {{true, l126}, {true, l254}, {false, ""}}},
      {std::string("a\0b\nc", 5), {{true, std::string("a\0b", 3)}, {false, "c"}}},
  };
  for (const Row& row : rows) {
    // The size is passed explicitly because one row holds a NUL, which would otherwise end the
    // input early.
    std::basic_istringstream<TypeParam> in(Lit<TypeParam>(row.input.c_str(), row.input.size()));
    // Each call must replace the earlier text, even when there is nothing left to read; the row
    // with empty input would otherwise still show "previous".
    Str line = Make<TypeParam>("previous");
    for (std::size_t call = 0; call < row.expected.size(); ++call) {
      EXPECT_EQ(line.ReadLine(in), row.expected[call].first)
          << "call " << call << " of input of " << row.input.size() << " characters";
      EXPECT_EQ(TextOf(line), Lit<TypeParam>(row.expected[call].second.c_str(),
                                             row.expected[call].second.size()))
          << "call " << call << " of input of " << row.input.size() << " characters";
    }
  }
}

TYPED_TEST(StringOpsReadLine, RestoresTheExceptionMask) {
  using Str = Port::StringBase<TypeParam>;
  std::basic_istringstream<TypeParam> in(Lit<TypeParam>(std::string(200, 'k').append("\nx").c_str()));
  in.exceptions(std::ios_base::badbit);
  Str line;
  EXPECT_TRUE(line.ReadLine(in));  // the long line sets failbit on the way, silently
  EXPECT_EQ(line.GetLength(), 200u);
  // The mask set by the caller must be back after each call, whether the line was long, ended
  // without a line feed or was missing altogether.
  EXPECT_EQ(in.exceptions(), std::ios_base::badbit);
  EXPECT_FALSE(line.ReadLine(in));
  EXPECT_EQ(TextOf(line), Lit<TypeParam>("x"));
  EXPECT_EQ(in.exceptions(), std::ios_base::badbit);
  EXPECT_FALSE(line.ReadLine(in));

  // A mask that covers the end of input reports it when it is put back.
  std::basic_istringstream<TypeParam> last(Lit<TypeParam>("x"));
  last.exceptions(std::ios_base::eofbit);
  // Putting the mask back makes the stream check its state again, and as the end was reached while
  // reading "x", it throws. By then the text is already stored and the mask already restored, as
  // the next two checks require.
  EXPECT_THROW(line.ReadLine(last), std::ios_base::failure);
  EXPECT_EQ(TextOf(line), Lit<TypeParam>("x"));
  EXPECT_EQ(last.exceptions(), std::ios_base::eofbit);
}

}  // namespace
