// Token walks and splitting of Port::StringBase.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StringOpsTestUtil.h"
#include "vexmar/foundation/StringBase.h"

namespace {

using namespace stringops_test;
using S = Port::StringBase<char>;
using Pair = std::pair<unsigned int, unsigned int>;
// An empty token at position i from 2 on is written as (i, i - 1), for example (2, 1) for the gap
// in "a,,b". Positions 0 and 1 use these two start values with end 0 instead, so there too the
// start lies above the end and the range selects no characters.
constexpr unsigned int kAt0 = 0xFFFFFFFFu;  // the empty token at 0
constexpr unsigned int kAt1 = 0xFFFFFFFEu;  // the empty token at 1

// The fixture holds no state. Each typed test is built once for char and once for wchar_t, which
// is why the tables hold plain ASCII texts that Lit and Make widen for the type under test.
template <class T>
class StringOpsTokens : public ::testing::Test {};
using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringOpsTokens, CharTypes);

// Every range of a whole walk; a walk that does not end within a generous
// bound is cut off and reported by a range (0xDEAD, 0xDEAD).
template <class T>
std::vector<Pair> Walk(const Port::StringBase<T>& s, const T* delims,
                       typename Port::StringBase<T>::ParseType how) {
  std::vector<Pair> ranges;
  // The default-built range starts the walk. The string is const, so r alone carries the position
  // from one call to the next and must not be changed inside the loop.
  Port_Range r;
  // A text of n characters has at most n + 1 tokens, so a walk that ends stays well below this
  // bound: for "a,,b" the bound is 12 and the walk gives 3 tokens.
  const unsigned int bound = 2 * s.GetLength() + 4;
  while (s.NextTokenRange(r, delims, how)) {
    ranges.emplace_back(r.GetStartIndex(), r.GetEndIndex());
    if (ranges.size() > bound) {
      // The marker makes the list differ from what the caller expects, so an endless walk shows up
      // as a failed comparison instead of a hung test.
      ranges.emplace_back(0xDEAD, 0xDEAD);
      break;
    }
  }
  EXPECT_TRUE(r.IsClear()) << "a finished walk leaves the range cleared";
  return ranges;
}

// Collects the ranges of the form that takes the bounds and a pointer to the running range. A walk
// that exceeds the bound is cut off without a marker; the surplus ranges already make the
// comparison fail. Unlike Walk, it does not check the state of the range after the last token.
template <class T>
std::vector<Pair> WalkWithin(const Port::StringBase<T>& s, const Port_Range& within,
                             const T* delims, typename Port::StringBase<T>::ParseType how) {
  std::vector<Pair> ranges;
  Port_Range r;
  while (s.NextTokenRange(within, &r, delims, how)) {
    ranges.emplace_back(r.GetStartIndex(), r.GetEndIndex());
    if (ranges.size() > 2 * s.GetLength() + 4) break;
  }
  return ranges;
}

// Renders ranges for failure messages, for example "(0,0)(2,1)". The numbers are unsigned
// decimals, so the empty token at 0 prints as (4294967295,0).
std::string Show(const std::vector<Pair>& ranges) {
  std::string out;
  for (const Pair& p : ranges) out += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
  return out;
}

// --- NextTokenRange -----------------------------------------------------------

