// Case changes, character replacement, trimming and cutting of
// Port::StringBase, with the sharing they must keep.
#include <gtest/gtest.h>

#include <string>

#include "StringOpsTestUtil.h"
#include "vexmar/foundation/StringBase.h"

namespace {

using namespace stringops_test;
using S = Port::StringBase<char>;

// An empty fixture, needed only to run each typed test for char and for wchar_t. Two things are
// checked throughout: the resulting text, and by comparing GetBuffer pointers and reference
// counts, whether a copy still shares its original's block.
template <class T>
class StringOpsEdit : public ::testing::Test {};
using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringOpsEdit, CharTypes);

// --- Case changes ---------------------------------------------------------------

TYPED_TEST(StringOpsEdit, CaseChanges) {
  using Str = Port::StringBase<TypeParam>;
  // One row feeds four edits: upper and lower case over the whole text, then both again limited to
  // start and end. The range columns play no part in the first two.
  struct Row {
    const char* text;
    unsigned int start, end;  // the range of the ranged forms
    const char* upper;
    const char* lower;
    const char* upperInRange;
    const char* lowerInRange;
  };
  // Ends are inclusive and cut to the text, so (4, 100) on "abcDEF" touches only "EF" and lowering
  // gives "abcDef". A range that starts beyond the text or has its start above its end changes
  // nothing.
  const Row rows[] = {
      {"Hello, World 42", 0, 4, "HELLO, WORLD 42", "hello, world 42", "HELLO, World 42", "hello, World 42"},
      {"abcDEF", 2, 3, "ABCDEF", "abcdef", "abCDEF", "abcdEF"},
      {"abcDEF", 4, 100, "ABCDEF", "abcdef", "abcDEF", "abcDef"},
      {"abc", 5, 9, "ABC", "abc", "abc", "abc"},   // range beyond the text
      {"abc", 2, 1, "ABC", "abc", "abc", "abc"},   // range selects nothing
      {"", 0, 0, "", "", "", ""},
      {"12 -_", 0, 4, "12 -_", "12 -_", "12 -_", "12 -_"},
  };
  for (const Row& row : rows) {
    const Port_RangeXX r(row.start, row.end);
    Str s = Make<TypeParam>(row.text);
    s.MakeUpper();
    EXPECT_EQ(TextOf(s), Lit<TypeParam>(row.upper)) << row.text;
    // The edits work in place, so the string is made afresh before each one; otherwise the next
    // check would start from text that is already converted.
    s = Make<TypeParam>(row.text);
    s.MakeLower();
    EXPECT_EQ(TextOf(s), Lit<TypeParam>(row.lower)) << row.text;
    s = Make<TypeParam>(row.text);
    s.MakeUpper(r);
    EXPECT_EQ(TextOf(s), Lit<TypeParam>(row.upperInRange)) << row.text;
    s = Make<TypeParam>(row.text);
    s.MakeLower(r);
    EXPECT_EQ(TextOf(s), Lit<TypeParam>(row.lowerInRange)) << row.text;
  }
}

TYPED_TEST(StringOpsEdit, CaseChangesWithNothingToChangeKeepTheBlockShared) {
  using Str = Port::StringBase<TypeParam>;
  // The text has no lowercase letter, so neither MakeUpper call below has work to do, and the copy
  // made next can go on sharing this block.
  const Str original = Make<TypeParam>("ABC 123");
  Str copy(original);
  copy.MakeUpper();
  copy.MakeUpper(Port_RangeXX(0, 2));
  copy.MakeLower(Port_RangeXX(3, 6));  // only " 123": no uppercase there
  // Equal pointers are the real check: comparing texts alone would also pass if the copy had been
  // given a private block with the same characters.
  EXPECT_EQ(copy.GetBuffer(), original.GetBuffer());
  EXPECT_EQ(original.GetRefCount(), 2u);

  copy.MakeLower();  // now there is something to change: the copy goes private
  EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
  EXPECT_EQ(TextOf(copy), Lit<TypeParam>("abc 123"));
  EXPECT_EQ(TextOf(original), Lit<TypeParam>("ABC 123"));
  // Going private must also release the copy's hold on the shared block, which brings the count
  // back from 2 to 1.
  EXPECT_EQ(original.GetRefCount(), 1u);
}

