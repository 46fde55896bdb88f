/*
 * Exercises a reference-counted, copy-on-write string template in narrow and wide form. The tests
 * look at its text through the public calls and at its storage through reference counts,
 * capacities, the header words in front of the text and the counters of TestAllocator. Those
 * counters are shared by the whole process, so a test takes a reading first and compares later
 * readings with it. Rule tables run many inputs through one operation, with a fresh string for
 * each row. Later tests force allocation failures, copy one string on several threads, and replay
 * random edits against std::string as a model.
 */
#include "vexmar/foundation/StringBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestAllocator.h"
#include "vexmar/foundation/CString.h"

namespace {

using S = Port::StringBase<char>;
using WS = Port::StringBase<wchar_t>;
// The largest unsigned int. As a count it means "up to the terminator"; as a position or range end
// it lies past the text and is clipped.
constexpr unsigned int kAll = 0xFFFFFFFFu;

// An ASCII literal in the character type T.
template <class T>
std::basic_string<T> Lit(const char* s) {
  // Converts character by character, so the same ASCII literal can serve both the char and the
  // wchar_t run of a typed test.
  return std::basic_string<T>(s, s + std::strlen(s));
}

// Built from the stored length and not from the terminator, so embedded nuls and a wrong length
// would both show in a comparison.
template <class T>
std::basic_string<T> TextOf(const Port::StringBase<T>& s) {
  return std::basic_string<T>(s.GetBuffer(), s.GetLength());
}

// Drops the upper bits of each wide character, which loses nothing for the ASCII texts compared
// here. The overload below lets typed tests call Narrow for both character types.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
std::string Narrow(const std::string& s) { return s; }

// The block size rule: a block made for n characters holds (n / 16) * 16 + 15.
unsigned int Growth(unsigned int n) { return (n / 16 + 1) * 16 - 1; }

// Carries no state; it exists so that the typed tests run once for char and once for wchar_t.
template <class T>
class StringBaseTyped : public ::testing::Test {};
using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringBaseTyped, CharTypes);

// --- Blocks and sharing ---------------------------------------------------------

TYPED_TEST(StringBaseTyped, DefaultStringIsTheSharedEmptyBufferAndCostsNothing) {
  using Str = Port::StringBase<TypeParam>;
  // Read before the first string exists, so the final check covers construction, copying and
  // assignment of empty strings together.
  const long long before = TestAllocator::Allocations();
  {
    Str a;
    Str b(a);
    Str c;
    c = b;
    EXPECT_EQ(a.GetLength(), 0u);
    ASSERT_NE(a.GetBuffer(), nullptr);
    EXPECT_EQ(a.GetBuffer()[0], TypeParam());
    // The shared empty buffer reports a fixed count of 10000. It stays the same however many
    // strings point there, and later tests use it to recognise a string that still owns no block.
    EXPECT_EQ(a.GetRefCount(), 10000u);
    EXPECT_EQ(b.GetRefCount(), 10000u);
    EXPECT_EQ(a.GetCapacity(), 3u);
    EXPECT_EQ(a.GetBuffer(), c.GetBuffer());
    EXPECT_EQ(a.GetBufferEnd(), a.GetBuffer());
    // The 12-byte header sits directly in front of the text.
    const auto* words = reinterpret_cast<const unsigned int*>(a.GetBuffer()) - 3;
    // The words are the reference count, the capacity shifted left by one, and the length.
    // Capacity 3 is therefore stored as 6.
    EXPECT_EQ(words[0], 10000u);
    EXPECT_EQ(words[1], 6u);
    EXPECT_EQ(words[2], 0u);
  }
  EXPECT_EQ(TestAllocator::Allocations(), before);
}

TYPED_TEST(StringBaseTyped, CopiesShareUntilOneIsWritten) {
  using Str = Port::StringBase<TypeParam>;
  Str a(Lit<TypeParam>("hello").c_str());
  const long long before = TestAllocator::Allocations();
  Str b(a);
  EXPECT_EQ(TestAllocator::Allocations(), before);
  EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
  EXPECT_EQ(a.GetRefCount(), 2u);
  EXPECT_EQ(b.GetRefCount(), 2u);
  // The write must give b its own block first. Afterwards a still reads "hello" and both counts
  // have gone from 2 to 1.
  b.SetChar(0, TypeParam('j'));
  EXPECT_EQ(TextOf(a), Lit<TypeParam>("hello"));
  EXPECT_EQ(TextOf(b), Lit<TypeParam>("jello"));
  EXPECT_EQ(a.GetRefCount(), 1u);
  EXPECT_EQ(b.GetRefCount(), 1u);
  // Fetched after the write, because unsharing moved b to another block and a pointer taken
  // earlier would lead to the header that a uses.
  const auto* header = reinterpret_cast<const unsigned int*>(b.GetBuffer()) - 3;
  EXPECT_EQ(header[0], 1u);
  EXPECT_EQ(header[1], b.GetCapacity() << 1);
  EXPECT_EQ(header[2], 5u);
}

TEST(StringBase, AssignmentSharesAndSelfAssignmentIsSafe) {
  S a("text");
  S b("other");
  const long long before = TestAllocator::Allocations();
  b = a;
  // Self-assignment must leave the count at 2. Releasing the old block without regard to the
  // source could free the text that is about to be shared.
  a = a;
  EXPECT_EQ(TestAllocator::Allocations(), before);
  EXPECT_STREQ(a.GetBuffer(), "text");
  EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
  EXPECT_EQ(a.GetRefCount(), 2u);
  // The move hands b's reference to c, so the count stays at 2 for a and c, and b falls back to
  // the shared empty buffer.
  S c(std::move(b));
  EXPECT_EQ(b.GetRefCount(), 10000u);
  EXPECT_EQ(c.GetRefCount(), 2u);
}

TYPED_TEST(StringBaseTyped, NewBlocksHaveExactCapacitiesAndSizes) {
  using Str = Port::StringBase<TypeParam>;
  // Sixteen characters is the shortest text that does not fit the smallest block: 15 gives
  // capacity 15, while 16 gives (16 / 16) * 16 + 15 = 31.
  const std::basic_string<TypeParam> sixteen = Lit<TypeParam>("0123456789abcdef");
  struct Case {
    const char* what;
    std::function<Str()> make;
    unsigned int capacity;
    unsigned int length;
  };
  // The larger of the length and the requested capacity decides the block: 3 characters with
  // capacity 100 give 6 * 16 + 15 = 111, while 40 characters with capacity 10 still give 2 * 16 +
  // 15 = 47. Empty and null C texts get a private block of 15 instead of the shared empty buffer.
  const std::vector<Case> cases = {
      {"40 copies, capacity npos", [] { return Str(TypeParam('x'), 40, kAll); }, 47, 40},
      {"3 copies, capacity 100", [] { return Str(TypeParam('x'), 3, 100); }, 111, 3},
      {"40 copies, capacity 10", [] { return Str(TypeParam('x'), 40, 10); }, 47, 40},
      {"empty C text", [] { return Str(Lit<TypeParam>("").c_str()); }, 15, 0},
      {"null C text", [] { return Str(static_cast<const TypeParam*>(nullptr)); }, 15, 0},
      {"15 characters", [&] { return Str(sixteen.c_str(), 15u); }, 15, 15},
      {"16 characters", [&] { return Str(sixteen.c_str()); }, 31, 16},
      {"nine parts", [&] { return Str(sixteen.c_str(), nullptr, sixteen.c_str()); }, 47, 32},
  };
  for (const Case& c : cases) {
    const Str s = c.make();
    EXPECT_EQ(s.GetCapacity(), c.capacity) << c.what;
    EXPECT_EQ(s.GetLength(), c.length) << c.what;
    EXPECT_EQ(s.GetRefCount(), 1u) << c.what;
    EXPECT_EQ(s.GetBuffer()[s.GetLength()], TypeParam()) << c.what;
  }
  // One array-new block of 12 + (capacity + 1) characters.
  const Str probe(sixteen.c_str());
  // LastSize reports the latest allocation, so the probe has to be built directly before it. Its
  // 16 characters give capacity 31, plus one place for the terminator, plus 12 header bytes: 44
  // bytes for char.
  EXPECT_EQ(TestAllocator::LastSize(), 12 + 32 * sizeof(TypeParam));
}

