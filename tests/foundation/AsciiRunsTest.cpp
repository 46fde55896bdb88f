#include "foundation/AsciiRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The step-wise helpers against the character-at-a-time rule, for every
// length up to past two steps of 16 and a non-ASCII character at every place
// (the places a whole-step test must find and the tails it must not skip).

namespace {

constexpr std::size_t kLongest = 40;

std::string AsciiText(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i % 0x7F + 1));
  return s;
}

TEST(AsciiRuns, RunLengthStopsAtTheFirstByteAbove0x7F) {
  for (std::size_t n = 0; n <= kLongest; ++n) {
    const std::string all = AsciiText(n);
    EXPECT_EQ(Port::detail::AsciiRunLength(all.data(), all.data() + n), n) << "length " << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (const char high : {'\x80', '\xFF', '\xC3'}) {
        std::string s = all;
        s[at] = high;
        EXPECT_EQ(Port::detail::AsciiRunLength(s.data(), s.data() + n), at)
            << "length " << n << ", byte " << static_cast<int>(static_cast<unsigned char>(high)) << " at " << at;
      }
    }
  }
}

TEST(AsciiRuns, RunLengthLooksNoFurtherThanItsEnd) {
  const std::string s = std::string(20, 'a') + "\x80";
  EXPECT_EQ(Port::detail::AsciiRunLength(s.data(), s.data() + 20), 20U);
  EXPECT_EQ(Port::detail::AsciiRunLength(s.data() + 3, s.data() + 11), 8U);
}

TEST(AsciiRuns, WidenAndNarrowGiveEveryCharacterBackAndTouchNothingElse) {
  for (std::size_t n = 0; n <= kLongest; ++n) {
    const std::string text = AsciiText(n);
    std::vector<wchar_t> wide(n + 2, L'#');
    Port::detail::WidenAscii(wide.data() + 1, text.data(), n);
    EXPECT_EQ(wide[0], L'#') << "length " << n;
    EXPECT_EQ(wide[n + 1], L'#') << "length " << n;
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(wide[i + 1], static_cast<wchar_t>(text[i])) << "length " << n << ", at " << i;
    std::string narrow(n + 2, '#');
    Port::detail::NarrowAscii(narrow.data() + 1, wide.data() + 1, n);
    EXPECT_EQ(narrow, "#" + text + "#") << "length " << n;
  }
}

TEST(AsciiRuns, AllAsciiFindsAnyWideCharacterOutsideIt) {
  for (std::size_t n = 0; n <= kLongest; ++n) {
    const std::string text = AsciiText(n);
    std::vector<wchar_t> wide(n + 1, L'\0');
    Port::detail::WidenAscii(wide.data(), text.data(), n);
    wide[n] = L'\x100';  // past the end: never looked at
    EXPECT_TRUE(Port::detail::AllAscii(wide.data(), n)) << "length " << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (const wchar_t outside : {L'\x80', L'\xFF', L'\x3042', static_cast<wchar_t>(-1)}) {
        std::vector<wchar_t> w = wide;
        w[at] = outside;
        EXPECT_FALSE(Port::detail::AllAscii(w.data(), n))
            << "length " << n << ", character " << static_cast<long>(outside) << " at " << at;
      }
      std::vector<wchar_t> w = wide;
      w[at] = L'\x7F';
      EXPECT_TRUE(Port::detail::AllAscii(w.data(), n)) << "length " << n << ", 0x7F at " << at;
    }
  }
}

}  // namespace