TYPED_TEST(StringOpsTokens, WalksWithTheExactEmptyTokenForms) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    const char* text;
    typename Str::ParseType how;
    std::vector<Pair> expected;
  };
  // Both ends of a range are inclusive. In "ab,,cd," the pieces are "ab" at 0 to 1, the gap
  // between the commas as (3, 2), "cd" at 4 to 5, and the empty token after the final comma as (7,
  // 6), whose start equals the text length.
  const Row rows[] = {
      {"a,,b", Str::KeepEmptyTokens, {{0, 0}, {2, 1}, {3, 3}}},
      {"a,,b", Str::SkipEmptyTokens, {{0, 0}, {3, 3}}},
      {",a", Str::KeepEmptyTokens, {{kAt0, 0}, {1, 1}}},
      {",", Str::KeepEmptyTokens, {{kAt0, 0}, {kAt1, 0}}},
      {"a,", Str::KeepEmptyTokens, {{0, 0}, {2, 1}}},
      // Texts that end in two delimiters end their walk after the final empty token.
      {",,,", Str::KeepEmptyTokens, {{kAt0, 0}, {kAt1, 0}, {2, 1}, {3, 2}}},
      {"a,,", Str::KeepEmptyTokens, {{0, 0}, {2, 1}, {3, 2}}},
      {",,,,", Str::KeepEmptyTokens, {{kAt0, 0}, {kAt1, 0}, {2, 1}, {3, 2}, {4, 3}}},
      {",,", Str::KeepEmptyTokens, {{kAt0, 0}, {kAt1, 0}, {2, 1}}},
      {",,,", Str::SkipEmptyTokens, {}},
      {"", Str::KeepEmptyTokens, {}},
      {"", Str::SkipEmptyTokens, {}},
      {"abc", Str::KeepEmptyTokens, {{0, 2}}},
      {"ab;cd,e", Str::KeepEmptyTokens, {{0, 1}, {3, 4}, {6, 6}}},
      {",;ab,;", Str::SkipEmptyTokens, {{2, 3}}},
      {"ab,,cd,", Str::KeepEmptyTokens, {{0, 1}, {3, 2}, {4, 5}, {7, 6}}},
  };
  // Each character of this text is a delimiter by itself, so "ab;cd,e" splits at both the
  // semicolon and the comma.
  const std::basic_string<TypeParam> delims = Lit<TypeParam>(",;");
  for (const Row& row : rows) {
    const std::vector<Pair> got = Walk(Make<TypeParam>(row.text), delims.c_str(), row.how);
    EXPECT_EQ(got, row.expected) << "'" << row.text << "' how " << row.how << ": " << Show(got);
  }
}

// Every text of up to seven characters over {a, ','}: with KeepEmptyTokens a
// text of k delimiters gives k + 1 tokens that join back into the text; with
// SkipEmptyTokens the non-empty pieces. Every walk ends.
TYPED_TEST(StringOpsTokens, EveryShortTextWalksToItsPieces) {
  using Str = Port::StringBase<TypeParam>;
  const std::basic_string<TypeParam> comma = Lit<TypeParam>(",");
  // Length 0 is left out because the empty text walks to no token even with KeepEmptyTokens, while
  // the reference split below would give one empty piece.
  for (unsigned int length = 1; length <= 7; ++length) {
    // Bit i of the counter puts a comma at position i and a clear bit puts an 'a' there. With
    // length 3, bits 5 gives ",a,".
    for (unsigned int bits = 0; bits < (1u << length); ++bits) {
      std::string text;
      for (unsigned int i = 0; i < length; ++i) text += (bits >> i) & 1 ? ',' : 'a';
      // Starting with one empty piece is what makes k commas yield k + 1 pieces: ",a," becomes "",
      // "a" and "", of which nonEmpty keeps "a".
      std::vector<std::string> pieces(1), nonEmpty;
      for (char c : text) {
        if (c == ',') pieces.emplace_back(); else pieces.back() += c;
      }
      for (const std::string& p : pieces) {
        if (!p.empty()) nonEmpty.push_back(p);
      }
      const Str s = Make<TypeParam>(text.c_str());
      for (const auto how : {Str::KeepEmptyTokens, Str::SkipEmptyTokens}) {
        std::vector<std::string> got;
        for (const Pair& p : Walk(s, comma.c_str(), how)) {
          // Passing the raw start and end back through Extract checks that the string class reads
          // its own empty-token forms, including the special starts at 0 and 1, as empty texts.
          const Port::StringBase<TypeParam> token = s.Extract(Port_RangeXX(p.first, p.second));
          got.push_back(p.first == 0xDEAD ? "<endless>" : Narrow(token));
        }
        EXPECT_EQ(got, how == Str::KeepEmptyTokens ? pieces : nonEmpty)
            << "'" << text << "' how " << how;
      }
    }
  }
}

