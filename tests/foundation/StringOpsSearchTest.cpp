// Searching and counting in Port::StringBase: substrings, character ranges,
// spans and regular-expression match ranges.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "StringOpsTestUtil.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/system/Regexp.h"

namespace {

using namespace stringops_test;
using S = Port::StringBase<char>;
// The index functions give this value when nothing is found; no real position in these texts comes
// near it.
constexpr unsigned int kNone = 0xFFFFFFFFu;

// Runs each typed test for char and wchar_t. Found positions are always indices into the whole
// text, also when the search is limited to a range.
template <class T>
class StringOpsSearch : public ::testing::Test {};
using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringOpsSearch, CharTypes);

// --- GetIndexOfString ----------------------------------------------------------

TYPED_TEST(StringOpsSearch, IndexOfStringInTheWholeText) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    const char* text;
    const char* pattern;
    typename Str::CompareType how;
    unsigned int expected;
  };
  // An empty pattern is found at 0, even in an empty text. In "aaab" the try at 0 fails on its
  // third character and the search has to go on at 1, not behind the part already compared.
  // "file1" is found in "file10" because digits are compared one by one and not as numbers.
  const Row rows[] = {
      {"abc", "", Str::CaseSensitive, 0},
      {"", "", Str::CaseSensitive, 0},
      {"", "a", Str::CaseSensitive, kNone},
      {"abcabc", "cab", Str::CaseSensitive, 2},
      {"abcabc", "abc", Str::CaseSensitive, 0},
      {"abcabc", "bcx", Str::CaseSensitive, kNone},
      {"abc", "abcd", Str::CaseSensitive, kNone},
      {"xyzab", "ab", Str::CaseSensitive, 3},
      {"xAbyab", "AB", Str::CaseSensitive, kNone},
      {"xAbyab", "AB", Str::CaseInsensitive, 1},
      {"xAbyab", "yAB", Str::CaseInsensitive, 3},
      {"a1B2", "b2", Str::CaseInsensitive, 2},
      {"ABC", "abc", Str::NaturalCaseInsensitive, kNone},  // only CaseInsensitive folds
      {"file10", "file1", Str::NaturalCaseSensitive, 0},
      {"aaab", "aab", Str::CaseSensitive, 1},
  };
  for (const Row& row : rows) {
    const Str text = Make<TypeParam>(row.text);
    const std::basic_string<TypeParam> pattern = Lit<TypeParam>(row.pattern);
    const Str patternString(pattern.c_str());
    // Three overloads must agree on each row: a pattern ended by NUL, a string object, and a
    // pointer with a count.
    EXPECT_EQ(text.GetIndexOfString(pattern.c_str(), row.how), row.expected)
        << row.text << " / " << row.pattern << " how " << row.how;
    EXPECT_EQ(text.GetIndexOfString(patternString, row.how), row.expected) << row.text;
    EXPECT_EQ(text.GetIndexOfString(pattern.c_str(), static_cast<unsigned int>(pattern.size()),
                                    row.how),
              row.expected)
        << row.text;
  }
}

TYPED_TEST(StringOpsSearch, CountedPatternsMayHoldNulsAndNullIsEmpty) {
  using Str = Port::StringBase<TypeParam>;
  const std::basic_string<TypeParam> text = Lit<TypeParam>("ab\0cd\0e", 7);
  // The count of 7 keeps both NULs inside the text, which puts 'd' at 4, the second NUL at 5 and
  // 'e' at 6. The three-character pattern therefore matches at 4.
  const Str s(text.c_str(), 7u);
  const std::basic_string<TypeParam> pattern = Lit<TypeParam>("d\0e", 3);
  EXPECT_EQ(s.GetIndexOfString(pattern.c_str(), 3u, Str::CaseSensitive), 4u);
  EXPECT_EQ(s.GetIndexOfString(pattern.c_str(), 2u, Str::CaseSensitive), 4u);
  EXPECT_EQ(s.GetIndexOfString(static_cast<const TypeParam*>(nullptr), Str::CaseSensitive), 0u);
  // A null pattern counts as empty whatever length comes with it, so the 5 must not lead to
  // reading through the pointer.
  EXPECT_EQ(s.GetIndexOfString(static_cast<const TypeParam*>(nullptr), 5u, Str::CaseSensitive), 0u);
}