TYPED_TEST(StringBaseTyped, AppendingOneAtATimeGrowsInSixteens) {
  using Str = Port::StringBase<TypeParam>;
  Str s;
  std::vector<unsigned int> capacities;
  // Reserved up front so that push_back does not allocate inside the loop and the vector's storage
  // cannot be mistaken for the string's block.
  capacities.reserve(17);
  std::size_t grownBlock = 0;
  for (int i = 0; i < 17; ++i) {
    s += TypeParam('a' + i);
    // At i == 15 the sixteenth character arrives and overflows the capacity of 15, so the latest
    // allocation is the new block with capacity 31.
    if (i == 15) grownBlock = TestAllocator::LastSize();
    capacities.push_back(s.GetCapacity());
  }
  EXPECT_EQ(grownBlock, 12 + 32 * sizeof(TypeParam));
  EXPECT_EQ(capacities[0], 15u);
  EXPECT_EQ(capacities[14], 15u);
  EXPECT_EQ(capacities[15], 31u);
  EXPECT_EQ(capacities[16], 31u);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("abcdefghijklmnopq"));
}

TEST(StringBase, LargeBlocksReportExactCapacitiesWhileKeepingHiddenRoom) {
  S s;
  const long long before = TestAllocator::Allocations();
  std::string expected;
  for (unsigned int i = 1; i <= 100000; ++i) {
    s += static_cast<char>('a' + i % 26);
    expected += static_cast<char>('a' + i % 26);
    // The reported capacity must follow from the length alone at each step, even when the block
    // behind it has more room. Length 600, for example, must report 37 * 16 + 15 = 607.
    ASSERT_EQ(s.GetCapacity(), Growth(i)) << "length " << i;
  }
  EXPECT_EQ(std::string(s.GetBuffer(), s.GetLength()), expected);
  // 32 exact reallocations up to 512 characters, then geometric ones.
  EXPECT_LT(TestAllocator::Allocations() - before, 70);
  // A copy of a large block is a private exact one: no hidden room.
  S copy(s);
  // The write forces the copy to unshare. It must report the same capacity as s and leave the
  // first character of s alone.
  copy.SetChar(0, '#');
  EXPECT_EQ(copy.GetCapacity(), s.GetCapacity());
  EXPECT_EQ(s.GetBuffer()[0], expected[0]);
  // A block that grew past 511 characters keeps half its size again as room:
  // the one grown from 511 for the 512th character has room for 766.
  S grown;
  for (int i = 0; i < 512; ++i) grown += 'g';
  EXPECT_EQ(grown.GetCapacity(), 527u);
  // From here the spare room is used up in steps. Capacities 703 and 751 both fit in 766, so
  // neither call may allocate; 752 characters need 767, which is one more than the room.
  const long long mark = TestAllocator::Allocations();
  grown.SetCapacity(700);
  EXPECT_EQ(grown.GetCapacity(), 703u);
  grown.Append('h', 751 - 512);
  EXPECT_EQ(TestAllocator::Allocations(), mark);
  EXPECT_EQ(grown.GetCapacity(), 751u);
  grown += 'i';  // capacity 767 is past the room: one new block
  EXPECT_EQ(TestAllocator::Allocations(), mark + 1);
  EXPECT_EQ(grown.GetCapacity(), 767u);
  EXPECT_EQ(grown.GetLength(), 752u);
  EXPECT_EQ(grown.GetBuffer()[751], 'i');
  EXPECT_EQ(grown.GetBuffer()[0], 'g');
}

TEST(StringBase, TextsTooLongForTheCapacityWordAreRefused) {
  S s("keep");
  // The header stores the capacity doubled in 32 bits, so 0x80000000 would need a 33rd bit. The
  // append fails for the same reason, since 4 + 0x7FFFFFFF is 0x80000003, and it must throw before
  // the text or length changes.
  EXPECT_THROW(s.SetCapacity(0x80000000u), std::length_error);
  EXPECT_THROW(s.Append('x', 0x7FFFFFFFu), std::length_error);
  EXPECT_STREQ(s.GetBuffer(), "keep");
  EXPECT_EQ(s.GetLength(), 4u);
}

TEST(StringBase, CountsCopyEmbeddedNulsExactly) {
  const char raw[] = {'a', '\0', 'b'};
  S s(raw, 3u);
  EXPECT_EQ(s.GetLength(), 3u);
  s.Append(raw, 3u);
  EXPECT_EQ(s.GetLength(), 6u);
  // Compares 7 bytes: the 6 characters and the terminator after them.
  EXPECT_EQ(std::memcmp(s.GetBuffer(), "a\0ba\0b", 7), 0);
  S fromNull(static_cast<const char*>(nullptr), 5u);
  EXPECT_EQ(fromNull.GetLength(), 0u);
  // A count of zero means no characters, not "up to the terminator"; kAll, two lines further down,
  // has that meaning.
  S literalZero("abc", 0);
  EXPECT_EQ(literalZero.GetLength(), 0u);
  EXPECT_STREQ(S("abc", kAll).GetBuffer(), "abc");
}

TEST(StringBase, ConcatenatingConstructorSkipsNullParts) {
  // A null part is skipped and does not end the list, so the parts after it still count. The six
  // characters that remain fit the smallest block.
  S s("a", nullptr, "bc", nullptr, "", "d", nullptr, nullptr, "ef");
  EXPECT_STREQ(s.GetBuffer(), "abcdef");
  EXPECT_EQ(s.GetCapacity(), 15u);
  S none(static_cast<const char*>(nullptr), static_cast<const char*>(nullptr));
  EXPECT_EQ(none.GetLength(), 0u);
}

TEST(StringBase, AutoArrayTextIsCopiedAndTheArrayFreed) {
  // Both arrays are handed over to auto_array. Each step should add one live block net: the array
  // goes away and the string's own block stays. A leaked array would leave the count too high.
  const long long live = TestAllocator::LiveBlocks();
  {
    char* raw = new char[6];
    std::memcpy(raw, "abcde", 6);
    S s{Port::auto_array<char>(raw)};
    EXPECT_STREQ(s.GetBuffer(), "abcde");
    EXPECT_EQ(s.GetLength(), 5u);
    EXPECT_EQ(TestAllocator::LiveBlocks(), live + 1);  // only the string's block

    wchar_t* wraw = new wchar_t[3]{L'x', L'y', L'\0'};
    WS w;
    w = Port::auto_array<wchar_t>(wraw);
    EXPECT_EQ(TextOf(w), L"xy");
    EXPECT_EQ(TestAllocator::LiveBlocks(), live + 2);
  }
  EXPECT_EQ(TestAllocator::LiveBlocks(), live);
}

