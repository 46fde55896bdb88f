// Text operations: the counting rules of readline, strings, tokens, keys,
// look-ahead, and the text written by the output operations.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StreamFiles.h"
#include "streams/StreamImp.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/streams/Stream.h"

namespace {

using Port::Stream;
using Result = std::pair<int, std::string>;  // count, text

// Escapes carriage return, line feed and NUL, so that a failure message shows the input's
// invisible bytes on one line; all other bytes pass unchanged.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

class StreamText : public StreamFiles {
 protected:
  // Each call makes "text.txt" from `bytes` and opens a new stream on it, so two readers of the
  // same input advance independently.
  Stream Reader(const std::string& bytes) {
    const std::string p = Make("text.txt", bytes);
    return Stream(p.c_str(), Stream::Read);
  }
  // What the stream wrote, after `body` ran on a stream writing a fresh file.
  template <class Body>
  std::string Written(Body body, Stream::Access access = Stream::Write) {
    const std::string p = Path("out.txt");
    {
      // The inner scope ends the stream's life before Contents() reads the file back; without it
      // the comparison could run while the stream still holds the file open.
      Stream s(p.c_str(), access);
      body(s);
    }
    return Contents(p);
  }
};

// This form counts the line feed but does not store it: "ab\n" gives 3 with text "ab". A carriage
// return directly before the line feed is neither stored nor counted, so "ab\r\n" also gives 3,
// while "x\r" with no line feed keeps it and gives 2. A return of 0 therefore means that no line
// was read, since an empty line gives 1.
TEST_F(StreamText, ReadlineIntoABufferCountsTheLineEnd) {
  struct Case {
    std::string input;
    int size;
    std::vector<Result> calls;
  };
  // At most size - 1 characters are stored. With size 3, "abcde\n" comes back as "ab", "cd" and
  // "e"; the last call returns 2 because it counts 'e' and the line feed. Size 1 stores just the
  // terminator, and size 0 leaves the buffer untouched.
  const std::vector<Case> cases = {
      {"ab\r\ncd", 128, {{3, "ab"}, {2, "cd"}, {0, ""}}},
      {"ab\n", 128, {{3, "ab"}, {0, ""}}},
      {"\n\n", 128, {{1, ""}, {1, ""}, {0, ""}}},
      {"\r\n", 128, {{1, ""}, {0, ""}}},
      {"a\rb\n", 128, {{4, "a\rb"}}},
      {"x\r", 128, {{2, "x\r"}, {0, ""}}},
      {"abcde\n", 3, {{2, "ab"}, {2, "cd"}, {2, "e"}, {0, ""}}},
      {"ab\nc", 3, {{3, "ab"}, {1, "c"}, {0, ""}}},   // the line feed after a full buffer is taken
      {"ab\r\n", 3, {{2, "ab"}, {1, ""}}},            // cut before the CR: it starts the next chunk
      {"abc\r\n", 4, {{3, "abc"}, {1, ""}}},
      {"ab\r\n", 4, {{3, "ab"}}},                     // CR read into the last place, then removed
      {"", 128, {{0, ""}}},
      {"ab\n", 1, {{0, ""}}},
      {"ab\n", 0, {{0, "<unset>"}}},
  };
  for (const Case& c : cases) {
    Stream s = Reader(c.input);
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      char buf[128];
      // The marker tells a call that stores an empty string from one that writes nothing, which is
      // what the size 0 case expects.
      std::string unset = "<unset>";
      std::copy(unset.begin(), unset.end(), buf);
      buf[unset.size()] = '\0';
      const int n = s.readline(buf, c.size);
      EXPECT_EQ(Result(n, buf), c.calls[i])
          << "input \"" << Printable(c.input) << "\" size " << c.size << " call " << i;
    }
  }
}