// Without a delimiter set the comma at index 1 is an ordinary character, so the walk gives the
// single range (0, 2). The null pointer is cast because a bare nullptr would not let the compiler
// deduce the character type of Walk.
TYPED_TEST(StringOpsTokens, NullDelimitersMakeTheWholeTextOneToken) {
  using Str = Port::StringBase<TypeParam>;
  const std::vector<Pair> whole = {{0, 2}};
  EXPECT_EQ(Walk(Make<TypeParam>("a,b"), static_cast<const TypeParam*>(nullptr), Str::KeepEmptyTokens),
            whole);
}

// The bounds are inclusive and a token is cut to them: within (4, 6) of "ab,cd,ef" the walk gives
// 'd' alone at 4 and 'e' alone at 6. An end beyond the text, such as 100, acts like the last index
// 7.
TYPED_TEST(StringOpsTokens, WalksWithinARange) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    const char* text;
    unsigned int start, end;
    typename Str::ParseType how;
    std::vector<Pair> expected;
  };
  const Row rows[] = {
      {"ab,cd,ef", 0, 7, Str::KeepEmptyTokens, {{0, 1}, {3, 4}, {6, 7}}},
      {"ab,cd,ef", 3, 7, Str::SkipEmptyTokens, {{3, 4}, {6, 7}}},
      {"ab,cd,ef", 4, 6, Str::KeepEmptyTokens, {{4, 4}, {6, 6}}},  // tokens clipped
      {"ab,cd,ef", 4, 100, Str::KeepEmptyTokens, {{4, 4}, {6, 7}}},
      {"a,,b", 0, 3, Str::KeepEmptyTokens, {{0, 0}}},  // an empty token ends the walk
      {"a,,b", 0, 3, Str::SkipEmptyTokens, {{0, 0}, {3, 3}}},
      {"ab,cd", 2, 1, Str::KeepEmptyTokens, {}},  // selects nothing
      {"ab,cd", 9, 12, Str::SkipEmptyTokens, {}},
      // Walks that start at 1 and 2 begin there, as from 3 on.
      {"a,bc", 2, 3, Str::SkipEmptyTokens, {{2, 3}}},
      {"a,bc", 2, 3, Str::KeepEmptyTokens, {{2, 3}}},
      {",bc", 1, 2, Str::KeepEmptyTokens, {{1, 2}}},
      {"a,bc", 1, 3, Str::SkipEmptyTokens, {{2, 3}}},
      {"ab,bc", 1, 4, Str::KeepEmptyTokens, {{1, 1}, {3, 4}}},
      {"abc,de", 3, 5, Str::SkipEmptyTokens, {{4, 5}}},
  };
  const std::basic_string<TypeParam> comma = Lit<TypeParam>(",");
  for (const Row& row : rows) {
    const std::vector<Pair> got = WalkWithin(Make<TypeParam>(row.text), Port_RangeXX(row.start, row.end),
                                             comma.c_str(), row.how);
    EXPECT_EQ(got, row.expected) << "'" << row.text << "' within (" << row.start << ", " << row.end
                                 << ") how " << row.how << ": " << Show(got);
  }
}

TEST(StringOpsTokensNarrow, WithinFormLeavesTheRangeAloneWhenItCannotStart) {
  const S s("ab,cd");
  // The range is preset to a recognisable value, because the refused call below must return false
  // without clearing or moving it.
  Port_Range r = Port_RangeXX(0, 1);
  EXPECT_FALSE(s.NextTokenRange(Port_RangeXX(3, 2), &r, ",", S::KeepEmptyTokens));
  EXPECT_EQ(r.GetStartIndex(), 0u);
  EXPECT_EQ(r.GetEndIndex(), 1u);
  // A null output range is refused with false, although the bounds themselves are valid.
  EXPECT_FALSE(s.NextTokenRange(Port_RangeXX(0, 4), nullptr, ",", S::KeepEmptyTokens));
}

// --- Split --------------------------------------------------------------------------