TEST(StringBase, RangeConstructorClipsToTheText) {
  // Range ends are inclusive, so 1 to 3 selects "bcd". An end past the text is cut back, and a
  // range that is empty, default or starts at the length gives an empty string. The count of 1
  // shows that the result has its own block, even for the whole text.
  const S s("abcdef");
  struct Case {
    Port_Range r;
    const char* expected;
  } cases[] = {
      {Port_RangeXX(1, 3), "bcd"}, {Port_RangeXX(4, 100), "ef"}, {Port_RangeXX(6, 9), ""},
      {Port_Range(), ""},          {Port_RangeXX(3, 2), ""},     {Port_RangeXX(0, kAll), "abcdef"},
  };
  for (const Case& c : cases) {
    const S part(s, c.r);
    EXPECT_STREQ(part.GetBuffer(), c.expected) << c.r.GetStartIndex() << "," << c.r.GetEndIndex();
    EXPECT_EQ(part.GetRefCount(), 1u);
  }
}

// --- Assignment -------------------------------------------------------------------

TEST(StringBase, AssignFromOwnTextAndCharacters) {
  S s("abcdef");
  // The source lies inside the block being overwritten, so the characters have to be moved with
  // the overlap in mind. The length drops to 3 and the capacity stays at 15.
  s.Assign(s.GetBuffer() + 2, 3);
  EXPECT_STREQ(s.GetBuffer(), "cde");
  EXPECT_EQ(s.GetCapacity(), 15u);

  S shared("abcdef");
  S other(shared);
  // Here the source pointer leads into a block that other also uses. The new text must go
  // elsewhere, and the old block must stay readable until it has been copied.
  shared.Assign(shared.GetBuffer() + 1, 4);
  EXPECT_STREQ(shared.GetBuffer(), "bcde");
  EXPECT_STREQ(other.GetBuffer(), "abcdef");

  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(s.GetLength(), 0u);
  s = 'q';
  EXPECT_STREQ(s.GetBuffer(), "q");
  s.Assign('z', 4);
  EXPECT_STREQ(s.GetBuffer(), "zzzz");
  s = "plain";
  EXPECT_STREQ(s.GetBuffer(), "plain");
}

// With the flag set, the characters are copied into the existing block if it is private and large
// enough, which keeps pointers to it valid. Otherwise, as without the flag, the source's block is
// shared: tiny has capacity 15 and cannot take 40 characters.
TEST(StringBase, AssignKeepingTheBuffer) {
  S big;
  big.SetCapacity(100);
  const char* block = big.GetBuffer();
  const S small("xyz");
  big.Assign(small, true);
  EXPECT_EQ(big.GetBuffer(), block);
  EXPECT_STREQ(big.GetBuffer(), "xyz");
  EXPECT_EQ(small.GetRefCount(), 1u);

  S tiny("ab");
  S large(std::string(40, 'l').c_str());
  tiny.Assign(large, true);  // too small: shares instead
  EXPECT_EQ(tiny.GetBuffer(), large.GetBuffer());
  S shared(tiny);
  shared.Assign(small, true);  // shared: shares instead
  EXPECT_EQ(shared.GetBuffer(), small.GetBuffer());
  S plain("p");
  plain.Assign(small, false);
  EXPECT_EQ(plain.GetBuffer(), small.GetBuffer());
}

TEST(StringBase, AssignRangeRules) {
  // Unlike the range constructor, Assign tells two kinds of unselected text apart. An empty or
  // default range clears the target, while a range that starts at or past the end of the source
  // leaves "before" in place.
  const S src("abcdef");
  struct Case {
    Port_Range r;
    const char* expected;
  } cases[] = {
      {Port_RangeXX(1, 2), "bc"}, {Port_RangeXX(3, 99), "def"},  {Port_RangeXX(2, 1), ""},
      {Port_Range(), ""},         {Port_RangeXX(6, 8), "before"}, {Port_RangeXX(100, 200), "before"},
  };
  for (const Case& c : cases) {
    S s("before");
    s.Assign(src, c.r);
    EXPECT_STREQ(s.GetBuffer(), c.expected) << c.r.GetStartIndex() << "," << c.r.GetEndIndex();
  }
  S self("abcdef");
  // Source and target are the same string, so the selected part must survive its own move to the
  // front.
  self.Assign(self, Port_RangeXX(2, 4));
  EXPECT_STREQ(self.GetBuffer(), "cde");
}

// --- Appending and inserting ------------------------------------------------------

TYPED_TEST(StringBaseTyped, AppendingToItself) {
  using Str = Port::StringBase<TypeParam>;
  Str s(Lit<TypeParam>("abcdef").c_str());
  // Twelve characters still fit in the capacity of 15, so this append can work in place. The next
  // one needs 24, so the source must stay readable while the text moves to a block of 31.
  s.Append(s);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("abcdefabcdef"));
  s += s;
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("abcdefabcdefabcdefabcdef"));
  // Appends "cdef", found by looking for the terminator. The resulting 28 characters fit in 31, so
  // the count must be fixed before copying starts: the first copied character overwrites that same
  // terminator.
  s.Append(s.GetBuffer() + 20, kAll);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("abcdefabcdefabcdefabcdefcdef"));
  // The range is clipped against the 28 characters present before the append, which leaves
  // positions 26 and 27, "ef".
  s.Append(s, Port_RangeXX(26, 40));
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("abcdefabcdefabcdefabcdefcdefef"));
}

TEST(StringBase, AppendForms) {
  S s;
  s += static_cast<const char*>(nullptr);
  EXPECT_EQ(s.GetRefCount(), 10000u);  // nothing appended, nothing allocated
  s.Append("", kAll);
  EXPECT_EQ(s.GetRefCount(), 10000u);
  s += "ab";
  s += 'c';
  s.Append('d', 3);
  s.Append("xyz", 2);
  EXPECT_STREQ(s.GetBuffer(), "abcdddxy");
  // A range that starts at the source's length, an empty one and a default one append nothing; an
  // end past the source is clipped.
  const S src("0123");
  struct Case {
    Port_Range r;
    const char* appended;
  } cases[] = {{Port_RangeXX(1, 2), "12"}, {Port_RangeXX(2, 50), "23"}, {Port_RangeXX(4, 5), ""},
               {Port_Range(), ""},         {Port_RangeXX(3, 1), ""}};
  for (const Case& c : cases) {
    S t("=");
    t.Append(src, c.r);
    EXPECT_EQ(std::string(t.GetBuffer()), std::string("=") + c.appended) << c.r.GetStartIndex();
  }
}