// Unlike the buffer form, the count here is the length of the text without the line end. An empty
// line and the end of input both return 0: "\nx\n" gives 0, 1, 0. Just one carriage return goes,
// so "x\r\r\n" leaves "x\r".
TEST_F(StreamText, ReadlineIntoStringsDropsOneCarriageReturnAndCutsAtNul) {
  struct Case {
    std::string input;
    std::vector<Result> calls;
  };
  // The input with an embedded NUL is built with an explicit length of 4; from the bare literal,
  // std::string would stop after "a" and the cut would go untested.
  const std::vector<Case> cases = {
      {"ab\r\ncd", {{2, "ab"}, {2, "cd"}, {0, ""}}},
      {"\nx\n", {{0, ""}, {1, "x"}, {0, ""}}},
      {std::string("a\0b\n", 4), {{1, "a"}}},
      {"x\r\r\n", {{2, "x\r"}}},
      {std::string(300, 'q') + "\n", {{300, std::string(300, 'q')}}},
  };
  for (const Case& c : cases) {
    // One stream serves the std::string overloads and the other the StringBase overloads, so both
    // see the same sequence of lines.
    Stream s = Reader(c.input);
    Stream t = Reader(c.input);
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      // Old text in the target shows that a call replaces the contents, even when it reads
      // nothing.
      std::string line = "old";
      // Even calls use the reference overload and odd calls the pointer overload, so a case needs
      // at least two calls to reach both.
      const int n = (i % 2) ? s.readline(&line) : s.readline(line);
      EXPECT_EQ(Result(n, line), c.calls[i]) << "input \"" << Printable(c.input) << "\" call " << i;
      Port::StringBase<char> text("old");
      const int m = (i % 2) ? t.readline(&text) : t.readline(text);
      EXPECT_EQ(Result(m, std::string(text.GetBuffer(), text.GetLength())), c.calls[i])
          << "StringBase, input \"" << Printable(c.input) << "\" call " << i;
    }
  }
}

TEST_F(StreamText, StringsEndAtNulTheBufferOrTheInput) {
  // The 13 bytes are "abc" and "de" with their NULs, one more NUL, and "fghij". Each call takes
  // the NUL that ends its string, so the next starts right behind it.
  Stream s = Reader(std::string("abc\0de\0\0fghij", 13));
  char buf[16];
  EXPECT_EQ(s.readstring(buf, 16), 3);
  EXPECT_STREQ(buf, "abc");
  std::string text;
  EXPECT_EQ(s.readstring(text), 2);
  EXPECT_EQ(text, "de");
  Port::StringBase<char> empty("old");
  EXPECT_EQ(s.readstring(empty), 0) << "an empty string between two NULs";
  EXPECT_EQ(empty.GetLength(), 0u);
  // The cut loses nothing: "fgh" fills the four places together with its terminator, and "ij" is
  // left for the next call.
  EXPECT_EQ(s.readstring(buf, 4), 3) << "size - 1 characters at most";
  EXPECT_STREQ(buf, "fgh");
  EXPECT_EQ(s.readstring(buf, 16), 2) << "up to the end of input";
  EXPECT_STREQ(buf, "ij");
  EXPECT_EQ(s.readstring(buf, 16), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(s.readstring(buf, 0), 0);
}

TEST_F(StreamText, TokensSkipWhiteSpaceAndConsumeTheirTerminator) {
  Stream s = Reader(std::string("  foo\tbar\r\nbaz\0qux  \n\n  last", 28));
  // The last entry is empty: once "last" has ended at the end of input, a further call returns 0
  // and stores an empty string.
  const std::vector<std::string> expected = {"foo", "bar", "baz", "qux", "last", ""};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    char buf[32];
    EXPECT_EQ(s.readtoken(buf, 32), static_cast<int>(expected[i].size())) << "token " << i;
    EXPECT_EQ(std::string(buf), expected[i]) << "token " << i;
    if (i == 1) {
      EXPECT_EQ(s.readchar(), 'b') << "the line feed after the carriage return is taken";
      // Puts back the 'b' just read. "  foo\t" takes 6 bytes and "bar\r\n" 5, so "baz" starts at
      // offset 11.
      s.setfoffset(11);
    }
  }
  Stream t = Reader("abcdef gh");
  char small[4];
  // A token too long for the buffer is split, not dropped: "abc" fits in four places and the next
  // call continues with "def".
  EXPECT_EQ(t.readtoken(small, 4), 3);
  EXPECT_STREQ(small, "abc");
  std::string rest;
  EXPECT_EQ(t.readtoken(rest), 3);
  EXPECT_EQ(rest, "def");
  Port::StringBase<char> last;
  EXPECT_EQ(t.readtoken(last), 2);
  EXPECT_STREQ(last.GetBuffer(), "gh");
}