TYPED_TEST(StringOpsSearch, IndexOfStringWithinARange) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    unsigned int start, end;
    const char* pattern;
    unsigned int expected;
  };
  const Str text = Make<TypeParam>("abcabc");
  // In "abcabc" the second "abc" covers 3 to 5. Range 1 to 5 finds it, and the answer is 3, not 2
  // as counted from the range's start. Range 1 to 4 cuts off its last character and finds nothing.
  // An empty pattern matches at the start of the range, here 2.
  const Row rows[] = {
      {0, 5, "abc", 0},   {1, 5, "abc", 3},      {1, 4, "abc", kNone},  // must lie wholly inside
      {4, 100, "bc", 4},  {4, 100, "bcx", kNone}, {3, 2, "a", kNone},   // selects nothing
      {6, 9, "a", kNone}, {2, 4, "", 2},          {0, 0, "a", 0},
  };
  for (const Row& row : rows) {
    const Str pattern = Make<TypeParam>(row.pattern);
    EXPECT_EQ(text.GetIndexOfString(Port_RangeXX(row.start, row.end), pattern, Str::CaseSensitive),
              row.expected)
        << "(" << row.start << ", " << row.end << ") " << row.pattern;
  }
  EXPECT_EQ(text.GetIndexOfString(Port_RangeXX(1, 5), Make<TypeParam>("BCA"), Str::CaseInsensitive),
            1u);
}

// The block-wise search against the standard one, over texts of a small
// alphabet where near misses are everywhere, at every length around the
// block size and with the match at the very end.
TEST(StringOpsSearchWide, IndexOfStringAgreesWithStdFindOnRandomTexts) {
  // The seed is fixed and the standard defines the generator's output, so a failing round comes
  // back on each run.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t length = random() % 80;
    // Patterns have 1 to 20 characters and texts 0 to 79, so some patterns are longer than their
    // text and must simply not be found.
    const std::size_t patternLength = 1 + random() % 20;
    std::string text, pattern;
    for (std::size_t i = 0; i < length; ++i) text += "ab"[random() % 2];
    for (std::size_t i = 0; i < patternLength; ++i) pattern += "ab"[random() % 2];
    // std::string::find serves as the reference. Its npos is translated to kNone below, as the two
    // types may differ in width.
    const std::size_t expected = text.find(pattern);
    const S s(text.c_str());
    EXPECT_EQ(s.GetIndexOfString(pattern.c_str(), S::CaseSensitive),
              expected == std::string::npos ? kNone : static_cast<unsigned int>(expected))
        << text << " / " << pattern;
    // The same letters are searched again as wide characters, so both character types are held to
    // the one expected index.
    const std::wstring wideText(text.begin(), text.end()), widePattern(pattern.begin(), pattern.end());
    EXPECT_EQ(Port::StringBase<wchar_t>(wideText.c_str()).GetIndexOfString(widePattern.c_str()),
              expected == std::string::npos ? kNone : static_cast<unsigned int>(expected))
        << text << " / " << pattern;
  }
}