TEST(StringBase, InsertClipsThePosition) {
  // A position past the end means the end, so 100 acts as 3 here. Null text, empty text and a
  // count of zero leave the string as it was.
  struct Case {
    unsigned int pos;
    const char* text;
    unsigned int n;
    const char* expected;
  } cases[] = {
      {100, "xy", kAll, "abcxy"}, {0, "xy", kAll, "xyabc"}, {1, "xyz", 2, "axybc"},
      {3, "-", kAll, "abc-"},     {2, "", kAll, "abc"},     {1, nullptr, 3, "abc"},
      {1, "xy", 0, "abc"},
  };
  for (const Case& c : cases) {
    S s("abc");
    s.Insert(c.pos, c.text, c.n);
    EXPECT_STREQ(s.GetBuffer(), c.expected) << "pos " << c.pos << " text " << (c.text ? c.text : "null");
  }
  S s("abc");
  s.Insert(1, '.', 2);
  EXPECT_STREQ(s.GetBuffer(), "a..bc");
  s.Insert(0, S("<>"));
  EXPECT_STREQ(s.GetBuffer(), "<>a..bc");
  // Both limits are clipped: the position becomes the end of the target, and the range 1 to 99
  // becomes 1 to 4, which is "xyz]".
  s.Insert(kAll, S("[xyz]"), Port_RangeXX(1, 99));
  EXPECT_STREQ(s.GetBuffer(), "<>a..bcxyz]");
  s.Insert(0, S("[xyz]"), Port_RangeXX(5, 9));
  s.Insert(0, S("[xyz]"), Port_Range());
  EXPECT_STREQ(s.GetBuffer(), "<>a..bcxyz]");
  s.Insert(0, S("0123456789"), Port_RangeXX(0, kAll));  // the whole text
  EXPECT_STREQ(s.GetBuffer(), "0123456789<>a..bcxyz]");
}

TYPED_TEST(StringBaseTyped, InsertingOwnText) {
  using Str = Port::StringBase<TypeParam>;
  Str s(Lit<TypeParam>("abcd").c_str());
  // The eight resulting characters fit the block, so opening the gap at 2 can split the source:
  // "ab" stays in front and "cd" moves behind it. The insert still has to deliver "abcd".
  s.Insert(2, s);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("ababcdcd"));
  // The source "dcd" starts at 5, behind the insertion point. Opening a gap of 3 at position 1
  // moves it to 8, so a pointer that is not adjusted would read the wrong characters.
  s.Insert(1, s.GetBuffer() + 5, 3);
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("adcdbabcdcd"));
  Str shared(s);
  // The source belongs to s, whose block shared still uses at this moment. The insert must build a
  // private copy and leave s alone.
  shared.Insert(0, s.GetBuffer(), 2);
  EXPECT_EQ(TextOf(shared), Lit<TypeParam>("adadcdbabcdcd"));
  EXPECT_EQ(TextOf(s), Lit<TypeParam>("adcdbabcdcd"));
}

// --- Replacing and removing -------------------------------------------------------

TEST(StringBase, ReplaceRangeRules) {
  // A range that starts at the length changes nothing, so Replace cannot be used to append. Null
  // or empty replacement text removes the selected characters, and the count cuts the replacement:
  // "XYZ" with 1 inserts "X".
  struct Case {
    Port_Range r;
    const char* with;
    unsigned int n;
    const char* expected;
  } cases[] = {
      {Port_RangeXX(1, 100), "Z", kAll, "aZ"},  {Port_Range(), "Z", kAll, "abcd"},
      {Port_RangeXX(4, 5), "Z", kAll, "abcd"},  {Port_RangeXX(2, 1), "Z", kAll, "abcd"},
      {Port_RangeXX(0, 0), "XYZ", kAll, "XYZbcd"}, {Port_RangeXX(1, 2), "XYZ", 1, "aXd"},
      {Port_RangeXX(1, 2), "", kAll, "ad"},     {Port_RangeXX(1, 2), nullptr, 5, "ad"},
      {Port_RangeXX(3, 3), "!!", kAll, "abc!!"}, {Port_RangeXX(0, kAll), "all", kAll, "all"},
  };
  for (const Case& c : cases) {
    S s("abcd");
    s.Replace(c.r, c.with, c.n);
    EXPECT_STREQ(s.GetBuffer(), c.expected) << c.r.GetStartIndex() << "," << c.r.GetEndIndex();
  }
  S s("abcd");
  s.Replace(Port_RangeXX(1, 1), S("123"), Port_RangeXX(1, 10));
  EXPECT_STREQ(s.GetBuffer(), "a23cd");
  // A replacement range that selects nothing, whether it starts at the length or is a default
  // range, leaves the target unchanged. This differs from empty replacement text, which deletes
  // the target range.
  s.Replace(Port_RangeXX(1, 1), S("123"), Port_RangeXX(3, 10));
  s.Replace(Port_RangeXX(1, 1), S("123"), Port_Range());
  EXPECT_STREQ(s.GetBuffer(), "a23cd");
  s.Replace(Port_RangeXX(0, 1), S("<>"));
  EXPECT_STREQ(s.GetBuffer(), "<>3cd");
}

TEST(StringBase, ReplaceRangeWithOwnTextAndSharedBlocks) {
  S s("abcdef");
  // Two characters give way to three, so the tail moves one place while the source "def" lies in
  // that tail. The result is "def" followed by the old "cdef".
  s.Replace(Port_RangeXX(0, 1), s.GetBuffer() + 3, 3);
  EXPECT_STREQ(s.GetBuffer(), "defcdef");
  // The whole old text replaces its own middle: "de", then "defcdef", then "ef".
  s.Replace(Port_RangeXX(2, 4), s);
  EXPECT_STREQ(s.GetBuffer(), "dedefcdefef");
  S a("abcdef");
  S b(a);
  b.Replace(Port_RangeXX(1, 1), "B");
  EXPECT_STREQ(a.GetBuffer(), "abcdef");
  EXPECT_STREQ(b.GetBuffer(), "aBcdef");
}

TYPED_TEST(StringBaseTyped, ReplaceEveryOccurrence) {
  using Str = Port::StringBase<TypeParam>;
  // The search goes from left to right and continues behind each replacement, so "aa" in "aaa" is
  // found once and inserted text is not searched again. An empty search text finds nothing.
  // NaturalCaseInsensitive still matches by exact case here: "ab" skips "Ab".
  struct Case {
    const char* text;
    const char* find;
    const char* with;
    typename Str::CompareType how;
    const char* expected;
  } cases[] = {
      {"xabyab", "ab", "abab", Str::CaseSensitive, "xababyabab"},
      {"xAbyab", "AB", "-", Str::CaseInsensitive, "x-y-"},
      {"xAbyab", "AB", "-", Str::CaseSensitive, "xAbyab"},
      {"xAbyab", "ab", "-", Str::NaturalCaseInsensitive, "xAby-"},
      {"aaa", "a", "aa", Str::CaseSensitive, "aaaaaa"},
      {"aaaa", "aa", "b", Str::CaseSensitive, "bb"},
      {"aaa", "aa", "b", Str::CaseSensitive, "ba"},
      {"abc", "", "z", Str::CaseSensitive, "abc"},
      {"abc", "abcd", "z", Str::CaseSensitive, "abc"},
      {"a.b.c", ".", "", Str::CaseSensitive, "abc"},
      {"abc", "abc", "", Str::CaseSensitive, ""},
      {"", "a", "b", Str::CaseSensitive, ""},
  };
  for (const Case& c : cases) {
    Str s(Lit<TypeParam>(c.text).c_str());
    s.Replace(Lit<TypeParam>(c.find).c_str(), Lit<TypeParam>(c.with).c_str(), c.how);
    // Narrowed so that wide results can be compared with the table's char literals and print
    // readably on failure.
    EXPECT_EQ(Narrow(TextOf(s)), c.expected) << c.text << " / " << c.find << " / " << c.with;
  }
}

