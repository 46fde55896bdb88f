// Conversion of ranges of Port::StringBase to numbers, with the failure rule:
// false, and the output untouched, only when no digits were read.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

#include "StringOpsTestUtil.h"
#include "vexmar/foundation/StringBase.h"

namespace {

using namespace stringops_test;
// Used as a range end it lies beyond the end of every text here, so (0, kAll) selects the whole
// text without a length being computed for each row.
constexpr unsigned int kAll = 0xFFFFFFFFu;

// The fixture holds nothing; it exists so that each TYPED_TEST below runs twice, with TypeParam as
// char and as wchar_t. The tables stay narrow and Make turns their texts into the type under test.
template <class T>
class StringOpsConvert : public ::testing::Test {};
using CharTypes = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringOpsConvert, CharTypes);

// One conversion: text, range, base, and the expected result and value.
template <class V>
struct Row {
  const char* text;
  // Both ends are inclusive: in "x=42;" the range 2 to 3 selects "42", and 2 to 2 only "4". An end
  // beyond the text is cut to it.
  unsigned int start, end;
  unsigned short base;
  bool ok;
  // Compared only when ok is true. For a failing row the tests expect the output's starting value
  // instead, so the 0 written there is a filler.
  V value;
};

// No row expects 77, so a failed conversion that still stored something, even 0, shows up as a
// changed output.
constexpr int kUntouchedInt = 77;

TYPED_TEST(StringOpsConvert, ToINT32) {
  using Str = Port::StringBase<TypeParam>;
  // Digits are read up to the first character that does not fit the base, so "12abc" gives 12 and
  // "abc" gives nothing in base 10. With base 16 a "0x" prefix is accepted and skipped. The octal
  // row is 7*64 + 7*8 + 7 = 511.
  const Row<int> rows[] = {
      {"12abc", 0, kAll, 10, true, 12},
      {"abc", 0, kAll, 10, false, 0},
      {"0", 0, kAll, 10, true, 0},
      {"-0", 0, kAll, 10, true, 0},
      {"ff", 0, kAll, 16, true, 255},
      {"0x1F", 0, kAll, 16, true, 31},
      {"777", 0, kAll, 8, true, 511},
      {"  \t-42", 0, kAll, 10, true, -42},
      {"+7", 0, kAll, 10, true, 7},
      {"+", 0, kAll, 10, false, 0},
      {"", 0, kAll, 10, false, 0},
      {"x=42;", 2, 3, 10, true, 42},
      {"x=42;", 2, 2, 10, true, 4},
      {"x=42;", 3, 2, 10, false, 0},    // selects nothing
      {"x=42;", 9, 12, 10, false, 0},   // starts beyond the text
      {"2147483647", 0, kAll, 10, true, INT_MAX},
      {"99999999999", 0, kAll, 10, true, INT_MAX},  // saturates at 32 bits
      {"-99999999999", 0, kAll, 10, true, INT_MIN},
      {"12", 0, kAll, 1, false, 0},     // no such base
      {"12", 0, kAll, 37, false, 0},
      {"0x10", 0, kAll, 0, true, 16},   // base from the prefix
      {"010", 0, kAll, 0, true, 8},
  };
  for (const Row<int>& row : rows) {
    const Str s = Make<TypeParam>(row.text);
    const Port_RangeXX r(row.start, row.end);
    int value = kUntouchedInt;
    EXPECT_EQ(s.ConvertToINT32(r, &value, row.base), row.ok) << row.text << " base " << row.base;
    EXPECT_EQ(value, row.ok ? row.value : kUntouchedInt) << row.text << " base " << row.base;
    // The forms without a base argument must behave as base 10, so they are run only for those
    // rows. On a failing row all three outputs must still hold 77.
    if (row.base == 10) {
      int plain = kUntouchedInt, other = kUntouchedInt;
      EXPECT_EQ(s.GetINT32(r, &plain), row.ok) << row.text;
      EXPECT_EQ(s.ConvertToINT32(r, &other), row.ok) << row.text;
      EXPECT_EQ(plain, value) << row.text;
      EXPECT_EQ(other, value) << row.text;
    }
  }
}

TYPED_TEST(StringOpsConvert, SaturationSaysERANGE) {
  int value = 0;
  // Library calls set errno on failure but do not reset it on success, so it is cleared first;
  // otherwise an ERANGE left by an earlier test could satisfy the check below.
  errno = 0;
  // The text is 2 to the power 32, whose low 32 bits are all zero. Plain truncation would
  // therefore give 0, while saturation gives INT_MAX. The result is still true, because digits
  // were read.
  EXPECT_TRUE(Make<TypeParam>("4294967296").ConvertToINT32(Port_RangeXX(0, kAll), &value, 10));
  EXPECT_EQ(value, INT_MAX);
  EXPECT_EQ(errno, ERANGE);
  unsigned long long big = 0;
  EXPECT_TRUE(Make<TypeParam>("99999999999999999999999").GetUINT64(Port_RangeXX(0, kAll), &big));
  EXPECT_EQ(big, ULLONG_MAX);
}

