// The Base64 coder of Port_Compress: RFC 2045 groups and padding, the room
// both directions need, texts ending before their buffer, bytes outside the
// alphabet, replaced alphabets, and agreement with coreutils' base64.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coding/CodingTestSupport.h"
#include "vexmar/coding/Compress.h"

namespace {

using namespace coding_test;

std::string Encode(const Port_Compress& c, const std::string& in) {
  Bytes out(4 * ((in.size() + 2) / 3) + 1, 0xee);
  const std::size_t n =
      c.MimeEncode(out.data(), out.size(), reinterpret_cast<const unsigned char*>(in.data()), in.size());
  EXPECT_EQ(out[n], 0) << "text of \"" << in << "\" not terminated";
  return Str(out.data(), n);
}

TEST(Mime, GroupsAndPaddingFollowRfc2045) {
  struct Case {
    const char* plain;
    const char* text;
  };
  const Case cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"abcd", "YWJjZA=="},
                        {"Man is", "TWFuIGlz"}, {"\xff\xfe\xfd", "//79"}, {"\xfb\xef", "++8="}};
  Port_Compress c;
  for (const Case& k : cases) {
    EXPECT_EQ(Encode(c, k.plain), k.text) << k.plain;
    unsigned char out[16];
    std::memset(out, 0xee, sizeof out);
    const std::size_t n = c.MimeDecode(out, sizeof out, reinterpret_cast<const unsigned char*>(k.text),
                                       std::strlen(k.text));
    EXPECT_EQ(Str(out, n), k.plain) << k.text;
  }
}

TEST(Mime, EncodingNeedsRoomForTheTextAndItsTerminator) {
  Messages m;
  Port_Compress c;
  const unsigned char one[1] = {'a'};
  unsigned char out[8];
  EXPECT_EQ(c.MimeEncode(out, 4, one, 1), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::MimeEncode() obufsz is too small (4), it should be at least 5.\n")) << m.All();
  EXPECT_EQ(out[0], 0) << "a refused encoding leaves the empty text";
  EXPECT_EQ(c.MimeEncode(out, 5, one, 1), 4U);
  EXPECT_EQ(Str(out, 5), std::string("YQ==\0", 5));

  // Null buffers and empty input: 0, the empty text where there is a buffer.
  out[0] = 'x';
  EXPECT_EQ(c.MimeEncode(out, sizeof out, one, 0), 0U);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(c.MimeEncode(out, sizeof out, nullptr, 1), 0U);
  EXPECT_EQ(c.MimeEncode(nullptr, 8, one, 1), 0U);
  EXPECT_EQ(m.Count(), 1U);
}

TEST(Mime, DecodingStopsAtTheEndOfTheTextOrOfTheInput) {
  Port_Compress c;
  struct Case {
    std::string input;   // bytes of ibuf
    std::size_t ibufsz;  // what the caller says
    std::string plain;
  };
  const Case cases[] = {
      {"YWJjZGVm", 4, "abc"},                        // ibufsz ends the text, no zero byte needed
      {std::string("YWJj\0ZGVm", 9), 9, "abc"},      // a zero byte ends it first
      {"YWI=", 4, "ab"},
      {"YQ==", 4, "a"},
      {"YWJ", 3, "ab@"},                             // a missing character counts as 0
      {"", 0, ""},
  };
  for (const Case& k : cases) {
    unsigned char out[32];
    std::memset(out, 0xee, sizeof out);
    const std::size_t n =
        c.MimeDecode(out, sizeof out, reinterpret_cast<const unsigned char*>(k.input.data()), k.ibufsz);
    EXPECT_EQ(Str(out, n), k.plain) << "input \"" << k.input << "\" ibufsz " << k.ibufsz;
  }
}

TEST(Mime, BytesAbove127DecodeAsZeroAndWritesStayWithinTheOutput) {
  Port_Compress c;
  // "\xd9" in place of 'Y': counts as the character of value 0 ('A').
  const unsigned char high[4] = {0xd9, 'W', 'J', 'j'};
  const unsigned char plain[4] = {'A', 'W', 'J', 'j'};
  unsigned char a[8], b[8];
  EXPECT_EQ(c.MimeDecode(a, sizeof a, high, 4), 3U);
  EXPECT_EQ(c.MimeDecode(b, sizeof b, plain, 4), 3U);
  EXPECT_EQ(Str(a, 3), Str(b, 3));

  // Each group is followed by a zero byte, but never beyond obufsz.
  for (std::size_t room = 2; room <= 8; ++room) {
    unsigned char out[16];
    std::memset(out, 0xee, sizeof out);
    const unsigned char text[] = "YQ";
    const std::size_t n = c.MimeDecode(out, room, text, 2);
    EXPECT_LE(n, room);
    for (std::size_t i = room; i < sizeof out; ++i) ASSERT_EQ(out[i], 0xee) << "room " << room << " byte " << i;
    EXPECT_EQ(out[0], 'a') << "room " << room;
  }
  Messages m;
  unsigned char out[4];
  const unsigned char text[] = "YWJjZA==";
  EXPECT_EQ(c.MimeDecode(out, 4, text, 8), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::MimeDecode() obufsz is too small (4), it should be at least 8.\n")) << m.All();
}

TEST(Mime, ReplacedAlphabetsAreUsedUntilTheDefaultsAreRestored) {
  // The URL-safe alphabet of RFC 4648: '-' and '_' for '+' and '/'.
  unsigned char enc[128] = {}, dec[128] = {};
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (int i = 0; i < 64; ++i) {
    enc[i] = static_cast<unsigned char>(alphabet[i]);
    dec[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
  }
  Port_Compress c;
  c.MimeReset(enc, dec);
  EXPECT_EQ(Encode(c, "\xfb\xef\xff"), "--__");
  Port_Compress copy(c);
  EXPECT_EQ(Encode(copy, "\xfb\xef\xff"), "--__") << "a copy keeps the alphabet";
  c.MimeReset();
  EXPECT_EQ(Encode(c, "\xfb\xef\xff"), "++//");
}

TEST(Mime, EncodingAgreesWithCoreutilsAndDecodesBack) {
  if (!HaveCommand("base64")) GTEST_SKIP() << "no base64 command";
  Port_Compress c;
  for (std::size_t n : {1u, 2u, 3u, 57u, 1000u, 49152u}) {
    const Bytes data = RandomBytes(n, static_cast<unsigned>(n));
    Bytes text(4 * ((n + 2) / 3) + 1);
    const std::size_t chars = c.MimeEncode(text.data(), text.size(), data.data(), data.size());
    ASSERT_EQ(chars, 4 * ((n + 2) / 3));

    char name[] = "/tmp/port_mime_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(fd);
    const CommandResult ref = RunCommand(std::string("base64 -w0 ") + name);
    ::unlink(name);
    ASSERT_TRUE(ref.ok);
    EXPECT_EQ(Str(text.data(), chars), ref.out) << n << " bytes";

    Bytes back(chars);
    const std::size_t got = c.MimeDecode(back.data(), back.size(), text.data(), chars);
    ASSERT_EQ(got, n);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin())) << n << " bytes";
  }
}

}  // namespace