TEST(StringBase, ReplaceEveryOccurrenceEdges) {
  S s("a-b-c");
  S copy(s);
  s.Replace("+", "x");
  EXPECT_EQ(s.GetRefCount(), 2u);  // nothing found: still shared
  // Null replacement text deletes the matches. The string was still shared, so the copy has to
  // keep its dashes.
  s.Replace("-", nullptr);
  EXPECT_STREQ(s.GetBuffer(), "abc");
  EXPECT_STREQ(copy.GetBuffer(), "a-b-c");
  s.Replace(static_cast<const char*>(nullptr), "x");
  EXPECT_STREQ(s.GetBuffer(), "abc");
  // find and with taken from the string's own text
  S own("abXab");
  // Both arguments point into the block that is being rewritten, and the text grows from 5 to 7
  // characters. They must keep their original values for both matches.
  own.Replace(own.GetBuffer() + 3, own.GetBuffer() + 2);  // "ab" -> "Xab"
  EXPECT_STREQ(own.GetBuffer(), "XabXXab");
}

TEST(StringBase, RemoveTruncateEmpty) {
  S s("abcdef");
  s.Remove(1);
  EXPECT_STREQ(s.GetBuffer(), "acdef");
  // Index 5 equals the length, so it names no character. It is ignored in the same way as kAll.
  s.Remove(5);
  s.Remove(kAll);
  EXPECT_STREQ(s.GetBuffer(), "acdef");
  s.Remove(Port_RangeXX(3, 100));
  EXPECT_STREQ(s.GetBuffer(), "acd");
  s.Remove(Port_Range());
  s.Remove(Port_RangeXX(3, 4));
  EXPECT_STREQ(s.GetBuffer(), "acd");

  S t("abcdef");
  S tCopy(t);
  t.Truncate(10);
  EXPECT_STREQ(t.GetBuffer(), "abcdef");
  EXPECT_EQ(t.GetRefCount(), 1u);  // made private even without a cut
  t.Truncate(2);
  EXPECT_STREQ(t.GetBuffer(), "ab");
  EXPECT_STREQ(tCopy.GetBuffer(), "abcdef");

  S e;
  e.SetCapacity(100);
  e += "text";
  // Emptying a private string keeps its block, here capacity 111, for later use. A shared or
  // default string gets a fresh private block of 15 instead, and the other holder keeps its text.
  e.Empty();
  EXPECT_EQ(e.GetLength(), 0u);
  EXPECT_EQ(e.GetCapacity(), 111u);
  S shared(std::string(40, 's').c_str());
  S keep(shared);
  shared.Empty();
  EXPECT_EQ(shared.GetCapacity(), 15u);
  EXPECT_EQ(keep.GetLength(), 40u);
  S def;
  def.Empty();
  EXPECT_EQ(def.GetRefCount(), 1u);
  EXPECT_EQ(def.GetCapacity(), 15u);
}

// --- Buffer access ----------------------------------------------------------------

TEST(StringBase, SetLengthPadsAndCuts) {
  // The fill character matters only when the text grows; a shorter length cuts the text and
  // ignores it.
  S s("abc");
  s.SetLength(6, '.');
  EXPECT_STREQ(s.GetBuffer(), "abc...");
  s.SetLength(2, '.');
  EXPECT_STREQ(s.GetBuffer(), "ab");
  S shared("abcdef");
  S other(shared);
  shared.SetLength(3, ' ');
  EXPECT_STREQ(shared.GetBuffer(), "abc");
  EXPECT_STREQ(other.GetBuffer(), "abcdef");
  s.SetLength(40, 'x');
  EXPECT_EQ(s.GetCapacity(), 47u);
}

TEST(StringBase, CapacityAndWritability) {
  S s("abc");
  // A request below the current capacity does not shrink the block.
  s.SetCapacity(1);
  EXPECT_EQ(s.GetCapacity(), 15u);
  s.SetCapacity(20);
  EXPECT_EQ(s.GetCapacity(), 31u);
  EXPECT_STREQ(s.GetBuffer(), "abc");
  S copy(s);
  // The private copy takes over the capacity of 31, not the 15 that three characters alone would
  // call for.
  copy.MakeWritable();
  EXPECT_EQ(copy.GetCapacity(), 31u);
  EXPECT_EQ(copy.GetRefCount(), 1u);
  EXPECT_NE(copy.GetBuffer(), s.GetBuffer());
  S def;
  def.MakeWritable();
  EXPECT_EQ(def.GetRefCount(), 1u);
  EXPECT_EQ(def.GetCapacity(), 15u);
  const long long before = TestAllocator::Allocations();
  def.MakeWritable();  // already private
  EXPECT_EQ(TestAllocator::Allocations(), before);
}

TEST(StringBase, LockAndUnlockBuffer) {
  S s("abc");
  S other(s);
  // Locking unshares and grows before it returns the pointer, so writing through it cannot reach
  // other's text.
  char* p = s.LockBuffer(20);
  EXPECT_EQ(s.GetCapacity(), 31u);
  EXPECT_STREQ(p, "abc");
  std::memcpy(p, "wxyz", 4);
  // Passing kAll keeps the length from before the lock. Four characters were written, but the
  // fourth lies past that length and is cut off.
  s.UnlockBuffer(kAll);
  EXPECT_EQ(s.GetLength(), 3u);  // the old length
  s.UnlockBuffer(3);
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_STREQ(s.GetBuffer(), "wxy");
  EXPECT_STREQ(other.GetBuffer(), "abc");
  p = s.LockBuffer(0);
  // Fills the 31 text places and leaves the one behind them, which belongs to the terminator.
  // Unlocking then clips 1000 to 31 and the terminator is found at index 31.
  std::memset(p, 'q', s.GetCapacity());
  s.UnlockBuffer(1000);  // clipped to the capacity
  EXPECT_EQ(s.GetLength(), 31u);
  EXPECT_EQ(s.GetBuffer()[31], '\0');
  S def;
  // A default string must get its own block here, even for a requested capacity of 0. Writing into
  // the shared empty buffer would change the text of other default strings.
  def.LockBuffer(0)[0] = 'z';
  def.UnlockBuffer(1);
  EXPECT_STREQ(def.GetBuffer(), "z");
  EXPECT_EQ(S().GetLength(), 0u);  // the shared empty text stayed empty
  S shared("abc");
  S share2(shared);
  shared.UnlockBuffer(1);  // a shared block is made private first
  EXPECT_STREQ(shared.GetBuffer(), "a");
  EXPECT_STREQ(share2.GetBuffer(), "abc");
}

