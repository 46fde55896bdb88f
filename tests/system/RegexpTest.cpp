#include "vexmar/system/Regexp.h"

#include <gtest/gtest.h>

#if __has_include("vexmar/foundation/StringBase.h")
#include "vexmar/foundation/StringBase.h"
// Set only where the string header can be found, so the test of string patterns at the end drops
// out of a build without it.
#define PORT_TEST_HAVE_STRINGS 1
#endif

#include <string>
#include <thread>
#include <vector>

namespace {

// An inclusive end lies one below the start of an empty match, so at index 0 the unsigned value
// wraps to its maximum. RangeSearches also uses it as a selection end beyond the text.
constexpr unsigned kNoEnd = 0xFFFFFFFFu;  // end of an empty match at 0

std::string Show(const Port_Range& r) {
  return "(" + std::to_string(r.GetStartIndex()) + ", " + std::to_string(r.GetEndIndex()) + ")";
}

// Incomplete covers a pattern with nothing to repeat at its front and a class that is never
// closed; Invalid covers a doubled quantifier, a quantifier on a leading '^' and an unknown or
// cut-off escape outside a class. The rows keep the two apart, since both leave the pattern
// unusable for searching.
TEST(Regexp, CompileStatus) {
  struct Case { const char* pattern; Port_Regexp::Status status; };
  const Case cases[] = {
      {"", Port_Regexp::StatusIncomplete},
      {"*a", Port_Regexp::StatusIncomplete},
      {"+a", Port_Regexp::StatusIncomplete},
      {"?", Port_Regexp::StatusIncomplete},
      {"[ab", Port_Regexp::StatusIncomplete},
      {"[", Port_Regexp::StatusIncomplete},
      {"[^", Port_Regexp::StatusIncomplete},
      {"[]", Port_Regexp::StatusIncomplete},    // ']' first is a member
      {"[a-", Port_Regexp::StatusIncomplete},
      {"[\\", Port_Regexp::StatusIncomplete},   // unknown escape in a class is 255
      {"a**", Port_Regexp::StatusInvalid},
      {"a+?", Port_Regexp::StatusInvalid},
      {"^*", Port_Regexp::StatusInvalid},
      {"\\q", Port_Regexp::StatusInvalid},
      {"\\8", Port_Regexp::StatusInvalid},
      {"\\-", Port_Regexp::StatusInvalid},
      {"ab\\", Port_Regexp::StatusInvalid},     // trailing backslash
      {"a", Port_Regexp::StatusOk},
      {"^", Port_Regexp::StatusOk},
      {"$", Port_Regexp::StatusOk},
      {"^$", Port_Regexp::StatusOk},
      {"a^*", Port_Regexp::StatusOk},           // '^' after the first word is a literal
      {"$*", Port_Regexp::StatusOk},            // '$' not last is a literal
      {"[]]", Port_Regexp::StatusOk},
      {"[\\q]", Port_Regexp::StatusOk},
      {"\\x", Port_Regexp::StatusOk},
      {"\\X4f\\777\\0\\B\\E\\F\\N\\R\\S\\T", Port_Regexp::StatusOk},
  };
  for (const Case& c : cases) {
    Port_Regexp re(c.pattern);
    EXPECT_EQ(re.GetStatus(), c.status) << "pattern \"" << c.pattern << "\"";
  }
  // A default-constructed object and a null pattern must report the same status as the empty
  // pattern.
  EXPECT_EQ(Port_Regexp().GetStatus(), Port_Regexp::StatusIncomplete);
  EXPECT_EQ(Port_Regexp(static_cast<const char*>(nullptr)).GetStatus(),
            Port_Regexp::StatusIncomplete);
}

// The program holds 255 words before its end word; a class takes 17.
TEST(Regexp, ProgramRoom) {
  // Each literal takes one word, so 255 of them fill the program exactly and the next one has no
  // room.
  EXPECT_EQ(Port_Regexp(std::string(255, 'a').c_str()).GetStatus(), Port_Regexp::StatusOk);
  EXPECT_EQ(Port_Regexp(std::string(256, 'a').c_str()).GetStatus(), Port_Regexp::StatusInvalid);
  EXPECT_EQ(Port_Regexp(std::string(300, 'a').c_str()).GetStatus(), Port_Regexp::StatusInvalid);
  // The quantifier needs room as well: 254 literals and a star come to 255 words, while 255
  // literals and a star would need 256.
  EXPECT_EQ(Port_Regexp((std::string(254, 'a') + "*").c_str()).GetStatus(), Port_Regexp::StatusOk);
  EXPECT_EQ(Port_Regexp((std::string(255, 'a') + "*").c_str()).GetStatus(),
            Port_Regexp::StatusInvalid);
  // 238 literals plus the 17 words of a class give 255, the last size that fits; one more literal
  // makes 256.
  EXPECT_EQ(Port_Regexp((std::string(238, 'a') + "[x]").c_str()).GetStatus(),
            Port_Regexp::StatusOk);
  EXPECT_EQ(Port_Regexp((std::string(239, 'a') + "[x]").c_str()).GetStatus(),
            Port_Regexp::StatusInvalid);
  // Room is checked before the class is read, so a long unclosed class is invalid.
  EXPECT_EQ(Port_Regexp((std::string(250, 'a') + "[x").c_str()).GetStatus(),
            Port_Regexp::StatusInvalid);
  // A long pattern stops at the program's end: a megabyte of text is refused.
  EXPECT_EQ(Port_Regexp(std::string(1 << 20, 'a').c_str()).GetStatus(),
            Port_Regexp::StatusInvalid);
  // Fifteen classes take 15 * 17 = 255 words, so the sixteenth added below must be refused
  // although the pattern text is short.
  std::string classes;
  for (int i = 0; i < 15; ++i) classes += "[a-z]";
  EXPECT_EQ(Port_Regexp(classes.c_str()).GetStatus(), Port_Regexp::StatusOk);  // 255 words
  classes += "[a-z]";
  EXPECT_EQ(Port_Regexp(classes.c_str()).GetStatus(), Port_Regexp::StatusInvalid);
}

// One search and its expected inclusive range, in indices of the whole text even when the search
// starts later.
struct SearchCase {
  const char* pattern;
  // Held as std::string so that a row can contain a NUL: built with an explicit length, it keeps
  // the characters behind it.
  std::string text;
  unsigned start;
  unsigned first, last;  // (1, 0): no match
};

// Runs each row through the length form first, because that form can express all texts, and then
// through the C-string form, which must give the same range.
void ExpectSearches(const std::vector<SearchCase>& cases) {
  for (const SearchCase& c : cases) {
    Port_Regexp re(c.pattern);
    // A pattern that doesn't compile ends this helper at once, so the later rows of the same table
    // are not run.
    ASSERT_EQ(re.GetStatus(), Port_Regexp::StatusOk) << c.pattern;
    const Port_Range got = re.GetRangeOfMatch(c.text.data(), static_cast<unsigned>(c.text.size()),
                                              c.start);
    EXPECT_EQ(got.GetStartIndex(), c.first)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\" from " << c.start << " gave "
        << Show(got);
    EXPECT_EQ(got.GetEndIndex(), c.last)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\" from " << c.start << " gave "
        << Show(got);
    // The C-string form would end at the first NUL and see a shorter text, so the two forms are
    // comparable only without one.
    if (c.text.find('\0') == std::string::npos) {
      const Port_Range cs = re.GetRangeOfMatch(c.text.c_str(), c.start);
      EXPECT_TRUE(cs.GetStartIndex() == got.GetStartIndex() && cs.GetEndIndex() == got.GetEndIndex())
          << "C-string form of \"" << c.pattern << "\" on \"" << c.text << "\" gave " << Show(cs);
    }
  }
}

// '^' is tied to the start of the search, not to index 0: "^ab" on "xxab" matches at 2 when
// started there and fails when started at 0. '$' alone on "abc" is an empty match at the length,
// 3, hence (3, 2).
TEST(Regexp, LiteralsAnchorsAndAny) {
  ExpectSearches({
      {"abc", "xxabcx", 0, 2, 4},
      {"abc", "ababd", 0, 1, 0},
      {"abc", "abcab", 1, 1, 0},
      {"^ab", "xxab", 2, 2, 3},
      {"^ab", "xxab", 0, 1, 0},
      {"ab$", "cab", 0, 1, 2},
      {"ab$", "abc", 0, 1, 0},
      {"a$b", "a$b", 0, 0, 2},
      {"a\\$", "a$", 0, 0, 1},
      {"^", "abc", 0, 0, kNoEnd},
      {"^", "abc", 2, 2, 1},
      {"$", "abc", 0, 3, 2},
      {"^$", "", 0, 0, kNoEnd},
      {"^$", "a", 0, 1, 0},
      {"a^", "a^", 0, 0, 1},
      {"a.c", "abc", 0, 0, 2},
      {"a.c", "a\nc", 0, 1, 0},
      {"...", std::string("ab\0c", 4), 0, 0, 2},          // '.' takes NUL
      {"x", "abc", 3, 1, 0},              // start at the end: only an empty match could
      {"x*", "abc", 3, 3, 2},
      {"\xE9t\xE9", "caf\xE9t\xE9", 0, 3, 5},  // high bytes are literals
  });
}

// Numeric escapes end at their digit limit or at the first character that is no digit: \x414 is
// 0x41, 'A', then a literal 4, and \x4g is the byte 4, then g. Without digits, \x stands for the
// letter itself. Octal 777 is 511, and 511 modulo 256 is 255.
TEST(Regexp, Escapes) {
  ExpectSearches({
      {"\\n", "a\nb", 0, 1, 1},          {"\\N", "a\nb", 0, 1, 1},
      {"\\t\\r\\f\\e\\b", "\t\r\f\x1b\b", 0, 0, 4},
      {"\\s", "a b", 0, 1, 1},           {"\\x41", "zA", 0, 1, 1},
      {"\\x4g", std::string("\x04g", 2), 0, 0, 1},
      {"\\x414", "A4", 0, 0, 1},         // at most two hex digits
      {"\\x", "x", 0, 0, 0},             {"\\Xz", "Xz", 0, 0, 1},
      {"\\101", "A", 0, 0, 0},           {"\\1014", "A4", 0, 0, 1},
      {"\\777", "\xFF", 0, 0, 0},        // modulo 256
      {"a\\0b", std::string("xa\0b", 4), 0, 1, 3},
      {"\\*\\+\\?\\.\\[\\]\\^\\\\", "*+?.[]^\\", 0, 0, 7},
      {"\\.", "a.", 0, 1, 1},
  });
}

// The row "[a-c-e]+" on "-aed" ends at index 2 because d is not a member; if c-e were read as a
// second range, the match would reach index 3.
TEST(Regexp, Classes) {
  ExpectSearches({
      {"[^0-9]+", "12ab3", 0, 2, 3},
      {"[]x]", "a]", 0, 1, 1},
      {"[^]x]", "]xa", 0, 2, 2},
      {"[a-c]+", "xxbcad", 0, 2, 4},
      {"[c-a]+", "xxbcad", 0, 2, 4},     // a range in either order
      {"[a-]", "x-", 0, 1, 1},
      {"[-a]+", "x-a", 0, 1, 2},
      {"[a-c-e]+", "-aed", 0, 0, 2},     // a-c, then the members - and e
      {"[\\]]", "a]", 0, 1, 1},
      {"[\\x41-\\x43]+", "ABCD", 0, 0, 2},
      {"[\\q]", "a\xFF", 0, 1, 1},       // unknown escape in a class is 255
      {"[^a]", "a\n", 0, 1, 1},          // a negated class holds line feed
      {"[^a]", std::string("a\0", 2), 0, 1, 1},  // and NUL
      {"[\x80-\xFF]+", "ab\x80\xC3\xA9", 0, 2, 4},
      {"[.*]+", "a*.", 0, 1, 2},
  });
}

// The leftmost match wins over a longer later one, so "b*" on "abc" is empty at 0 instead of
// taking the b. In "a*ab" on "aaab" the star first takes indices 0 to 2, the literal a then meets
// b, and giving back one repetition lets a match at 2 and b at 3.
TEST(Regexp, GreedyQuantifiers) {
  ExpectSearches({
      {"a*b", "xaaab", 0, 1, 4},
      {"b*", "abc", 0, 0, kNoEnd},
      {"a+", "baaa", 0, 1, 3},
      {"a+", "bbb", 0, 1, 0},
      {"x?", "abc", 0, 0, kNoEnd},
      {"ab?c", "xac", 0, 1, 2},
      {"ab?c", "abc", 0, 0, 2},
      {"a*ab", "aaab", 0, 0, 3},         // gives back one repetition
      {"a+a", "aa", 0, 0, 1},
      {"a+a", "a", 0, 1, 0},             // '+' never below one
      {".*b", "abcbd", 0, 0, 3},         // greedy: the last b
      {"a.*", "ab\ncd", 0, 0, 1},        // stops at a line feed
      {"[0-9]+5", "12345x", 0, 0, 4},
      {"a?a?aa", "aa", 0, 0, 1},
      {"a*$", "baa", 0, 1, 2},
      {"a*$", "ab", 0, 2, 1},            // empty match at the end
      {"^a*", "aab", 0, 0, 1},
      {"^a*", "baa", 0, 0, kNoEnd},
      {"x*y*z", "xxyyq xz", 0, 6, 7},
      {"a^*b", "a^^b", 0, 0, 3},
      {"$*", "$$", 0, 0, 1},
  });
}

// A leading repeated class whose rest starts with a character it does not
// take: the match starts where the run before the rest's first place of
// success begins, never before the search's start.
TEST(Regexp, LeadingRunBeforeItsRest) {
  ExpectSearches({
      {"[a-z]*[0-9]+=", "ab cd12 ef34=", 0, 8, 12},
      {"[a-z]*[0-9]+=", "ab cd12 ef34=", 9, 9, 12},    // the run is cut at the start
      {"[a-z]*[0-9]+=", "12=", 0, 0, 2},               // an empty run
      {"[a-z]*[0-9]+=", "x1 2=", 0, 3, 4},
      {"[a-z]+[0-9]+=", " 12= a3=", 0, 5, 7},          // '+' needs a run
      {"[a-z]+[0-9]+=", "3=", 0, 1, 0},
      {"[a-z]+[0-9]+=", "ab3=", 2, 1, 0},              // the run lies before the start
      {"[a-z]*[0-9]", "abc", 0, 1, 0},
      {"a*b", "aaxaab", 0, 3, 5},
      {"a*bc", "aabaabc", 0, 3, 6},                    // the first b fails its rest
      {"[a-c]*[0-9]*x", "ab0yc1x", 0, 4, 6},
      {"[ab]*c$", "abcabc", 0, 3, 5},
  });
}

// Start positions skipped by what every match must hold: the literal prefix
// found by its rarest character, a character that every match holds (a match
// cannot start before the last character no element takes ahead of it), and
// runs of a class that takes all characters but one.
TEST(Regexp, StartFilters) {
  ExpectSearches({
      {"[a-z]+=q", "ab=c de=q", 0, 5, 8},          // the first '=' belongs to no match
      {"[a-z=]*=q", "a=b=q", 0, 0, 4},             // the match holds a later '='
      {"[0-9]+:", "12 34:", 0, 3, 5},
      {"[a-z]*[0-9]+=", "ab1-2=", 0, 4, 5},        // '-' cuts the run before '='
      {"[a-z]*[0-9]+=", "ab3= cd4=", 1, 1, 3},     // never before the search's start
      {"x?[0-9]+=", "x1 x=2=", 0, 5, 6},
      {"=+[0-9]", "==1", 0, 0, 2},                 // the required '=' lies in the leading run
      {"a\nb", "\nb a\nb", 0, 3, 5},               // the prefix found by its line feed
      {"a\nb", "ab\n", 0, 1, 0},                   // too little text left for the prefix
      {"ERROR [0-9]+:", "ERROR x ERROR 12:", 0, 8, 16},
      {"ERROR [0-9]+:", "ERROR 12 ERROR 3:", 0, 9, 16},
      {"[^,]*,", "ab,cd,", 0, 0, 2},
      {"[^,]*,", "ab,cd,", 3, 3, 5},
      {"a*ab", std::string(100, 'a') + "b", 0, 0, 100},  // giving back across a long run
      {".*x", std::string(70, 'x') + "\n" + "x", 0, 0, 69},
  });
}

// Giving back must stay exactly greedy while the work stays bounded.
TEST(Regexp, BacktrackingIsBounded) {
  const std::string run(20000, 'a');
  // Without a b in the text, each way of sharing the run among the six stars fails, and trying
  // them all would grow with a high power of the length. Nothing here measures time, so unbounded
  // work would show as a test that does not finish.
  const Port_Regexp stars("a*a*a*a*a*a*b");
  // The class can also take the final b, so a match on the text with b must give back two
  // characters for the closing "ab".
  const Port_Regexp giveBack("[ab]*a*a*ab");
  for (std::size_t length : {std::size_t{20000}, std::size_t{100000}}) {
    const std::string as(length, 'a');
    EXPECT_TRUE(stars.GetRangeOfMatch(as.c_str(), 0u).IsClear()) << length;
    EXPECT_TRUE(giveBack.GetRangeOfMatch(as.c_str(), 0u).IsClear()) << length;
    // One b at the end turns the same search into a match of the whole text; b stands at index
    // `length`, which is therefore the inclusive end.
    const std::string withB = as + "b";
    for (const Port_Regexp* re : {&stars, &giveBack}) {
      const Port_Range r = re->GetRangeOfMatch(withB.c_str(), 0u);
      EXPECT_EQ(r.GetStartIndex(), 0u) << length;
      EXPECT_EQ(r.GetEndIndex(), length) << length;
    }
  }

  // The run holds neither x nor y, so the three leading stars have to fail from every start.
  const Port_Regexp anyThenLiteral(".*.*.*x.*y");
  EXPECT_TRUE(anyThenLiteral.GetRangeOfMatch(run.c_str(), 0u).IsClear());
  const Port_Regexp plusChain("a+a+a+a+a+a+a+a+c$");
  EXPECT_TRUE(plusChain.GetRangeOfMatch(run.c_str(), 0u).IsClear());

  // On exactly 60 letters the 60 required ones need the whole text, so each optional one must end
  // up empty. Two choices for each optional would make 2^60 combinations if they were tried one by
  // one.
  std::string optional;
  for (int i = 0; i < 60; ++i) optional += "a?";
  optional += std::string(60, 'a');
  const Port_Regexp optionals(optional.c_str());
  ASSERT_EQ(optionals.GetStatus(), Port_Regexp::StatusOk);
  const std::string sixty(60, 'a');
  const Port_Range o = optionals.GetRangeOfMatch(sixty.c_str(), 0u);
  EXPECT_EQ(o.GetStartIndex(), 0u);
  EXPECT_EQ(o.GetEndIndex(), 59u);
  // With 59 letters the required part alone cannot be met, whatever the optional ones do.
  EXPECT_TRUE(optionals.GetRangeOfMatch(run.substr(0, 59).c_str(), 0u).IsClear());
}

// A selection is searched as if it were the whole text, so both anchors hold at its edges, but the
// result stays in indices of the full text. The text has length 5: a start of 5 still leaves an
// empty text, where "b*" gives (5, 4), while a start of 6 gives no match even for a pattern that
// accepts nothing.
TEST(Regexp, RangeSearches) {
  const char* text = "abbbc";
  struct Case { const char* pattern; unsigned rs, re; unsigned first, last; };
  const Case cases[] = {
      {"b+", 1, 2, 1, 2},            // clipped to the selection
      {"b+c", 0, 3, 1, 0},           // c lies outside
      {"b$", 0, 2, 2, 2},            // '$' at the end of the selection
      {"^b", 1, 4, 1, 1},            // '^' at its start
      {"c$", 0, kNoEnd, 4, 4},       // an end past the text is clipped
      {"b*", 5, 9, 5, 4},            // starting at the length: empty text
      {"b*", 6, 9, 1, 0},            // beyond the length
      {"b*", 3, 1, 3, 2},            // a selection of nothing is the empty text
      {"a", 3, 1, 1, 0},
  };
  for (const Case& c : cases) {
    const Port_Regexp re(c.pattern);
    const Port_RangeXX sel(c.rs, c.re);
    const Port_Range cs = re.GetRangeOfMatch(text, sel);
    // 5 is the full length of the text, so this form must clip and answer exactly as the C-string
    // form does.
    const Port_Range ls = re.GetRangeOfMatch(text, 5u, sel);
    const std::string label = std::string(c.pattern) + " over " + Show(sel);
    EXPECT_EQ(cs.GetStartIndex(), c.first) << label << " gave " << Show(cs);
    EXPECT_EQ(cs.GetEndIndex(), c.last) << label << " gave " << Show(cs);
    EXPECT_EQ(ls.GetStartIndex(), c.first) << label << " (with length) gave " << Show(ls);
    EXPECT_EQ(ls.GetEndIndex(), c.last) << label << " (with length) gave " << Show(ls);
  }
}

TEST(Regexp, NoMatchWithoutProgramOrText) {
  // A pattern that failed to compile finds nothing, even in a text that its first letters would
  // match.
  const Port_Regexp bad("a**");
  EXPECT_TRUE(bad.GetRangeOfMatch("aaa", 0u).IsClear());
  EXPECT_TRUE(bad.GetRangeOfMatch("aaa", Port_RangeXX(0, 2)).IsClear());
  EXPECT_TRUE(Port_Regexp().GetRangeOfMatch("", 0u).IsClear());
  // This pattern matches the empty text, so a clear result below can come only from the null text
  // or from a start beyond the length, not from a failed comparison.
  const Port_Regexp any("x*");
  EXPECT_TRUE(any.GetRangeOfMatch(nullptr, 0u).IsClear());
  EXPECT_TRUE(any.GetRangeOfMatch(nullptr, Port_RangeXX(0, 2)).IsClear());
  EXPECT_TRUE(any.GetRangeOfMatch(nullptr, 0u, 0u).IsClear());
  EXPECT_TRUE(any.GetRangeOfMatch("ab", 3u).IsClear());
  EXPECT_TRUE(any.GetRangeOfMatch("ab", 2u, 3u).IsClear());
  // The length form reads nothing past its length: the text below has no terminator.
  const char unterminated[3] = {'a', 'b', 'c'};
  // '$' has to hold at the given length 3, since the array has no terminator to mark its end.
  const Port_Range r = Port_Regexp("c$").GetRangeOfMatch(unterminated, 3u, 0u);
  EXPECT_EQ(r.GetStartIndex(), 2u);
  EXPECT_EQ(r.GetEndIndex(), 2u);
}

// A copy holds its own program: recompiling the original to "c" must leave the copy matching "b+"
// at 1 to 2 in "abbc".
TEST(Regexp, CopyAndRecompile) {
  Port_Regexp re("b+");
  Port_Regexp copy(re);
  re = "c";
  EXPECT_EQ(copy.GetRangeOfMatch("abbc", 0u).GetStartIndex(), 1u);
  EXPECT_EQ(copy.GetRangeOfMatch("abbc", 0u).GetEndIndex(), 2u);
  EXPECT_EQ(re.GetRangeOfMatch("abbc", 0u).GetStartIndex(), 3u);

  // A failed recompile must also drop the earlier program, or the object would go on matching the
  // old pattern.
  re = "[x";
  EXPECT_EQ(re.GetStatus(), Port_Regexp::StatusIncomplete);
  EXPECT_TRUE(re.GetRangeOfMatch("[x", 0u).IsClear());
  // Copying an unusable object replaces the working "b+" program as well, so the text that matched
  // above no longer does.
  copy = re;
  EXPECT_EQ(copy.GetStatus(), Port_Regexp::StatusIncomplete);
  EXPECT_TRUE(copy.GetRangeOfMatch("abbc", 0u).IsClear());
  re = static_cast<const char*>(nullptr);
  EXPECT_EQ(re.GetStatus(), Port_Regexp::StatusIncomplete);
  re = "a";
  // Self-assignment has to keep the compiled program, which the search below proves by finding a
  // at index 1.
  re = re;
  EXPECT_EQ(re.GetRangeOfMatch("ba", 0u).GetStartIndex(), 1u);
}

// Searching is const, and the threads use one object without a lock, so a search must not keep its
// working state in the pattern.
TEST(Regexp, ThreadsShareOneCompiledPattern) {
  const Port_Regexp re("a*a*b");
  const std::string text = std::string(5000, 'a') + "b";
  std::vector<std::thread> threads;
  // Sized before the threads start, so that no element moves while they write; each thread writes
  // only its own element, and the values are read after the joins.
  std::vector<unsigned> ends(8, 0);
  // The index is captured by value because the loop goes on changing it. Starts 0 to 7 differ, but
  // each match runs to the b at index 5000.
  for (unsigned t = 0; t < ends.size(); ++t)
    threads.emplace_back([&, t] { ends[t] = re.GetRangeOfMatch(text.c_str(), t).GetEndIndex(); });
  for (std::thread& th : threads) th.join();
  for (unsigned end : ends) EXPECT_EQ(end, 5000u);
}

#ifdef PORT_TEST_HAVE_STRINGS
// A string pattern is compiled over its whole length, NULs included.
TEST(Regexp, CompilesNarrowStrings) {
  // The length 4 carries the NUL into the pattern; read as a C string it would end after the a.
  // Against the text below, a, NUL and both b's match at indices 1 to 4.
  const Port::StringBase<char> pattern("a\0b+", 4);
  Port_Regexp re(pattern);
  ASSERT_EQ(re.GetStatus(), Port_Regexp::StatusOk);
  const char text[] = {'x', 'a', '\0', 'b', 'b', 'c'};
  const Port_Range r = re.GetRangeOfMatch(text, 6u, 0u);
  EXPECT_EQ(r.GetStartIndex(), 1u);
  EXPECT_EQ(r.GetEndIndex(), 4u);
  // Assigning a string must replace the program just as assigning C text does, for an unusable
  // pattern and then for a valid one.
  re = Port::StringBase<char>("[");
  EXPECT_EQ(re.GetStatus(), Port_Regexp::StatusIncomplete);
  re = Port::StringBase<char>("c$");
  EXPECT_EQ(re.GetRangeOfMatch(text, 6u, 0u).GetStartIndex(), 5u);
}
#endif

}  // namespace