// The terminator is stored and counted, unlike with tokens: "key=value;" with "=" gives 4 and
// "key=". Of several terminators the first one met in the input ends the key, whatever their
// order. With null as terminators a NUL ends it, while with ";" a NUL is ordinary data. Bytes of
// 0xff must not be mistaken for the end of input.
TEST_F(StreamText, KeysStopAfterTheirTerminator) {
  struct Case {
    std::string input;
    const char* terminators;
    std::size_t size;
    std::size_t count;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"key=value;", "=", 64, 4, "key="},
      {"ab,cd;", ";,", 64, 3, "ab,"},
      {"ab,cd;", ",;", 64, 3, "ab,"},
      {"abc", ";", 64, 3, "abc"},
      {"abcdef;", ";", 4, 3, "abc"},
      {std::string("ab\0cd", 5), "", 64, 3, std::string("ab\0", 3)},
      {std::string("ab\0cd", 5), nullptr, 64, 3, std::string("ab\0", 3)},
      {std::string("ab\0cd", 5), ";", 64, 5, std::string("ab\0cd", 5)},
      {"\xff\xff;x", ";", 64, 3, "\xff\xff;"},
      {"abc", ";", 1, 0, ""},
      {"", ";", 64, 0, ""},
  };
  for (const Case& c : cases) {
    Stream s = Reader(c.input);
    unsigned char buf[64] = {};
    const std::size_t n = s.readkey(buf, c.size, c.terminators);
    EXPECT_EQ(n, c.count) << "input \"" << Printable(c.input) << "\" size " << c.size;
    // The count sets the length, because a key may itself contain NULs.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), c.key) << "input \"" << Printable(c.input) << "\"";
    if (c.size > 0) {
      EXPECT_EQ(buf[n], 0) << "terminated, input \"" << Printable(c.input) << "\"";
    }
  }
}

// The result is a one-based position: ';' is the third byte, so peekkey gives 3. For peekstring it
// is the position of the pattern's last byte: "wor" starts at offset 12 and ends as byte 15.
TEST_F(StreamText, LookAheadLeavesTheInputInPlace) {
  Stream s = Reader("ab;cd hello world");
  unsigned char buf[32];
  EXPECT_EQ(s.peekkey(buf, 8, ";"), 3u);
  EXPECT_EQ(s.peekkey(buf, 8, "#"), 9u) << "none found: size + 1";
  // This 3 is size + 1, not the position of ';', although the two numbers coincide; callers must
  // compare the result with the size.
  EXPECT_EQ(s.peekkey(buf, 2, ";"), 3u) << "the terminator lies beyond the bytes read";
  EXPECT_EQ(s.peekstring(buf, 17, "wor"), 15u);
  EXPECT_EQ(s.peekstring(buf, 17, "xyz"), 18u);
  EXPECT_EQ(s.peekstring(buf, 13, "world"), 14u) << "the pattern runs past the bytes read";
  EXPECT_EQ(s.peekstring(buf, 8, ""), 0u);
  EXPECT_EQ(s.readchar(), 'a') << "nothing was consumed";
  s.skip(100);
  EXPECT_EQ(s.peekkey(buf, 8, ";"), 9u) << "nothing to read: size + 1";
  EXPECT_EQ(s.peekstring(buf, 8, ""), 9u);
}