TEST(StringBase, SetCharOutsideTheTextDoesNothing) {
  S s("abc");
  S copy(s);
  // Index 3 is the terminator's place. The index has to be checked before unsharing, so the count
  // of 2 shows that a refused write costs no copy.
  s.SetChar(3, 'x');
  s.SetChar(kAll, 'x');
  EXPECT_EQ(s.GetRefCount(), 2u);
  EXPECT_STREQ(s.GetBuffer(), "abc");
  s.SetChar(2, 'Z');
  EXPECT_STREQ(s.GetBuffer(), "abZ");
  EXPECT_EQ(s.GetBufferEnd(), s.GetBuffer() + 3);
}

TEST(StringBase, Crc32CoversTheTextBytes) {
  const WS w(L"ab");
  // The checksum runs over bytes, not characters, so the length is multiplied by the character
  // size and the terminator is left out. The expected value comes from strcrc32 over the same
  // memory.
  EXPECT_EQ(w.CRC32(), Port::strcrc32(reinterpret_cast<const char*>(w.GetBuffer()), 2 * sizeof(wchar_t)));
  EXPECT_EQ(WS::CRC32(w), w.CRC32());
  const S s("hello");
  EXPECT_EQ(s.CRC32(), Port::strcrc32("hello", 5));
  EXPECT_EQ(S().CRC32(), Port::strcrc32("", 0));
}

// --- Comparison -------------------------------------------------------------------

struct CompareCase {
  const char* a;
  const char* b;
  int how;
  int sign;
};

// With how 0 bytes compare as unsigned, so 0x80 sorts after 'a'; with how 1 it sorts before. There
// letters are upper-cased, which puts '_' after 'a'. With how 2, 9 is less than 10 and "007"
// equals "7". Numbers stay exact up to 18446744073709551615, and leading zeros do not bring them
// nearer to that limit.
const CompareCase kCompareCases[] = {
    {"abcd", "abc", 0, 1},      {"ab", "abc", 0, -1},       {"abc", "abc", 0, 0},
    {"abc", "abd", 0, -1},      {"B", "a", 0, -1},          {"\x80", "a", 0, 1},
    {"", "", 0, 0},             {"", "a", 0, -1},
    {"abc", "ABC", 1, 0},       {"abc", "ABD", 1, -1},      {"ABCD", "abc", 1, 1},
    {"_", "a", 1, 1},           {"\x80", "a", 1, -1},       {"a", "\xe9", 1, 1},
    {"file9", "file10", 2, -1}, {"file10", "file9", 2, 1},  {"a007b", "a7b", 2, 0},
    {"abc", "abc1", 2, -1},     {"", "1", 2, -1},           {"1", "", 2, 1},
    {"", "", 2, 0},             {"a", "", 2, 1},            {"x2y", "x2z", 2, -1},
    {"File9", "file10", 2, -1}, {"abc", "ab1", 2, 1},       {"1a", "a", 2, -1},
    {"99999999999999999999999", "99999999999999999999998", 2, 0},  // both saturate
    {"18446744073709551615", "18446744073709551614", 2, 1},
    {"0000000000000000000000000012", "12", 2, 0},
    {"FILE9", "file10", 3, -1}, {"abc", "ABC1", 3, -1},     {"ABC", "abd", 3, -1},
    {"a10B", "A10b", 3, 0},     {"a10", "A9", 3, 1},
};

// Runs each row through three overloads: C text, string object, and C text with a count. They must
// return the same value, not just the same sign, so that callers can switch between them.
template <class T>
void CheckCompareTable() {
  using Str = Port::StringBase<T>;
  for (const CompareCase& c : kCompareCases) {
    const auto a = Lit<T>(c.a);
    const auto b = Lit<T>(c.b);
    const Str s(a.c_str());
    const auto how = static_cast<typename Str::CompareType>(c.how);
    const int got = s.Compare(b.c_str(), how);
    const int sign = got < 0 ? -1 : (got > 0 ? 1 : 0);
    EXPECT_EQ(sign, c.sign) << sizeof(T) << " '" << c.a << "' vs '" << c.b << "' how " << c.how;
    EXPECT_EQ(s.Compare(Str(b.c_str()), how), got) << c.a << " / " << c.b;
    EXPECT_EQ(s.Compare(b.c_str(), static_cast<unsigned int>(b.size()), how), got) << c.a;
    if (c.how == 1) {
      EXPECT_EQ(got, c.sign) << "case-insensitive results are -1, 0 or 1: " << c.a;
    }
  }
}

TEST(StringBase, CompareTableNarrow) { CheckCompareTable<char>(); }

TEST(StringBase, CompareTableWide) {
  // The bytes 0x80 and 0xE9 are not the same characters in wide text.
  using Str = Port::StringBase<wchar_t>;
  for (const CompareCase& c : kCompareCases) {
    // Leaves out rows in which either text holds one of these two bytes; the remaining rows must
    // give the same signs as in narrow text.
    if (std::strpbrk(c.a, "\x80\xe9") || std::strpbrk(c.b, "\x80\xe9")) continue;
    const Str s(Lit<wchar_t>(c.a).c_str());
    const int got = s.Compare(Lit<wchar_t>(c.b).c_str(), static_cast<Str::CompareType>(c.how));
    EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), c.sign) << c.a << " / " << c.b << " how " << c.how;
  }
  // Guards against comparing wide text byte by byte: on a little-endian machine the first byte of
  // 0x100 is 0, which would sort it before 0x7F.
  EXPECT_LT(Str(L"\x7f").Compare(L"\x100", Str::CaseSensitive), 0);
}

TEST(StringBase, CompareHonoursCountsAndLongTexts) {
  EXPECT_EQ(S("abc").Compare("abcdef", 3, S::CaseSensitive), 0);
  // A count of 4 selects "abcd", so the shorter "abc" sorts first. With 3, one line up, the two
  // texts are equal.
  EXPECT_LT(S("abc").Compare("abcdef", 4, S::CaseSensitive), 0);
  // A null argument counts as empty text: a string with characters is greater and an empty one is
  // equal.
  EXPECT_EQ(S("abc").Compare(static_cast<const char*>(nullptr), S::CaseSensitive), 1);
  EXPECT_EQ(S().Compare(static_cast<const char*>(nullptr), S::CaseInsensitive), 0);
  const char nul[] = {'a', '\0', 'b'};
  // The stored length of 3 counts, not the nul at index 1. The first two characters match and the
  // longer text is greater.
  EXPECT_GT(S(nul, 3u).Compare(nul, 2, S::CaseSensitive), 0);
  // Long texts that differ in case only, and one that differs far inside.
  std::string lower, upper;
  for (int i = 0; i < 1000; ++i) {
    lower += static_cast<char>('a' + i % 26);
    upper += static_cast<char>('A' + i % 26);
  }
  EXPECT_EQ(S(lower.c_str()).Compare(upper.c_str(), S::CaseInsensitive), 0);
  std::string changed = upper;
  // Position 777 holds 'x', since 777 % 26 is 23. Upper-cased, 'X' sorts before '[' and the result
  // is -1; lower-casing would turn it round. The position also makes sure that a difference far
  // from the start is noticed.
  changed[777] = '[';  // after 'Z' upper-cased, before 'a'
  EXPECT_EQ(S(lower.c_str()).Compare(changed.c_str(), S::CaseInsensitive), -1);
  EXPECT_EQ(S(lower.c_str()).Compare(changed.c_str(), S::NaturalCaseInsensitive), -1);
  EXPECT_EQ(S(changed.c_str()).Compare(lower.c_str(), S::CaseInsensitive), 1);
  // Bytes beyond ASCII inside long texts: equal ones match, and 0x80 sorts
  // before 'a' once upper-cased values compare as signed.
  std::string high = lower, highUpper = upper;
  high[300] = highUpper[300] = '\xe9';
  EXPECT_EQ(S(high.c_str()).Compare(highUpper.c_str(), S::CaseInsensitive), 0);
  // The equal bytes at 300 must be passed over before this difference at 500 decides the result.
  highUpper[500] = '\x80';
  EXPECT_EQ(S(high.c_str()).Compare(highUpper.c_str(), S::CaseInsensitive), 1);
  EXPECT_EQ(S(highUpper.c_str()).Compare(high.c_str(), S::CaseInsensitive), -1);
  EXPECT_EQ(S(highUpper.c_str()).Compare(high.c_str(), S::CaseSensitive), -1);  // 'A'.. < 'a'..
}

