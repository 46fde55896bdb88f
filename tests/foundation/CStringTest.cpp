#include "vexmar/foundation/CString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(CStringDup, CopiesAreNewAndNullStaysNull) {
  const char text[] = "Portability";
  char* copy = Port::strdup(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  delete[] copy;
  char* empty = Port::strdup("");
  EXPECT_STREQ(empty, "");
  delete[] empty;
  EXPECT_EQ(Port::strdup(nullptr), nullptr);

  const wchar_t wide[] = L"wide \u00e9 text";
  wchar_t* wcopy = Port::wcsdup(wide);
  ASSERT_NE(wcopy, nullptr);
  EXPECT_NE(wcopy, wide);
  EXPECT_STREQ(wcopy, wide);
  delete[] wcopy;
  EXPECT_EQ(Port::wcsdup(nullptr), nullptr);
}

TEST(CStringCompare, StricmpIgnoresCaseAndOrders) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"abc", "ABC", 0},     {"Hello World", "hello world", 0}, {"", "", 0},
      {"abc", "abd", -1},    {"ABD", "abc", 1},                 {"ab", "abc", -1},
      {"abc", "AB", 1},      {"a[", "A[", 0},                   {"Z", "a", 1},
      {nullptr, nullptr, 0}, {nullptr, "", -1},                 {"", nullptr, 1},
  };
  for (const Case& c : cases) {
    const int r = Port::stricmp(c.a, c.b);
    const int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << "stricmp(" << (c.a ? c.a : "null") << ", " << (c.b ? c.b : "null")
                            << ")";
  }
}

TEST(CStringNumbers, SignedAndUnsignedConversionsWithEndAndBase) {
  struct Case {
    const char* text;
    int base;
    long long i64;
    unsigned long long u64;
    unsigned int u32;
    std::size_t consumed;
    bool u32Range;  // strtoui32 reports ERANGE
  };
  const Case cases[] = {
      {"42", 10, 42, 42, 42, 2, false},
      {"  -17xyz", 10, -17, 0ull - 17, 0u - 17, 5, false},
      {"0x1F", 16, 31, 31, 31, 4, false},
      {"0x1F", 0, 31, 31, 31, 4, false},
      {"017", 0, 15, 15, 15, 3, false},
      {"zz", 36, 1295, 1295, 1295, 2, false},
      {"4294967295", 10, 4294967295ll, 4294967295ull, 4294967295u, 10, false},
      {"4294967296", 10, 4294967296ll, 4294967296ull, UINT_MAX, 10, true},
      {"-1", 10, -1, ULLONG_MAX, UINT_MAX, 2, false},
      {"-4294967296", 10, -4294967296ll, 0ull - 4294967296ull, UINT_MAX, 11, true},
      {"abc", 10, 0, 0, 0, 0, false},
      {"", 10, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    errno = 0;
    EXPECT_EQ(Port::strtoi64(c.text, &end, c.base), c.i64) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    EXPECT_EQ(Port::strtoui64(c.text, &end, c.base), c.u64) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    errno = 0;
    EXPECT_EQ(Port::strtoui32(c.text, &end, c.base), c.u32) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    EXPECT_EQ(errno == ERANGE, c.u32Range) << c.text;
  }
}

TEST(CStringNumbers, OverflowSetsRangeAndNullGivesZero) {
  char end_marker = 0;
  errno = 0;
  EXPECT_EQ(Port::strtoi64("99999999999999999999", nullptr, 10), LLONG_MAX);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(Port::strtoi64("-99999999999999999999", nullptr, 10), LLONG_MIN);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(Port::strtoui64("99999999999999999999", nullptr, 10), ULLONG_MAX);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(Port::strtoui32("99999999999999999999", nullptr, 10), UINT_MAX);
  EXPECT_EQ(errno, ERANGE);
  char* end = &end_marker;
  EXPECT_EQ(Port::strtoui32(nullptr, &end, 10), 0u);
  EXPECT_EQ(end, nullptr);
  end = &end_marker;
  EXPECT_EQ(Port::strtoi64(nullptr, &end, 10), 0);
  EXPECT_EQ(end, nullptr);
  // A successful conversion leaves errno alone.
  errno = EINVAL;
  EXPECT_EQ(Port::strtoui32("7", nullptr, 10), 7u);
  EXPECT_EQ(errno, EINVAL);
}

TEST(CStringNumbers, UitoaWritesDecimal) {
  const struct {
    unsigned int value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {1234567890u, "1234567890"}, {UINT_MAX, "4294967295"}};
  for (const auto& c : cases) {
    char out[12];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(Port::uitoa(out, c.value), out);
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

TEST(CStringChecksum, KnownCrc32Values) {
  const struct {
    std::string bytes;
    unsigned int crc;
  } cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string("\0\0\0\0", 4), 0x2144DF1Cu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Port::strcrc32(c.bytes.data(), c.bytes.size()), c.crc) << '"' << c.bytes << '"';
  }
  // Exactly n bytes: a prefix differs from the whole, and null counts as none.
  EXPECT_EQ(Port::strcrc32("123456789xyz", 9), 0xCBF43926u);
  EXPECT_EQ(Port::strcrc32(nullptr, 5), 0u);
  const wchar_t wide[] = L"ab";
  EXPECT_NE(Port::strcrc32(reinterpret_cast<const char*>(wide), 2 * sizeof(wchar_t)),
            Port::strcrc32(reinterpret_cast<const char*>(wide), 2));
}

}  // namespace
