/*
 * Checks how StringExp, a StringBase variant, sizes its buffers. Growing to n characters gives a
 * capacity of (n / 16 + 1) * 32 - 1 when the block carries a flag, and (n / 16 + 1) * 16 - 1 when
 * it doesn't. The flag lives in the block, not in the string's type, so sharing or copying a block
 * decides how the receiver grows later. The tests therefore read capacity after growth to detect
 * the flag, and reference counts or buffer addresses to detect sharing.
 */
#include "vexmar/foundation/StringExp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using E = Port::StringExp<char>;
using S = Port::StringBase<char>;
using WE = Port::StringExp<wchar_t>;

TEST(StringExp, DefaultGrowsItsFirstBlockInThirtyTwos) {
  E e;
  EXPECT_EQ(e.GetLength(), 0u);
  EXPECT_EQ(e.GetRefCount(), 10000u);
  EXPECT_EQ(e.GetCapacity(), 3u);
  e += 'x';
  EXPECT_EQ(e.GetCapacity(), 31u);
  S s;
  s += 'x';
  EXPECT_EQ(s.GetCapacity(), 15u);
  WE w;
  w += L'x';
  EXPECT_EQ(w.GetCapacity(), 31u);
  // The flag is bit 0 of the capacity word in front of the length.
  const auto* header = reinterpret_cast<const unsigned int*>(e.GetBuffer()) - 3;
  // Capacity 31 shifted past the flag bit, with the flag set, makes the word 63.
  EXPECT_EQ(header[1], (31u << 1) | 1u);
}

TEST(StringExp, CopiesOfADefaultOneHoldTheUnflaggedEmptyText) {
  E e;
  S copied(e);
  S assigned;
  assigned = e;
  S keptBuffer;
  keptBuffer.Assign(e, true);
  E source;
  S moved(std::move(source));
  const std::pair<const char*, S*> copies[] = {{"copied", &copied},
                                               {"assigned", &assigned},
                                               {"kept buffer", &keptBuffer},
                                               {"moved", &moved}};
  for (const auto& [name, s] : copies) {
    EXPECT_EQ(s->GetRefCount(), 10000u) << name;
    *s += 'x';
    EXPECT_EQ(s->GetCapacity(), 15u) << name;
  }
  // The default StringExp itself, and StringExp copies of it, still flag
  // their first block.
  E expCopy(e);
  // Starting from real text makes the assignment replace an allocated block with the empty one.
  E expAssigned("abc");
  expAssigned = e;
  for (E* x : {&e, &expCopy, &expAssigned}) {
    EXPECT_EQ(x->GetRefCount(), 10000u);
    *x += 'x';
    EXPECT_EQ(x->GetCapacity(), 31u);
  }
}

TEST(StringExp, ConstructorsSizeExactlyThenGrowByThirtyTwo) {
  E twenty("01234567890123456789");
  EXPECT_EQ(twenty.GetCapacity(), 31u);
  unsigned int at32 = 0;
  for (unsigned int len = 21; len <= 40; ++len) {
    twenty += 'x';
    // 31 characters still fill the constructor's block exactly; only the 32nd forces growth, to
    // (32 / 16 + 1) * 32 - 1 = 95.
    if (len == 31) {
      EXPECT_EQ(twenty.GetCapacity(), 31u);
    }
    if (len == 32) at32 = twenty.GetCapacity();
  }
  EXPECT_EQ(at32, 95u);

  E copies('c', 40, 0xFFFFFFFFu);
  EXPECT_EQ(copies.GetCapacity(), 47u);
  copies.SetCapacity(48);  // a request of 48 grows to (48 / 16 + 1) * 32 - 1
  EXPECT_EQ(copies.GetCapacity(), 127u);

  E counted("abcdef", 3u);
  EXPECT_STREQ(counted.GetBuffer(), "abc");
  counted.SetCapacity(20);
  EXPECT_EQ(counted.GetCapacity(), 63u);

  E parts("ab", nullptr, "cd");
  EXPECT_STREQ(parts.GetBuffer(), "abcd");
  parts.SetCapacity(16);
  EXPECT_EQ(parts.GetCapacity(), 63u);

  // A null pointer still yields a 15-character block, unlike the default constructor's capacity of
  // 3.
  E null(static_cast<const char*>(nullptr));
  EXPECT_EQ(null.GetCapacity(), 15u);
  null.SetCapacity(16);
  EXPECT_EQ(null.GetCapacity(), 63u);
}

TEST(StringExp, RangeConstructorMakesAFlaggedBlock) {
  const E src("abcdef");
  // The range's end, 10, lies past the six characters, so the copy stops at the text's end.
  const E part(src, Port_RangeXX(2, 10));
  EXPECT_STREQ(part.GetBuffer(), "cdef");
  EXPECT_EQ(part.GetRefCount(), 1u);
  const E none(src, Port_Range());
  EXPECT_EQ(none.GetLength(), 0u);
  // A count of 1 rather than 10000 shows that even an empty range gets its own block.
  EXPECT_EQ(none.GetRefCount(), 1u);
  E grow(none);
  grow.SetCapacity(16);
  EXPECT_EQ(grow.GetCapacity(), 63u);
}

TEST(StringExp, TheFlagTravelsWithTheBlock) {
  E e("text");
  S s(e);  // shares the flagged block
  EXPECT_EQ(s.GetRefCount(), 2u);
  s += '+';
  EXPECT_EQ(s.GetCapacity(), 31u);  // the private copy keeps the flag
  for (int i = 0; i < 27; ++i) s += '+';
  EXPECT_EQ(s.GetCapacity(), 95u);  // 32 characters: (32 / 16 + 1) * 32 - 1

  S plain("text");
  E fromPlain(plain);  // shares; the plain block keeps its 16 steps
  EXPECT_EQ(fromPlain.GetBuffer(), plain.GetBuffer());
  // 4 + 28 = 32 characters, so the unflagged block grows to (32 / 16 + 1) * 16 - 1 = 47.
  for (int i = 0; i < 28; ++i) fromPlain += '+';
  EXPECT_EQ(fromPlain.GetCapacity(), 47u);

  E assigned;
  assigned = e;
  EXPECT_EQ(assigned.GetBuffer(), e.GetBuffer());
  assigned = 'z';
  EXPECT_STREQ(assigned.GetBuffer(), "z");
  EXPECT_STREQ(e.GetBuffer(), "text");
  E copy(e);
  // Both s and assigned have left e's block by now, so only e and copy hold it.
  EXPECT_EQ(copy.GetRefCount(), 2u);
}

}  // namespace