TEST(StringBase, RangeCompareRules) {
  const S s("file10");
  // Here how 3 does not ignore case, so "file1" is greater than "FILE1". An empty or default range
  // acts as empty text, equal to "" and less than "x". A range that starts at or past the end
  // gives -1 even against "".
  struct Case {
    Port_Range r;
    const char* other;
    unsigned int n;
    int how;
    int sign;
  } cases[] = {
      {Port_RangeXX(0, 4), "file9", kAll, 2, -1},  // natural rules are not used here
      {Port_RangeXX(0, 4), "FILE1", kAll, 1, 0},
      {Port_RangeXX(0, 4), "FILE1", kAll, 3, 1},
      {Port_RangeXX(0, 99), "file10", kAll, 0, 0},
      {Port_RangeXX(4, 5), "10", kAll, 0, 0},
      {Port_RangeXX(4, 5), "100", kAll, 0, -1},
      {Port_RangeXX(3, 2), "", kAll, 0, 0},
      {Port_RangeXX(3, 2), "x", kAll, 0, -1},
      {Port_Range(), "x", 0, 0, 0},
      {Port_RangeXX(6, 9), "", kAll, 0, -1},
      {Port_RangeXX(100, 200), "x", kAll, 1, -1},
      {Port_RangeXX(1, 2), "ilx", 2, 0, 0},
  };
  for (const Case& c : cases) {
    const int got = s.Compare(c.r, c.other, c.n, static_cast<S::CompareType>(c.how));
    EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), c.sign)
        << c.r.GetStartIndex() << "," << c.r.GetEndIndex() << " vs " << c.other << " how " << c.how;
  }
  EXPECT_EQ(s.Compare(Port_RangeXX(0, 3), S("FILE"), S::CaseInsensitive), 0);
  EXPECT_EQ(s.Compare(Port_RangeXX(0, 3), "file"), 0);
  const S other("xxfilexx");
  EXPECT_EQ(s.Compare(Port_RangeXX(0, 3), other, Port_RangeXX(2, 5), S::CaseSensitive), 0);
  // The second range has its own rules: an empty one yields 0 although the first selects "file",
  // and one that starts at the length yields -1. An end of 99 is clipped and leaves "filexx",
  // which is longer than "file".
  EXPECT_EQ(s.Compare(Port_RangeXX(0, 3), other, Port_RangeXX(5, 4), S::CaseSensitive), 0);
  EXPECT_EQ(s.Compare(Port_RangeXX(0, 3), other, Port_RangeXX(8, 9), S::CaseSensitive), -1);
  EXPECT_LT(s.Compare(Port_RangeXX(0, 3), other, Port_RangeXX(2, 99), S::CaseSensitive), 0);
}

TEST(StringBase, FindTextBothRules) {
  const char* text = "xAbyab";
  // The arguments are text, length, start, search text, its length, and whether to ignore case.
  // The result counts from the beginning of the text, not from the start position: searching from
  // 2 still reports 4.
  EXPECT_EQ(Port::FindText(text, 6, 0, "ab", 2, false), 4u);
  EXPECT_EQ(Port::FindText(text, 6, 0, "ab", 2, true), 1u);
  EXPECT_EQ(Port::FindText(text, 6, 2, "AB", 2, true), 4u);
  EXPECT_EQ(Port::FindText(text, 6, 5, "ab", 2, false), kAll);
  // An empty search text matches at the start position itself, as long as that lies within the
  // text; start 7 in 6 characters finds nothing.
  EXPECT_EQ(Port::FindText(text, 6, 3, "", 0, false), 3u);
  EXPECT_EQ(Port::FindText(text, 6, 7, "", 0, false), kAll);
  EXPECT_EQ(Port::FindText("", 0, 0, "a", 1, false), kAll);
  EXPECT_EQ(Port::FindText(L"aBc", 3, 0, L"bC", 2, true), 1u);
}

// --- Failures and threads -----------------------------------------------------------

TEST(StringBase, FailedAllocationLeavesTheStringUnchanged) {
  // The full block makes each operation below ask for a new one. Inserting a single character, for
  // instance, would already need capacity 31.
  S s("abcdefghijklmno");  // 15 characters: full
  const char* block = s.GetBuffer();
  static const char forty[] = "0123456789012345678901234567890123456789";
  struct Op {
    const char* what;
    std::function<void(S&)> run;
  } ops[] = {
      {"append", [](S& t) { t.Append("xyz", 3); }},
      {"append self", [](S& t) { t.Append(t); }},
      {"append char", [](S& t) { t += 'x'; }},
      {"insert", [](S& t) { t.Insert(2, "xyz", 3); }},
      {"insert self", [](S& t) { t.Insert(2, t); }},
      {"replace", [](S& t) { t.Replace(Port_RangeXX(0, 0), "xyz", 3); }},
      {"replace all", [](S& t) { t.Replace("a", "xyz"); }},
      {"assign", [](S& t) { t.Assign(forty, kAll); }},
      {"set capacity", [](S& t) { t.SetCapacity(100); }},
      {"set length", [](S& t) { t.SetLength(30, '.'); }},
  };
  // Taken after the string and the table are built, so their own allocations are part of the
  // starting value.
  const long long live = TestAllocator::LiveBlocks();
  for (const Op& op : ops) {
    // Arms one failure per operation. An operation that did not allocate would not throw, and the
    // failure would remain armed for later code. As each one must leave s untouched, the next
    // starts from the same full string.
    TestAllocator::FailNextAllocation();
    EXPECT_THROW(op.run(s), std::bad_alloc) << op.what;
    EXPECT_EQ(s.GetBuffer(), block) << op.what;
    EXPECT_STREQ(s.GetBuffer(), "abcdefghijklmno") << op.what;
    EXPECT_EQ(s.GetRefCount(), 1u) << op.what;
    EXPECT_EQ(s.GetCapacity(), 15u) << op.what;
    EXPECT_EQ(TestAllocator::LiveBlocks(), live) << op.what;
  }
  // A copy that fails to unshare stays shared and unchanged.
  S copy(s);
  TestAllocator::FailNextAllocation();
  EXPECT_THROW(copy.SetChar(0, 'Q'), std::bad_alloc);
  // The count still being 2 shows that the old block is given up only after the new one has been
  // obtained.
  EXPECT_EQ(copy.GetRefCount(), 2u);
  EXPECT_STREQ(s.GetBuffer(), "abcdefghijklmno");
  // A constructor that fails leaks nothing.
  TestAllocator::FailNextAllocation();
  EXPECT_THROW(S("abc", "def"), std::bad_alloc);
  EXPECT_EQ(TestAllocator::LiveBlocks(), live + 0);
}

