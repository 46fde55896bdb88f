// Binary values of every width: the bytes written, most significant first,
// and the values read back in the reference, pointer and value forms.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "StreamFiles.h"
#include "vexmar/streams/Stream.h"

namespace {

using Port::Stream;

// The N bytes of `v`, most significant first.
std::string Big(std::uint64_t v, int n) {
  std::string bytes;
  // Counting i down puts the top byte first: Big(258, 4) takes 0x00000102 apart into 00 00 01 02.
  // Bits of v above the low n bytes are ignored.
  for (int i = n - 1; i >= 0; --i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}

template <class Bits, class T>
Bits BitsOf(T v) {
  Bits b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// One row of the width table. `write` stores the value once and returns the byte count, `bytes` is
// the exact file content expected for one copy, and `what` names the row in a failure trace.
struct WidthCase {
  const char* what;
  std::function<std::size_t(Stream&)> write;
  std::string bytes;
  // Reads the value back in every form and tells whether each gave it.
  std::function<bool(Stream&)> readBack;
};

// Builds the check that reads a value back through three overloads of one method. The parameter
// types select the overloads, since a name such as &Stream::readint32 alone is ambiguous. Callers
// spell out T so that a literal like 2 is converted to it, as in Back<long>(2, ...).
template <class T>
std::function<bool(Stream&)> Back(T expected, T (Stream::*value)(), std::size_t (Stream::*ref)(T&),
                                  std::size_t (Stream::*ptr)(T*)) {
  // The captures are copies, because the checker runs long after the parameters of Back are gone.
  return [=](Stream& s) {
    T a{}, b{};
    const T v = (s.*value)();
    const std::size_t na = (s.*ref)(a);
    const std::size_t nb = (s.*ptr)(&b);
    // Comparing memory checks the exact bit pattern, for floats too. The two counts are compared
    // with each other and not with sizeof(T), because a long takes four bytes in the file even
    // where it has eight in memory.
    return std::memcmp(&v, &expected, sizeof(T)) == 0 && std::memcmp(&a, &expected, sizeof(T)) == 0 &&
           std::memcmp(&b, &expected, sizeof(T)) == 0 && na > 0 && na == nb;
  };
}

class StreamBinary : public StreamFiles {};

TEST_F(StreamBinary, EveryWidthWritesBigEndianBytesAndReadsTheValueBack) {
  // The values are chosen so that a wrong byte order, width or sign shows: 0x1234 must give 12 34,
  // and -2 in 16 bits gives FF FE. In the write(long) row, 0x100000002 loses the bit above the low
  // 32 and comes back as 2, while -3 is stored as FF FF FF FD and has to be widened with its sign.
  const std::vector<WidthCase> cases = {
      {"writeint32(258)", [](Stream& s) { return s.writeint32(258); }, Big(258, 4),
       Back<int>(258, &Stream::readint32, &Stream::readint32, &Stream::readint32)},
      {"write(int -2)", [](Stream& s) { return s.write(-2); }, Big(0xFFFFFFFEu, 4),
       Back<int>(-2, &Stream::readint, &Stream::readint, &Stream::readint)},
      {"writeuint32", [](Stream& s) { return s.writeuint32(0xDEADBEEFu); }, Big(0xDEADBEEFu, 4),
       Back<unsigned>(0xDEADBEEFu, &Stream::readuint32, &Stream::readuint32, &Stream::readuint32)},
      {"write(long) keeps the low 32 bits", [](Stream& s) { return s.write(0x100000002L); },
       Big(2, 4), Back<long>(2, &Stream::readlong, &Stream::readlong, &Stream::readlong)},
      {"writelong(-3) reads back sign-extended", [](Stream& s) { return s.writelong(-3); },
       Big(0xFFFFFFFDu, 4), Back<long>(-3, &Stream::readlong, &Stream::readlong, &Stream::readlong)},
      {"writeulong", [](Stream& s) { return s.writeulong(0xFFFFFFFFul); }, Big(0xFFFFFFFFu, 4),
       Back<unsigned long>(0xFFFFFFFFul, &Stream::readulong, &Stream::readulong, &Stream::readulong)},
      {"writeint16(-2)", [](Stream& s) { return s.writeint16(-2); }, Big(0xFFFE, 2),
       Back<short>(-2, &Stream::readint16, &Stream::readint16, &Stream::readint16)},
      {"writeshort", [](Stream& s) { return s.writeshort(0x1234); }, Big(0x1234, 2),
       Back<short>(0x1234, &Stream::readshort, &Stream::readshort, &Stream::readshort)},
      {"writeuint16", [](Stream& s) { return s.writeuint16(0xABCD); }, Big(0xABCD, 2),
       Back<unsigned short>(0xABCD, &Stream::readuint16, &Stream::readuint16, &Stream::readuint16)},
      {"writeushort", [](Stream& s) { return s.writeushort(0x8001); }, Big(0x8001, 2),
       Back<unsigned short>(0x8001, &Stream::readushort, &Stream::readushort, &Stream::readushort)},
      {"writechar", [](Stream& s) { return s.writechar('A'); }, "A",
       Back<char>('A', &Stream::readchar, &Stream::readchar, &Stream::readchar)},
      {"writeint8(-1)", [](Stream& s) { return s.writeint8(-1); }, Big(0xFF, 1),
       Back<signed char>(-1, &Stream::readint8, &Stream::readint8, &Stream::readint8)},
      {"writeuint8(200)", [](Stream& s) { return s.writeuint8(200); }, Big(200, 1),
       Back<unsigned char>(200, &Stream::readuint8, &Stream::readuint8, &Stream::readuint8)},
      {"writebyte(0x7F)", [](Stream& s) { return s.writebyte(0x7F); }, Big(0x7F, 1),
       Back<unsigned char>(0x7F, &Stream::readbyte, &Stream::readbyte, &Stream::readbyte)},
      {"writeint64", [](Stream& s) { return s.writeint64(0x0102030405060708LL); },
       Big(0x0102030405060708ULL, 8),
       Back<long long>(0x0102030405060708LL, &Stream::readint64, &Stream::readint64, &Stream::readint64)},
      {"writeint64(-5)", [](Stream& s) { return s.writeint64(-5); }, Big(0xFFFFFFFFFFFFFFFBULL, 8),
       Back<long long>(-5, &Stream::readint64, &Stream::readint64, &Stream::readint64)},
      {"writeuint64", [](Stream& s) { return s.writeuint64(0xF000000000000001ULL); },
       Big(0xF000000000000001ULL, 8),
       Back<unsigned long long>(0xF000000000000001ULL, &Stream::readuint64, &Stream::readuint64,
                                &Stream::readuint64)},
      {"writefloat(1.5)", [](Stream& s) { return s.writefloat(1.5f); }, Big(BitsOf<std::uint32_t>(1.5f), 4),
       Back<float>(1.5f, &Stream::readfloat, &Stream::readfloat, &Stream::readfloat)},
      {"writedouble(-2.25)", [](Stream& s) { return s.writedouble(-2.25); },
       Big(BitsOf<std::uint64_t>(-2.25), 8),
       Back<double>(-2.25, &Stream::readdouble, &Stream::readdouble, &Stream::readdouble)},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows reuse one file name, so opening with Write has to discard the previous row's bytes.
    const std::string path = Path("width.bin");
    {
      Stream out(path.c_str(), Stream::Write);
      // Three copies: one per reading form.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(c.write(out), c.bytes.size());
    }
    // Reading the raw bytes checks the layout independently of the Stream readers, which could
    // otherwise hide an error that writing and reading share. The first row gives 00 00 01 02
    // three times, twelve bytes in all.
    EXPECT_EQ(Contents(path), c.bytes + c.bytes + c.bytes);
    Stream in(path.c_str(), Stream::Read);
    // The checker consumes the three copies in order: value, reference, then pointer form.
    EXPECT_TRUE(c.readBack(in));
    // A stored zero byte would also read as 0, so only geteof proves that the input has run out.
    EXPECT_EQ(in.readbyte(), 0) << "nothing left";
    EXPECT_TRUE(in.geteof());
  }
}

TEST_F(StreamBinary, OverloadedWriteChoosesTheWidthOfTheArgumentType) {
  const std::string path = Path("overloads.bin");
  {
    Stream out(path.c_str(), Stream::Write);
    EXPECT_EQ(out.write('a'), 1u);
    EXPECT_EQ(out.write(static_cast<unsigned char>(0x80)), 1u);
    // The casts select the overload. A bare 0x0102 is an int and would be written as four bytes,
    // not two.
    EXPECT_EQ(out.write(static_cast<short>(0x0102)), 2u);
    EXPECT_EQ(out.write(static_cast<unsigned short>(0x0304)), 2u);
    EXPECT_EQ(out.write(0x05060708u), 4u);
    // An unsigned long is written as four bytes whatever its size in memory.
    EXPECT_EQ(out.write(0x090A0B0CUL), 4u);
    EXPECT_EQ(out.write(1.0f), 4u);
    EXPECT_EQ(out.write(0x0D0E0F1011121314LL), 8u);
    EXPECT_EQ(out.write(0x15ULL), 8u);
    EXPECT_EQ(out.write(1.0), 8u);
  }
  // The first 14 bytes cover the first six writes, 1 + 1 + 2 + 2 + 4 + 4. From 01 to 0C they count
  // upward, so a swapped or missing byte stands out. The remaining values bring the file to 42
  // bytes.
  const std::string expected = std::string("a\x80\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 14) +
                               Big(BitsOf<std::uint32_t>(1.0f), 4) + Big(0x0D0E0F1011121314ULL, 8) +
                               Big(0x15, 8) + Big(BitsOf<std::uint64_t>(1.0), 8);
  EXPECT_EQ(Contents(path), expected);

  Stream in(path.c_str(), Stream::Read);
  char c;
  unsigned char uc;
  short s;
  unsigned short us;
  unsigned int ui;
  unsigned long ul;
  float f;
  long long ll;
  unsigned long long ull;
  double d;
  EXPECT_EQ(in.read(c) + in.read(uc) + in.read(s) + in.read(us) + in.read(ui) + in.read(ul) +
                in.read(f) + in.read(ll) + in.read(ull) + in.read(d),
            expected.size());
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(uc, 0x80);
  EXPECT_EQ(s, 0x0102);
  EXPECT_EQ(us, 0x0304);
  EXPECT_EQ(ui, 0x05060708u);
  EXPECT_EQ(ul, 0x090A0B0CUL);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(ll, 0x0D0E0F1011121314LL);
  EXPECT_EQ(ull, 0x15ULL);
  EXPECT_EQ(d, 1.0);
}

TEST_F(StreamBinary, ShortInputGivesThePartlyFilledValueAndItsCount) {
  const std::string path = Make("short.bin", std::string("\x01\x02", 2));
  Stream in(path.c_str(), Stream::Read);
  int v = 7;
  EXPECT_EQ(in.readint32(v), 2u);
  // The bytes present fill the value from its most significant end and the rest is zero: 01 02
  // becomes 0x01020000. Nothing of the earlier 7 remains, and only the count of 2 tells that the
  // value is incomplete.
  EXPECT_EQ(v, 0x01020000);
  EXPECT_TRUE(in.geteof());
  // With the input used up, the value form gives 0, which looks like a stored zero; the other
  // forms give a count of 0 as well. A null target also counts as nothing read.
  EXPECT_EQ(in.readint32(), 0);
  EXPECT_EQ(in.readint32(&v), 0u);
  EXPECT_EQ(in.readint32(static_cast<int*>(nullptr)), 0u);
}

TEST_F(StreamBinary, ReversedTransferAndRawCounts) {
  const std::string path = Path("rev.bin");
  {
    Stream out(path.c_str(), Stream::Write);
    // swrite stores the bytes back to front, so "ab" lies in the file as "ba", and sread turns it
    // round again.
    EXPECT_EQ(out.swrite(reinterpret_cast<const unsigned char*>("ab"), 2), 2u);
    // Longer than the reversing chunk: the whole text comes out reversed.
    std::string longText(10000, 'x');
    // The uniform fill would look the same reversed, so the letters a to z are repeated over it to
    // make the order visible.
    for (std::size_t i = 0; i < longText.size(); ++i) longText[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(out.swrite(reinterpret_cast<const unsigned char*>(longText.data()), longText.size()),
              longText.size());
    // A zero length and a null source both write nothing. The total of 10002 bytes checked below
    // would reveal any stray output.
    EXPECT_EQ(out.write(reinterpret_cast<const unsigned char*>("xyz"), 0), 0u);
    EXPECT_EQ(out.write(nullptr, 3), 0u);
    // The stream stays open while the file is read, so its buffer must be written out first.
    out.flush();
    const std::string all = Contents(path);
    ASSERT_EQ(all.size(), 10002u);
    EXPECT_EQ(all.substr(0, 2), "ba");
    EXPECT_EQ(all.substr(2), std::string(longText.rbegin(), longText.rend()));
  }
  Stream in(path.c_str(), Stream::Read);
  unsigned char buf[4] = {};
  // speek reverses like sread but leaves the position alone, so the sread after it must return the
  // same two bytes.
  EXPECT_EQ(in.speek(buf, 2), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "ab");
  EXPECT_EQ(in.sread(buf, 2), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "ab");
  EXPECT_EQ(in.read(buf, 0), 0u);
  // Zero and negative distances move nothing; skip does not go backward.
  EXPECT_EQ(in.skip(0), 0u);
  EXPECT_EQ(in.skip(-4), 0u);
  // Two bytes have been consumed, so 10000 remain. Skipping 9990 leaves 10, and the request for
  // 100 returns just those 10 and meets the end.
  EXPECT_EQ(in.skip(9990), 9990u);
  EXPECT_EQ(in.skip(100), 10u);
  EXPECT_TRUE(in.geteof());
  EXPECT_EQ(in.read(buf, 4), 0u);
}

}  // namespace