TYPED_TEST(StringOpsConvert, ToUINT32INT64UINT64) {
  using Str = Port::StringBase<TypeParam>;
  const Port_RangeXX all(0, kAll);
  // One above the largest value saturates, while "-1" wraps round to the largest value, as strtoul
  // negates in the unsigned type. In base 36 'z' is worth 35, so "zz" is 35 * 36 + 35 = 1295.
  const Row<unsigned int> u32[] = {
      {"4294967295", 0, kAll, 10, true, 0xFFFFFFFFu},
      {"4294967296", 0, kAll, 10, true, 0xFFFFFFFFu},
      {"-1", 0, kAll, 10, true, 0xFFFFFFFFu},
      {"zz", 0, kAll, 36, true, 35u * 36 + 35},
      {"zz", 0, kAll, 10, false, 0},
  };
  for (const auto& row : u32) {
    // 5 plays the part of the untouched value in all three loops of this test; no row expects it
    // as a result.
    unsigned int value = 5;
    EXPECT_EQ(Make<TypeParam>(row.text).ConvertToUINT32(all, &value, row.base), row.ok) << row.text;
    EXPECT_EQ(value, row.ok ? row.value : 5u) << row.text;
  }
  // The same digits fit with a minus sign and overflow without one, since the magnitude 2 to the
  // power 63 exists only on the negative side.
  const Row<long long> i64[] = {
      {"-9223372036854775808", 0, kAll, 10, true, LLONG_MIN},
      {"9223372036854775808", 0, kAll, 10, true, LLONG_MAX},
      {"-12x", 0, kAll, 10, true, -12},
      {"1010", 0, kAll, 2, true, 10},
      {"-", 0, kAll, 10, false, 0},
  };
  for (const auto& row : i64) {
    long long value = 5;
    EXPECT_EQ(Make<TypeParam>(row.text).ConvertToINT64(all, &value, row.base), row.ok) << row.text;
    EXPECT_EQ(value, row.ok ? row.value : 5) << row.text;
  }
  const Row<unsigned long long> u64[] = {
      {"18446744073709551615", 0, kAll, 10, true, ULLONG_MAX},
      {"18446744073709551616", 0, kAll, 10, true, ULLONG_MAX},
      {"FFFFFFFFFF", 0, kAll, 16, true, 0xFFFFFFFFFFull},
      {"g", 0, kAll, 16, false, 0},
  };
  for (const auto& row : u64) {
    unsigned long long value = 5;
    EXPECT_EQ(Make<TypeParam>(row.text).ConvertToUINT64(all, &value, row.base), row.ok) << row.text;
    EXPECT_EQ(value, row.ok ? row.value : 5u) << row.text;
  }
  // The base-10 shorthands.
  const Str s = Make<TypeParam>("123456789012");
  unsigned int u = 0;
  long long l = 0;
  unsigned long long ul = 0;
  // Characters 0 to 3 of the twelve digits are "1234"; characters 10 and 11, read further down,
  // are the closing "12".
  EXPECT_TRUE(s.GetUINT32(Port_RangeXX(0, 3), &u));
  EXPECT_EQ(u, 1234u);
  EXPECT_TRUE(s.GetINT64(all, &l));
  EXPECT_EQ(l, 123456789012ll);
  EXPECT_TRUE(s.GetUINT64(Port_RangeXX(10, 11), &ul));
  EXPECT_EQ(ul, 12u);
}

TYPED_TEST(StringOpsConvert, ToDouble) {
  // The base column has no effect here, as neither double conversion takes a base. Cutting "1.5e3"
  // to characters 0 to 2 drops the exponent, so the result is 1.5 and not 1500.
  const Row<double> rows[] = {
      {"1.5e3", 0, kAll, 10, true, 1500.0},
      {" -0.25xyz", 0, kAll, 10, true, -0.25},
      {"0.0", 0, kAll, 10, true, 0.0},
      {"e3", 0, kAll, 10, false, 0},
      {"1.5e3", 0, 2, 10, true, 1.5},
      {"1.5e3", 4, 3, 10, false, 0},  // an empty range
      {"", 0, kAll, 10, false, 0},
  };
  for (const auto& row : rows) {
    const auto s = Make<TypeParam>(row.text);
    const Port_RangeXX r(row.start, row.end);
    double value = 9.0, other = 9.0;
    EXPECT_EQ(s.GetD(r, &value), row.ok) << row.text;
    EXPECT_EQ(s.ConvertToDouble(r, &other), row.ok) << row.text;
    // Exact comparison works because 1500, -0.25, 0 and 1.5 all have exact binary representations.
    // The starting value 9.0 is expected back from failing rows.
    EXPECT_EQ(value, row.ok ? row.value : 9.0) << row.text;
    EXPECT_EQ(other, value) << row.text;
  }
}

TYPED_TEST(StringOpsConvert, NullOutputIsAFailure) {
  // The text would convert without trouble, so a false result can only come from the null output
  // pointer.
  const auto s = Make<TypeParam>("12");
  const Port_RangeXX all(0, kAll);
  EXPECT_FALSE(s.ConvertToINT32(all, nullptr, 10));
  EXPECT_FALSE(s.GetUINT64(all, nullptr));
  EXPECT_FALSE(s.GetD(all, nullptr));
}

TEST(StringOpsConvertWide, TheRangeAppliesToTheNarrowedText) {
  // Characters past a wide NUL are not part of the narrowed text.
  const wchar_t text[] = L"12\0" L"34";
  const Port::StringBase<wchar_t> s(text, 5u);
  int value = 0;
  EXPECT_TRUE(s.GetINT32(Port_RangeXX(0, kAll), &value));
  EXPECT_EQ(value, 12);
  // The wide text does hold "34" at 3 and 4, but the narrowed text ends at the NUL after two
  // characters. The range therefore starts beyond it and selects nothing.
  EXPECT_FALSE(s.GetINT32(Port_RangeXX(3, 4), &value));
}

}  // namespace