TEST(StringOpsSearchWide, LongTextWithTheMatchInTheLastPlace) {
  // 4099 is 256 * 16 + 3, so the text does not end on a multiple of the pattern's 16 characters,
  // and the match at 4083 reaches exactly to the last character.
  std::string text(4099, 'x');
  text.replace(4099 - 16, 16, "0123456789abcdef");
  text.replace(1000, 16, "0123456789abcdeX");  // first and last differ only at the end
  text.replace(2000, 16, "0123456X89abcdef");  // first and last match, middle differs
  const S s(text.c_str());
  EXPECT_EQ(s.GetIndexOfString("0123456789abcdef"), 4099u - 16);
  EXPECT_EQ(s.GetIndexOfString("0123456789ABCDEF", S::CaseInsensitive), 4099u - 16);
  // The first sixteen characters match at the very end, but the seventeenth would lie beyond the
  // text. The search must neither report this nor read on to complete it.
  EXPECT_EQ(s.GetIndexOfString("0123456789abcdefx"), kNone);
}

// --- Characters in a range of values ---------------------------------------------

TYPED_TEST(StringOpsSearch, FirstAndLastCharInARangeOfValues) {
  using Str = Port::StringBase<TypeParam>;
  // The digits stand at 1, 3 and 5, so the first and the last hit differ and a search from the
  // wrong end is noticed.
  const Str s = Make<TypeParam>("a1b2c3");
  EXPECT_EQ(s.GetIndexOfFirstChar(TypeParam('0'), TypeParam('9')), 1u);
  EXPECT_EQ(s.GetIndexOfLastChar(TypeParam('0'), TypeParam('9')), 5u);
  EXPECT_EQ(s.GetIndexOfFirstChar(TypeParam('b')), 2u);  // hi 0: the one character
  EXPECT_EQ(s.GetIndexOfLastChar(TypeParam('a')), 0u);
  EXPECT_EQ(s.GetIndexOfFirstChar(TypeParam('x'), TypeParam('z')), kNone);
  // Characters 2 to 4 are "b2c" with a single digit, so the first and the last search both answer
  // 3, counted from the start of the whole text.
  EXPECT_EQ(s.GetIndexOfFirstChar(Port_RangeXX(2, 4), TypeParam('0'), TypeParam('9')), 3u);
  EXPECT_EQ(s.GetIndexOfLastChar(Port_RangeXX(2, 4), TypeParam('0'), TypeParam('9')), 3u);
  EXPECT_EQ(s.GetIndexOfLastChar(Port_RangeXX(4, 100), TypeParam('0'), TypeParam('9')), 5u);
  EXPECT_EQ(s.GetIndexOfFirstChar(Port_RangeXX(3, 2), TypeParam('a')), kNone);
  // The text has six characters, so a range from 6 starts just beyond the last one and holds
  // nothing to find.
  EXPECT_EQ(s.GetIndexOfFirstChar(Port_RangeXX(6, 8), TypeParam('a')), kNone);
  EXPECT_EQ(Str().GetIndexOfFirstChar(TypeParam('a'), TypeParam('z')), kNone);
  EXPECT_EQ(Str().GetIndexOfLastChar(TypeParam('a'), TypeParam('z')), kNone);
}

TEST(StringOpsSearchNarrow, CharRangesCompareSignedValues) {
  const S s("zz\xe9");
  // As signed values 0xE9 (-23) lies between 0x80 (-128) and 'a'.
  EXPECT_EQ(s.GetIndexOfFirstChar('\x80', 'a'), 2u);
  // 'z' is 122 and lies above 'a' at 97, so only the last character qualifies. With unsigned
  // values the bounds would be 128 and 97, and nothing at all would be found.
  EXPECT_EQ(s.GetIndexOfLastChar('\x80', 'a'), 2u);
  EXPECT_EQ(s.GetCount('\x80', 'a'), 1u);
  // Signed, '\xff' is -1 and lies below 'a'. Compared as unsigned values, 97 to 255 would take in
  // the 'z' at index 0.
  EXPECT_EQ(s.GetIndexOfFirstChar('a', '\xff'), kNone);  // an empty span of values
}