TEST_F(StreamText, OutputOperationsWriteTheirTexts) {
  // writeline counts its line feed and writestring its NUL, hence 2 and 3. A null string still
  // writes the ending: one NUL from writestring, one line feed from writeline. The expected text
  // needs its length of 16 because it contains NULs.
  EXPECT_EQ(Written([](Stream& s) {
              EXPECT_EQ(s.writeline("x"), 2u);
              s.writetoken("a");
              s.writetoken("b");
              EXPECT_EQ(s.writestring("zz"), 3u);
              s.writestring(nullptr);
              s.writewideline(L"wide");
              s.writeline(nullptr);
            }),
            std::string("x\na b zz\0\0wide\n\n", 16));
  EXPECT_EQ(Written([](Stream& s) {
              // The narrow types check promotion: the short stays -1, the unsigned short 65535,
              // and an unsigned char prints as a character. The long long values do not fit in 32
              // bits.
              s << 42 << ' ' << -7 << ' ' << 3u << ' ' << static_cast<short>(-1) << ' '
                << static_cast<unsigned short>(65535) << ' ' << 123456789L << ' ' << 5UL << ' '
                << -9000000000LL << ' ' << 18000000000ULL << ' ' << static_cast<unsigned char>('u')
                << ' ' << 1.5f << ' ' << 0.25 << Stream::endl;
              // Pointers print as bare hexadecimal digits, null as "0". No separator follows, so
              // the next text yields "0a"; a null character pointer adds nothing.
              s << reinterpret_cast<const void*>(0xabc0) << " " << static_cast<const void*>(nullptr);
              s << "a\nb" << Stream::flush << static_cast<const char*>(nullptr);
            }),
            "42 -7 3 -1 65535 123456789 5 -9000000000 18000000000 u 1.5 0.25\nabc0 0a\nb");
}

TEST_F(StreamText, LineEndFlagPutsCarriageReturnsBeforeLineFeeds) {
  // Sets the flag directly in the stream's implementation, so it must run before the first write
  // of the body.
  auto withFlag = [](Stream& s) { Port::detail::StreamInspector::Imp(s)->lineEnd = true; };
  EXPECT_EQ(Written([&](Stream& s) {
              withFlag(s);
              s.writeline("x");
              s << "a\nb\n\nc";
            }),
            "x\r\na\r\nb\r\n\r\nc");
  // Only plain text output translates: a stream with further access bits
  // writes its line feeds as they are; writeline still ends its line.
  EXPECT_EQ(Written(
                [&](Stream& s) {
                  withFlag(s);
                  s << "a\nb";
                  s.writeline("x");
                },
                Stream::Write | Stream::Compressed),
            "a\nbx\r\n");
  // Without the flag (every descriptor and file here) a line feed stands alone.
  EXPECT_EQ(Written([](Stream& s) {
              s.writeline("x");
              s << "a\n";
            }),
            "x\na\n");
}

TEST_F(StreamText, WrongDirectionAndUnattachedStreamsReadAndWriteNothing) {
  // The file has content, so the final comparison shows that the refused writes left it unchanged.
  const std::string p = Make("dir.txt", "line\n");
  Stream in(p.c_str(), Stream::Read);
  EXPECT_EQ(in.writeline("no"), 0u);
  EXPECT_EQ(in.writestring("no"), 0u);
  EXPECT_EQ(in.writetoken("no"), 0u);
  in << "no" << 5;
  Stream out(Path("w.txt").c_str(), Stream::Write);
  Stream none(Stream::Read);
  // A stream open for writing and one without a file must answer reads alike: zero counts, emptied
  // targets, end of input reported, and size + 1 (here 9) from peekkey.
  for (Stream* s : {&out, &none}) {
    char buf[8] = "x";
    std::string line = "x";
    unsigned char key[8];
    EXPECT_EQ(s->readline(buf, 8), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(s->readline(line), 0);
    EXPECT_EQ(line, "");
    EXPECT_EQ(s->readstring(buf, 8), 0);
    EXPECT_EQ(s->readtoken(buf, 8), 0);
    EXPECT_EQ(s->readkey(key, 8, ";"), 0u);
    EXPECT_EQ(s->peekkey(key, 8, ";"), 9u);
    EXPECT_TRUE(s->geteof());
  }
  none << "nothing" << 1;
  EXPECT_EQ(none.writeline("x"), 0u);
  EXPECT_EQ(Contents(p), "line\n");
}

}  // namespace