TEST(StringOpsEditNarrow, OnlyAsciiLettersTriggerTheCaseChange) {
  // 0xE9 is no letter of the "C" locale, and no 'a'-'z' either: nothing happens.
  const S original("\xe9!");
  S copy(original);
  // Comparing the block afterwards is stricter than comparing texts, as it shows that the byte did
  // not even cause a private copy to be made.
  copy.MakeUpper();
  EXPECT_EQ(copy.GetBuffer(), original.GetBuffer());
}

// --- ReplaceChars ------------------------------------------------------------------

TYPED_TEST(StringOpsEdit, ReplaceCharsCountsAndKeepsUnchangedTextsShared) {
  using Str = Port::StringBase<TypeParam>;
  Str s = Make<TypeParam>("a/b/c/");
  EXPECT_EQ(s.ReplaceChars(TypeParam('/'), TypeParam('\\')), 3u);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("a\\b\\c\\"));

  s = Make<TypeParam>("a/b/c/");
  // The slashes stand at 1, 3 and 5. Range 2 to 3 reaches only the one at 3, and the next call,
  // from 4 to the end, finds the one at 5.
  EXPECT_EQ(s.ReplaceChars(Port_RangeXX(2, 3), TypeParam('/'), TypeParam('-')), 1u);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("a/b-c/"));
  EXPECT_EQ(s.ReplaceChars(Port_RangeXX(4, 100), TypeParam('/'), TypeParam('-')), 1u);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("a/b-c-"));
  // The text has six characters, so a range starting at 6 is already beyond the last index and
  // selects nothing.
  EXPECT_EQ(s.ReplaceChars(Port_RangeXX(6, 9), TypeParam('a'), TypeParam('b')), 0u);

  const Str original = Make<TypeParam>("abc");
  Str copy(original);
  EXPECT_EQ(copy.ReplaceChars(TypeParam('x'), TypeParam('y')), 0u);
  // The return value counts matches, not changes: replacing 'a' by itself reports 1, yet the block
  // must stay shared, as the pointer check below demands.
  EXPECT_EQ(copy.ReplaceChars(TypeParam('a'), TypeParam('a')), 1u);
  // The only 'a' stands at 0, outside this range, so the count is 0 and the sharing is not
  // disturbed.
  EXPECT_EQ(copy.ReplaceChars(Port_RangeXX(1, 2), TypeParam('a'), TypeParam('z')), 0u);
  EXPECT_EQ(copy.GetBuffer(), original.GetBuffer());
  // This is the first call that alters a character, and so the first that must give the copy its
  // own block before writing; the original keeps "abc".
  EXPECT_EQ(copy.ReplaceChars(TypeParam('a'), TypeParam('z')), 1u);
  EXPECT_EQ(TextOf(copy), Lit<TypeParam>("zbc"));
  EXPECT_EQ(TextOf(original), Lit<TypeParam>("abc"));
}

// --- Trim, Reduce, Extract -------------------------------------------------------------

TYPED_TEST(StringOpsEdit, Trims) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    const char* text;
    const char* set;  // null: the null set
    typename Str::TrimType how;
    const char* expected;
  };
  // The set is a list of single characters, not a prefix or suffix: any mixture of blank, tab and
  // line feed is taken off the ends, while the blank inside "a b" stays. A text made up wholly of
  // set characters becomes empty in each of the three modes.
  const Row rows[] = {
      {"  ab  ", " ", Str::TrimBoth, "ab"},
      {"  ab  ", " ", Str::TrimLeading, "ab  "},
      {"  ab  ", " ", Str::TrimTrailing, "  ab"},
      {"   ", " ", Str::TrimTrailing, ""},
      {"   ", " ", Str::TrimLeading, ""},
      {"   ", " ", Str::TrimBoth, ""},
      {" \t a b\t\n", " \t\n", Str::TrimBoth, "a b"},
      {"ab", " ", Str::TrimBoth, "ab"},
      {"  ab  ", "", Str::TrimBoth, "  ab  "},
      {"  ab  ", nullptr, Str::TrimBoth, "  ab  "},
      {"", " ", Str::TrimBoth, ""},
      {"xxaxx", "x", Str::TrimBoth, "a"},
  };
  for (const Row& row : rows) {
    Str s = Make<TypeParam>(row.text);
    // The string is kept in a local so that the pointer passed to Trim stays valid during the
    // call. A null set and an empty set are separate rows, so nullptr is passed on as such.
    const std::basic_string<TypeParam> set = row.set ? Lit<TypeParam>(row.set) : std::basic_string<TypeParam>();
    s.Trim(row.set ? set.c_str() : nullptr, row.how);
    EXPECT_EQ(TextOf(s), Lit<TypeParam>(row.expected)) << "'" << row.text << "' how " << row.how;
  }
}