TYPED_TEST(StringOpsTokens, SplitsPlainTexts) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    const char* text;
    bool skipEmpty;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"a,,b", false, {"a", "", "b"}},
      {"a,,b", true, {"a", "b"}},
      {"", false, {}},
      {",", false, {"", ""}},
      {"a b", false, {"a b"}},
  };
  const std::basic_string<TypeParam> comma = Lit<TypeParam>(",");
  const std::basic_string<TypeParam> quotes = Lit<TypeParam>("\"");
  for (const Row& row : rows) {
    const std::basic_string<TypeParam> text = Lit<TypeParam>(row.text);
    // Quotes that the text does not hold change nothing.
    for (const TypeParam* open : {static_cast<const TypeParam*>(nullptr), quotes.c_str()}) {
      std::vector<std::string> got;
      // The same set serves as opening and closing quotes. Both rounds, with null and with a quote
      // character, must give the same pieces, since no text in the table contains a quote.
      for (const Str& t : Str::Split(text.c_str(), comma.c_str(), row.skipEmpty, open, open)) {
        got.push_back(Narrow(t));
      }
      EXPECT_EQ(got, row.expected) << "'" << row.text << "' skip " << row.skipEmpty;
    }
  }
  EXPECT_TRUE(Str::Split(nullptr, comma.c_str(), false).empty());
}

TYPED_TEST(StringOpsTokens, SplitsWithQuotes) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    const char* text;
    bool skipEmpty;
    // The opening and closing sets pair up by index: with "([" and ")]" a '(' is closed by ')' and
    // a '[' by ']'. An opening character without a partner still opens, but then the token runs to
    // the end of the text.
    const char* open;
    const char* close;  // null: the null set of closing quotes
    std::vector<std::string> expected;
  };
  // A closing quote counts when a delimiter or the end of the text follows. In the row "a"b c" the
  // second quote is followed by 'b', so it is dropped and the token goes on to the last quote,
  // giving "ab c".
  const Row rows[] = {
      {"x \"a b\" y", false, "\"", "\"", {"x", "a b", "y"}},
      {"x  \"a b\"  y", true, "\"", "\"", {"x", "a b", "y"}},
      {"x \"\" y", true, "\"", "\"", {"x", "", "y"}},        // a quoted empty token stays
      {"x \"a\\\"b\" y", true, "\"", "\"", {"x", "a\"b", "y"}},  // backslash keeps the quote
      {"\"a\\b\"", true, "\"", "\"", {"a\\b"}},              // other backslashes stay
      {"\"a\"b c\"", true, "\"", "\"", {"ab c"}},            // a quote inside a word is dropped
      {"a\"b c", true, "\"", "\"", {"a\"b", "c"}},           // not after a delimiter: plain
      {"x \"a b", true, "\"", "\"", {"x", "a b"}},           // unclosed: runs to the end
      {"(a b) [c d]", true, "([", ")]", {"a b", "c d"}},     // pairs by position
      {"(a b] c)", true, "([", ")]", {"a b] c"}},
      {"x \"a b\" y", true, "\"", nullptr, {"x", "a b\" y"}},  // no closing quotes at all
      {"[a b] (c d)", true, "([", ")", {"a b] (c d)"}},      // '[' has no partner
      {"\"a b\" ", false, "\"", "\"", {"a b", ""}},
      {"\"a b\",", false, "\"", "\"", {"a b,"}},  // closes only before a delimiter
  };
  // The blank is the one delimiter here, so the comma after the closing quote in the last row is
  // plain text and becomes part of the token.
  const std::basic_string<TypeParam> blank = Lit<TypeParam>(" ");
  for (const Row& row : rows) {
    const std::basic_string<TypeParam> text = Lit<TypeParam>(row.text);
    const std::basic_string<TypeParam> open = Lit<TypeParam>(row.open);
    // Lit measures its argument with strlen and so cannot take null. The empty string is a mere
    // placeholder, and the call below passes a real null pointer for that row.
    const std::basic_string<TypeParam> close = row.close ? Lit<TypeParam>(row.close) : std::basic_string<TypeParam>();
    std::vector<std::string> got;
    for (const Str& t : Str::Split(text.c_str(), blank.c_str(), row.skipEmpty, open.c_str(),
                                   row.close ? close.c_str() : nullptr)) {
      got.push_back(Narrow(t));
    }
    EXPECT_EQ(got, row.expected) << row.text;
  }
}

}  // namespace