TEST(StringBase, CopiesLiveAndDieOnOtherThreads) {
  // Built before the threads start and destroyed after they are joined, so the references captured
  // below stay valid.
  const S original(std::string(1000, 'q').c_str());
  // Collects mismatches from the worker threads and the main thread; the verdict is checked once,
  // after the join.
  std::atomic<bool> ok{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&original, &ok, t] {
      std::vector<S> held;
      for (int i = 0; i < 2000; ++i) {
        held.push_back(original);
        // Drops the oldest copy on every third pass, so counts go up and down at the same time on
        // different threads while the vector still grows.
        if (i % 3 == 0 && held.size() > 1) held.erase(held.begin());
        S local(held.back());
        if (t % 2 == 0 && i % 50 == 0) {
          local += 'x';  // a private copy, on this thread only
          // Appending must leave local with 1001 characters in a block of its own, whatever the
          // other threads do to the shared count.
          if (local.GetLength() != 1001 || local.GetRefCount() != 1) ok = false;
        }
        if (original.GetBuffer()[999] != 'q') ok = false;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    if (original.GetLength() != 1000 || original.Compare(original, S::CaseSensitive) != 0) ok = false;
  }
  for (auto& th : threads) th.join();
  EXPECT_TRUE(ok);
  // Every copy has been destroyed by now. A lost update of the count would leave a number other
  // than 1, or would have freed the block too early.
  EXPECT_EQ(original.GetRefCount(), 1u);
}

}  // namespace

// --- A random walk against a model --------------------------------------------------

namespace model {

// The characters that `r` selects in a text of `length` characters.
bool Select(const Port_Range& r, std::size_t length, std::size_t& start, std::size_t& count) {
  // Checks the start first, which also keeps length - 1 from wrapping for an empty text. Range 4
  // to 100 in 6 characters gives start 4 and min(100, 5) - 4 + 1 = 2 characters. On false, start
  // and count are left as they were.
  if (!r.IsValid() || r.GetStartIndex() >= length) return false;
  start = r.GetStartIndex();
  count = std::min<std::size_t>(r.GetEndIndex(), length - 1) - start + 1;
  return true;
}

}  // namespace model

TEST(StringBase, RandomEditsMatchAModelAndSpareTheCopies) {
  // A fixed seed repeats the same walk on each run, so a reported step can be reached again.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of this kind of generator repeat after short periods, so they are shifted out.
    // A bound of 0 returns 0 instead of dividing by it.
    return bound ? (seed >> 8) % bound : 0u;
  };
  auto range = [&](std::size_t length) {
    const auto len = static_cast<unsigned int>(length);
    // Reaches up to 3 past the length, so that ranges which start at or behind the end turn up as
    // well.
    const unsigned int start = next(len + 4);
    // The end runs from start - 2 to start + len + 3, which includes empty ranges. For a start of
    // 0 or 1 the subtraction can wrap to a huge end, which is clipped like kAll.
    unsigned int end = next(4) == 0 ? kAll : start + next(len + 6) - 2;
    if (next(8) == 0) return Port_Range();
    return static_cast<Port_Range>(Port_RangeXX(start, end));
  };
  S s("seed");
  std::string m = "seed";
  std::vector<std::pair<S, std::string>> copies;
  for (int step = 0; step < 4000; ++step) {
    const std::string piece(next(40), static_cast<char>('a' + next(26)));
    const Port_Range r = range(m.size());
    std::size_t start = 0, count = 0;
    const unsigned int op = next(11);
    switch (op) {
      case 0:
        s.Append(piece.c_str(), kAll);
        m += piece;
        break;
      case 1: {
        // The model needs the text from before the edit, since the string has to behave as if its
        // source were fixed before it changes.
        const std::string own = m;
        s.Append(s, r);
        if (model::Select(r, own.size(), start, count)) m += own.substr(start, count);
        break;
      }
      case 2: {
        const unsigned int pos = next(static_cast<unsigned int>(m.size()) + 5);
        s.Insert(pos, piece.c_str(), kAll);
        // Clips the position in the model, because std::string::insert throws for one past the end
        // while the tested Insert moves it to the end.
        m.insert(std::min<std::size_t>(pos, m.size()), piece);
        break;
      }
      case 3: {
        const unsigned int pos = next(static_cast<unsigned int>(m.size()) + 5);
        const std::string own = m;
        s.Insert(pos, s, r);
        if (model::Select(r, own.size(), start, count)) {
          m.insert(std::min<std::size_t>(pos, m.size()), own.substr(start, count));
        }
        break;
      }
      case 4:
        s.Replace(r, piece.c_str(), kAll);
        if (model::Select(r, m.size(), start, count)) m.replace(start, count, piece);
        break;
      case 5: {
        const std::string own = m;
        s.Replace(r, s);
        // Puts the whole old text in place of the range, which can nearly double the length; the
        // default case below limits that growth.
        if (model::Select(r, own.size(), start, count)) m.replace(start, count, own);
        break;
      }
      case 6:
        s.Remove(r);
        if (model::Select(r, m.size(), start, count)) m.erase(start, count);
        break;
      case 7: {
        const unsigned int n = next(static_cast<unsigned int>(m.size()) + 20);
        s.SetLength(n, '.');
        m.resize(n, '.');
        break;
      }
      case 8: {
        const std::string own = m;
        // Follows Assign's two rules: an invalid range clears the text, and a valid one that
        // starts at or past the end falls through both branches and changes nothing.
        if (!r.IsValid()) {
          m.clear();
        } else if (model::Select(r, own.size(), start, count)) {
          m = own.substr(start, count);
        }
        s.Assign(s, r);
        break;
      }
      case 9:
        // Stores a copy that shares its block with s, together with the text it must still have at
        // the end. The next edit of s then has to unshare first. At most 8 copies are kept.
        copies.emplace_back(s, m);
        if (copies.size() > 8) copies.erase(copies.begin());
        break;
      default:
        if (m.size() > 3000) {
          s.Truncate(100);
          m.resize(100);
        }
        break;
    }
    // Compared by stored length after each step, so the first wrong edit is reported with its step
    // and operation number.
    ASSERT_EQ(std::string(s.GetBuffer(), s.GetLength()), m) << "step " << step << " op " << op;
    ASSERT_EQ(s.GetBuffer()[s.GetLength()], '\0') << "step " << step;
    ASSERT_LE(s.GetLength(), s.GetCapacity()) << "step " << step;
  }
  // Checks that no later edit of s wrote through a block that a copy was still using.
  for (const auto& [copy, text] : copies) {
    EXPECT_EQ(std::string(copy.GetBuffer(), copy.GetLength()), text);
  }
}