TYPED_TEST(StringOpsSearch, Counts) {
  using Str = Port::StringBase<TypeParam>;
  const Str s = Make<TypeParam>("abcabcxyz");
  EXPECT_EQ(s.GetCount(TypeParam('a'), TypeParam('c')), 6u);
  EXPECT_EQ(s.GetCount(TypeParam('a')), 2u);
  // Characters 1 to 4 are "bcab", all four between 'a' and 'c'. The next range is cut to "yz", and
  // the one after it starts at the text's length.
  EXPECT_EQ(s.GetCount(Port_RangeXX(1, 4), TypeParam('a'), TypeParam('c')), 4u);
  EXPECT_EQ(s.GetCount(Port_RangeXX(7, 100), TypeParam('x'), TypeParam('z')), 2u);
  EXPECT_EQ(s.GetCount(Port_RangeXX(9, 12), TypeParam('a'), TypeParam('z')), 0u);
  EXPECT_EQ(s.GetCharCount(TypeParam('b')), 2u);
  EXPECT_EQ(s.GetCharCount(TypeParam('q')), 0u);
  EXPECT_EQ(Str().GetCount(TypeParam('a'), TypeParam('z')), 0u);
  const std::basic_string<TypeParam> withNul = Lit<TypeParam>("a\0b\0", 4);
  // The text is given with its count, so the NUL at 3 belongs to it and is counted along with the
  // one at 1; the terminator behind the text is not.
  EXPECT_EQ(Str(withNul.c_str(), 4u).GetCharCount(TypeParam()), 2u);
}

// --- Spans ------------------------------------------------------------------------

TYPED_TEST(StringOpsSearch, SpansOverCharacterSets) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    const char* text;
    const char* set;  // null: the null set
    // The forward spans count from the first character and the reverse ones from the last. An end
    // character is either in the set or not, so for a nonempty text exactly one of each pair is 0.
    // In " \tab c " two characters lead and one trails.
    unsigned int in, notIn, reverseIn, reverseNotIn;
  };
  const Row rows[] = {
      {" \tab c ", " \t", 2, 0, 1, 0},
      {"abc d", " ", 0, 3, 0, 1},
      {"xxxx", "x", 4, 0, 4, 0},
      {"abc", "", 0, 3, 0, 3},
      {"abc", nullptr, 0, 3, 0, 3},
      {"", " ", 0, 0, 0, 0},
      {"a.b.", ".", 0, 1, 1, 0},
  };
  for (const Row& row : rows) {
    const Str s = Make<TypeParam>(row.text);
    const std::basic_string<TypeParam> set = row.set ? Lit<TypeParam>(row.set) : std::basic_string<TypeParam>();
    // The null set is handed over as nullptr and must give the same spans as the empty set: no
    // character belongs to either.
    const TypeParam* setText = row.set ? set.c_str() : nullptr;
    EXPECT_EQ(s.GetSpanLengthOfCharsInSet(setText), row.in) << "'" << row.text << "'";
    EXPECT_EQ(s.GetSpanLengthOfCharsNotInSet(setText), row.notIn) << "'" << row.text << "'";
    EXPECT_EQ(s.GetReverseSpanLengthOfCharsInSet(setText), row.reverseIn) << "'" << row.text << "'";
    EXPECT_EQ(s.GetReverseSpanLengthOfCharsNotInSet(setText), row.reverseNotIn)
        << "'" << row.text << "'";
  }
}

TYPED_TEST(StringOpsSearch, ANulInTheTextIsNeverInASet) {
  using Str = Port::StringBase<TypeParam>;
  const std::basic_string<TypeParam> text = Lit<TypeParam>("ab\0cd", 5);
  // The set's own terminator must not count as a member. If it did, the NUL at 2 would join the
  // span over "abcd" and give 5 in place of 2.
  const Str s(text.c_str(), 5u);
  const std::basic_string<TypeParam> c = Lit<TypeParam>("c"), ab = Lit<TypeParam>("abcd");
  EXPECT_EQ(s.GetSpanLengthOfCharsNotInSet(c.c_str()), 3u);  // runs over the NUL
  EXPECT_EQ(s.GetSpanLengthOfCharsInSet(ab.c_str()), 2u);    // stops at it
  // Counted from the end, "cd" belongs to the set and the NUL before it stops the span, although
  // 'a' and 'b' in front of it are members too.
  EXPECT_EQ(s.GetReverseSpanLengthOfCharsInSet(ab.c_str()), 2u);
}

