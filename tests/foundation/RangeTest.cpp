/*
 * Pins the arithmetic of index ranges whose end is inclusive: the length is end - start + 1, and a
 * range whose end lies before its start is invalid. An empty range at 5 is thus stored as 5 to 4,
 * and the cleared one as 1 to 0.
 */
#include "vexmar/foundation/Range.h"

#include <gtest/gtest.h>

TEST(Range, DefaultIsClearedAndInvalid) {
  Port_Range r;
  EXPECT_TRUE(r.IsClear());
  EXPECT_FALSE(r.IsValid());
  EXPECT_FALSE(r);
  EXPECT_EQ(r.GetLength(), 0u);
  EXPECT_EQ(r.GetStartIndex(), 1u);
  EXPECT_EQ(r.GetEndIndex(), 0u);
}

TEST(Range, StartAndLengthRules) {
  struct Case { unsigned start, length, wantStart, wantEnd; bool valid; };
  const Case cases[] = {
      {0, 0, 1, 0, false},  // both zero: the cleared range
      {5, 0, 5, 4, false},  // empty range at 5
      {2, 3, 2, 4, true},
      {0, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    Port_Range r;
    r.SetStartAndLength(c.start, c.length);
    EXPECT_EQ(r.GetStartIndex(), c.wantStart) << c.start << "," << c.length;
    EXPECT_EQ(r.GetEndIndex(), c.wantEnd) << c.start << "," << c.length;
    EXPECT_EQ(r.IsValid(), c.valid) << c.start << "," << c.length;
    Port_RangeXL xl(c.start, c.length);
    EXPECT_EQ(xl.GetStartIndex(), c.wantStart);
    EXPECT_EQ(xl.GetEndIndex(), c.wantEnd);
  }
}

TEST(Range, SettersAndConversions) {
  Port_RangeXX xx(3, 7);
  Port_Range r = xx;
  EXPECT_TRUE(r);
  EXPECT_EQ(r.GetLength(), 5u);
  r.SetLength(2);
  EXPECT_EQ(r.GetEndIndex(), 4u);
  r.SetStartIndex(9);
  // The end is still 4, so the range now runs from 9 to 4.
  EXPECT_FALSE(r.IsValid());
  r.SetEndIndex(9);
  EXPECT_EQ(r.GetLength(), 1u);
  // Valid although its 2^32 elements exceed a 32-bit length, which is why the length is not
  // checked.
  r.SetStartAndEnd(0, 0xFFFFFFFFu);
  EXPECT_TRUE(r.IsValid());
  r.Clear();
  EXPECT_TRUE(r.IsClear());
}