TYPED_TEST(StringOpsEdit, TrimLeavesASharedOriginalAlone) {
  using Str = Port::StringBase<TypeParam>;
  const Str original = Make<TypeParam>("  ab  ");
  Str copy(original);
  const std::basic_string<TypeParam> blank = Lit<TypeParam>(" ");
  // Both strings start out on one block, so cutting the text directly in it would change the
  // original too. The last check guards against that.
  copy.Trim(blank.c_str(), Str::TrimBoth);
  EXPECT_EQ(TextOf(copy), Lit<TypeParam>("ab"));
  EXPECT_EQ(TextOf(original), Lit<TypeParam>("  ab  "));
}

// Unlike the case changes and ReplaceChars, Trim and Reduce always make the
// block private, also when they cut nothing; only an empty text and a null
// set leave Trim without effect.
TYPED_TEST(StringOpsEdit, TrimAndReduceMakeTheBlockPrivateEvenWhenNothingIsCut) {
  using Str = Port::StringBase<TypeParam>;
  const std::basic_string<TypeParam> blank = Lit<TypeParam>(" ");
  const std::basic_string<TypeParam> none;
  struct Row {
    const char* what;
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer. That is why the two sets arrive as arguments.
    void (*edit)(Str&, const TypeParam* blank, const TypeParam* none);
    bool staysShared;
  };
  const Row rows[] = {
      {"Trim with nothing to trim",
       [](Str& s, const TypeParam* b, const TypeParam*) { s.Trim(b, Str::TrimBoth); }, false},
      {"Trim with the empty set",
       [](Str& s, const TypeParam*, const TypeParam* n) { s.Trim(n, Str::TrimLeading); }, false},
      {"Trim with a null set",
       [](Str& s, const TypeParam*, const TypeParam*) { s.Trim(nullptr, Str::TrimBoth); }, true},
      {"Reduce to the whole text",
       [](Str& s, const TypeParam*, const TypeParam*) { s.Reduce(Port_RangeXX(0, 100)); }, false},
  };
  for (const Row& row : rows) {
    const Str original = Make<TypeParam>("ab");
    Str copy(original);
    row.edit(copy, blank.c_str(), none.c_str());
    EXPECT_EQ(TextOf(copy), Lit<TypeParam>("ab")) << row.what;
    // The text is "ab" in every case, so only block identity tells the rows apart. The count below
    // must agree with it: 2 while shared, 1 once the copy has left.
    EXPECT_EQ(copy.GetBuffer() == original.GetBuffer(), row.staysShared) << row.what;
    EXPECT_EQ(original.GetRefCount(), row.staysShared ? 2u : 1u) << row.what;
  }
}

TYPED_TEST(StringOpsEdit, ReduceAndExtract) {
  using Str = Port::StringBase<TypeParam>;
  struct Row {
    unsigned int start, end;
    const char* expected;
  };
  // With inclusive ends (5, 5) is the single character "f", and (1, 0) is empty. (4, 100) is cut
  // to the text and gives "ef", whereas (10, 12) starts beyond it and gives the empty text.
  const Row rows[] = {
      {1, 3, "bcd"}, {4, 100, "ef"}, {0, 5, "abcdef"}, {10, 12, ""}, {3, 2, ""}, {1, 0, ""}, {5, 5, "f"},
  };
  for (const Row& row : rows) {
    const Port_RangeXX r(row.start, row.end);
    const Str original = Make<TypeParam>("abcdef");
    EXPECT_EQ(TextOf(original.Extract(r)), Lit<TypeParam>(row.expected))
        << "(" << row.start << ", " << row.end << ")";
    // Reduce is tried on a shared and on an unshared block, since the two may be handled
    // differently. Here the result must agree with Extract while the original keeps all six
    // characters.
    Str copy(original);
    copy.Reduce(r);
    EXPECT_EQ(TextOf(copy), Lit<TypeParam>(row.expected)) << "(" << row.start << ", " << row.end << ")";
    EXPECT_EQ(TextOf(original), Lit<TypeParam>("abcdef"));
    Str own = Make<TypeParam>("abcdef");
    own.Reduce(r);  // in its own, unshared block
    EXPECT_EQ(TextOf(own), Lit<TypeParam>(row.expected)) << "(" << row.start << ", " << row.end << ")";
  }
}

}  // namespace