// --- Regular expressions ----------------------------------------------------------

TEST(StringOpsSearchNarrow, RangeOfMatchIsTheRegexpsRange) {
  const S text("abc123def");
  const Port_Regexp digits("[0-9]+");
  Port_Range r = text.GetRangeOfMatch(digits);
  // Both indices are inclusive: "123" covers 3 to 5.
  EXPECT_EQ(r.GetStartIndex(), 3u);
  EXPECT_EQ(r.GetEndIndex(), 5u);

  // "def" has no digits, and a search without a match is reported as a clear range.
  r = text.GetRangeOfMatch(Port_RangeXX(6, 8), digits);
  EXPECT_TRUE(r.IsClear());
  // The search starts inside the number, so it matches only "23". The indices still refer to the
  // whole text, and the end of 100 is cut to it.
  r = text.GetRangeOfMatch(Port_RangeXX(4, 100), digits);
  EXPECT_EQ(r.GetStartIndex(), 4u);
  EXPECT_EQ(r.GetEndIndex(), 5u);

  const Port_Regexp anchored("^d");  // '^' at the range's start
  r = text.GetRangeOfMatch(Port_RangeXX(6, 8), anchored);
  EXPECT_EQ(r.GetStartIndex(), 6u);
  EXPECT_EQ(r.GetEndIndex(), 6u);
  // Over the whole text '^' stands before 'a', so the same pattern that matched at 6 within the
  // range finds nothing.
  EXPECT_TRUE(text.GetRangeOfMatch(anchored).IsClear());

  // An empty match, and a pattern that did not compile, as the regexp gives them.
  const Port_Regexp empty("x*");
  r = text.GetRangeOfMatch(empty);
  // The expected range for an empty match is taken from the regexp itself, so this test requires
  // only that the string passes it on unchanged.
  const Port_Range direct = empty.GetRangeOfMatch(text.GetBuffer(), 0u);
  EXPECT_EQ(r.GetStartIndex(), direct.GetStartIndex());
  EXPECT_EQ(r.GetEndIndex(), direct.GetEndIndex());
  // "*a" has nothing in front of the star to repeat, so it does not compile, and the answer is the
  // clear range.
  EXPECT_TRUE(text.GetRangeOfMatch(Port_Regexp("*a")).IsClear());
}

TEST(StringOpsSearchNarrow, RangeOfMatchSearchesTheWholeCountedText) {
  // The count of 5 takes the text over the NUL at 2. A search that stopped there would never reach
  // "cd" at 3 and 4.
  const S text("ab\0cd", 5u);
  const Port_Range r = text.GetRangeOfMatch(Port_Regexp("cd"));
  EXPECT_EQ(r.GetStartIndex(), 3u);
  EXPECT_EQ(r.GetEndIndex(), 4u);
}

TEST(StringOpsSearchWide, WideTextsAreNotMatched) {
  const Port::StringBase<wchar_t> text(L"abc123");
  const Port_Regexp digits("[0-9]+");
  // The digits are there at 3 to 5, yet both overloads answer with start 0 and end 0. A caller
  // with wide text must not read this as a match of the first character.
  for (const Port_Range& r : {text.GetRangeOfMatch(digits),
                              text.GetRangeOfMatch(Port_RangeXX(0, 5), digits)}) {
    EXPECT_EQ(r.GetStartIndex(), 0u);
    EXPECT_EQ(r.GetEndIndex(), 0u);
  }
}

}  // namespace
