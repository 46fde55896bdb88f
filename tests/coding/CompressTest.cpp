// Port_Compress records in memory: the header, every version and flag pair
// written and read back, the limits of armoured and enciphered payloads,
// the version pairs no reader recognises, keys, vectors and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "coding/CodingTestSupport.h"
#include "vexmar/coding/Compress.h"

namespace {

using namespace coding_test;

// Compresses `in` into one record and returns it cut to the length Compress reports. A refused
// input therefore comes back as an empty vector, which the tests check with empty(). The buffer
// has one whole ring slot (68648 bytes) more than the input, so for these inputs a refusal comes
// from the rule under test and not from a lack of room.
Bytes Record(Port_Compress& c, const Bytes& in) {
  Bytes out(Port_Compress::GetDataBufferSize() + in.size());
  const std::size_t n = c.Compress(out.data(), out.size(), in.data(), in.size());
  out.resize(n);
  return out;
}

// Reads `record` back with at most `room` bytes of output. As with Record, a failed UnCompress
// returns 0 and so gives an empty vector. The object is passed by reference so that a caller can
// choose between a fresh reader and the object that wrote the record.
Bytes Back(Port_Compress& c, const Bytes& record, std::size_t room) {
  Bytes out(room);
  const std::size_t n = c.UnCompress(out.data(), out.size(), record.data(), record.size());
  out.resize(n);
  return out;
}

TEST(CompressRecord, AHundredBytesGiveTheDocumentedHeaderAndComeBack) {
  Port_Compress c;
  const Bytes in = Text(100, 1);
  const Bytes rec = Record(c, in);
  ASSERT_GT(rec.size(), 24U);
  const std::string hdr = Str(rec.data(), 24);
  EXPECT_EQ(hdr.substr(0, 8), "QvkV32DB");
  // Sizes are lower-case hexadecimal, right-aligned in eight columns and padded with blanks: 100
  // is 0x64, so six blanks and then "64".
  EXPECT_EQ(hdr.substr(8, 8), "      64");
  // Eight digits and the terminating null; "%8x" produces the same blank padding as the header
  // field, so the two can be compared as text.
  char payload[9];
  std::snprintf(payload, sizeof payload, "%8x", static_cast<unsigned>(rec.size() - 24));
  EXPECT_EQ(hdr.substr(16, 8), payload);
  Port_Compress reader;
  EXPECT_EQ(Back(reader, rec, 100), in);
}

// Ten versions with four flag pairs give 40 records. 20000 bytes stay below the chunk size, so one
// Compress call takes the whole input.
TEST(CompressRecord, EveryVersionAndFlagPairRoundTrips) {
  const unsigned versions[][2] = {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {8, 0}};
  const Bytes in = Text(20000, 2);
  for (const auto& v : versions) {
    for (unsigned char e : {0, 1}) {
      for (unsigned char m : {0, 1}) {
        Port_Compress writer;
        writer.SetVersion(v[0], v[1]);
        writer.SetCompressFlags(e, m);
        const Bytes rec = Record(writer, in);
        const std::string what = std::to_string(v[0]) + "." + std::to_string(v[1]) + " E" + std::to_string(e) +
                                 " M" + std::to_string(m);
        ASSERT_GT(rec.size(), 24U) << what;
        const std::string hdr = Str(rec.data(), 8);
        // The eight leading characters are the four-letter mark, the major and minor digits, E or
        // D for enciphered or not, and M or B for armoured or binary. Adding the number to '0'
        // works because the versions listed have one-digit parts.
        EXPECT_EQ(hdr, std::string("QvkV") + char('0' + v[0]) + char('0' + v[1]) + (e ? 'E' : 'D') + (m ? 'M' : 'B'))
            << what;
        EXPECT_EQ(Port_Compress::GetNumCompressedBytes(rec.data()), rec.size() - 24) << what;
        Port_Compress reader;  // a fresh reader takes the version from the record
        EXPECT_EQ(Back(reader, rec, in.size()), in) << what;
        EXPECT_EQ(reader.GetMajorVersion(), v[0]) << what;
        EXPECT_EQ(reader.GetMinorVersion(), v[1]) << what;
        // An armoured payload must consist of the base64 alphabet and its padding without line
        // breaks, so a newline or blank anywhere after the 24 header bytes fails here.
        if (m) {
          for (std::size_t i = 24; i < rec.size(); ++i)
            ASSERT_TRUE(std::isalnum(rec[i]) || rec[i] == '+' || rec[i] == '/' || rec[i] == '=') << what << " at " << i;
        }
      }
    }
  }
}

TEST(CompressRecord, EncipheringChangesThePayloadExceptForTheVersionsThatStoreItPlain) {
  const Bytes in = Text(5000, 3);
  Port_Compress plain;
  const Bytes reference = Record(plain, in);
  // The third column is 1 where enciphering must change the payload and 0 where it must not. For
  // 3.4 and 3.7 the E flag is set in the header, yet the payload equals that of the plain record.
  const unsigned versions[][3] = {{3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {3, 4, 0}, {3, 7, 0}, {8, 0, 1}};
  for (const auto& v : versions) {
    Port_Compress c;
    c.SetVersion(v[0], v[1]);
    c.SetCompressFlags(1, 0);
    const Bytes rec = Record(c, in);
    // Enciphering must keep the length. It has to be an ASSERT, because std::equal below reads as
    // many bytes from `reference` as `rec` has.
    ASSERT_EQ(rec.size(), reference.size());
    // The first 24 bytes are skipped because the headers differ in any case, in the flag letter
    // and for some rows in the version digits.
    const bool same = std::equal(rec.begin() + 24, rec.end(), reference.begin() + 24);
    EXPECT_EQ(same, v[2] == 0) << v[0] << "." << v[1];
  }
}

TEST(CompressRecord, VersionPairsNoReaderRecognisesAreRefused) {
  // Relates the version asked for to the one the object then reports, and to whether Compress
  // accepts it. A row shows either the pair kept as given or one replaced by SetVersion.
  struct Case {
    unsigned major, minor;     // asked
    unsigned storedMajor, storedMinor;
    bool writes;
  };
  // An unlisted major becomes 3 and keeps its minor (5.2 gives 3.2, 0.7 gives 3.7), and a minor
  // that does not fit becomes 0 (3.9 gives 3.0, 4.9 gives 4.0). With major 8 the minor is kept
  // even when it is 12. Being stored is not enough: 4.0 and 8.1 are stored but cannot be written.
  const Case cases[] = {{3, 2, 3, 2, true}, {3, 9, 3, 0, true}, {5, 2, 3, 2, true}, {0, 7, 3, 7, true},
                        {4, 2, 4, 2, false}, {4, 4, 4, 0, false}, {4, 9, 4, 0, false}, {8, 0, 8, 0, true},
                        {8, 1, 8, 1, false}, {8, 12, 8, 12, false}};
  const Bytes in = Text(300, 4);
  for (const Case& k : cases) {
    Messages m;
    Port_Compress c;
    c.SetVersion(k.major, k.minor);
    EXPECT_EQ(c.GetMajorVersion(), k.storedMajor) << k.major << "." << k.minor;
    EXPECT_EQ(c.GetMinorVersion(), k.storedMinor) << k.major << "." << k.minor;
    const Bytes rec = Record(c, in);
    EXPECT_EQ(!rec.empty(), k.writes) << k.major << "." << k.minor;
    if (!k.writes) {
      // The message names the stored pair and not the one asked for: after SetVersion(4, 9) it
      // speaks of version 4.0.
      EXPECT_TRUE(m.Has("Port_Compress::Compress() : Records of version " + std::to_string(k.storedMajor) + "." +
                        std::to_string(k.storedMinor) + " cannot be read back; use 3.0 to 3.8 or 8.0.\n"))
          << m.All();
    }
  }
}

TEST(CompressRecord, ArmouredRecordsHoldUpTo48882CompressedBytesCountedDecoded) {
  Port_Compress c;
  c.SetCompressFlags(0, 1);
  // Random bytes do not compress: 45000 of them give about 45000 compressed
  // bytes, 60000 characters of text, which must still read back.
  const Bytes fits = RandomBytes(45000, 5);
  const Bytes rec = Record(c, fits);
  ASSERT_FALSE(rec.empty());
  // The header counts the characters of the text, about 4/3 of the compressed bytes. So the field
  // may exceed 48882 although the compressed data is below it; a reader that compared this field
  // with the limit would refuse a valid record.
  EXPECT_GT(Port_Compress::GetNumCompressedBytes(rec.data()), 48882U);
  Port_Compress reader;
  EXPECT_EQ(Back(reader, rec, fits.size()), fits);

  Messages m;
  // 50000 random bytes do not shrink, so their compressed form is over 48882 and the chunk is
  // refused before a record exists. The exact length depends on zlib, so the expected text stops
  // at the opening bracket.
  EXPECT_TRUE(Record(c, RandomBytes(50000, 6)).empty());
  EXPECT_TRUE(m.Has("Port_Compress::Compress() : Maximum ibufsz (48882) exceeded (")) << m.All();
}

TEST(CompressRecord, ArmouredPayloadsStandingForMoreThan48882BytesAreRefusedOnReading) {
  // A hand-made record whose text decodes to 48885 bytes.
  const std::size_t chars = 4 * (48885 / 3);
  // 'A' is a valid base64 character, so decoding succeeds and the size check is what refuses the
  // record. GetHeaderData then overwrites the first 24 bytes.
  Bytes rec(24 + chars, 'A');
  Port_Compress::GetHeaderData(3, 2, 0, 1, 1000, chars, rec.data());
  Messages m;
  Port_Compress reader;
  // The output is far larger than the 1000 bytes the header announces, which rules out a lack of
  // room as the reason for the refusal.
  Bytes out(100000);
  EXPECT_EQ(reader.UnCompress(out.data(), out.size(), rec.data(), rec.size()), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::UnCompress() : Maximum ibufsz (48882) exceeded (48885).")) << m.All();
}

TEST(CompressRecord, EncipheredBinaryChunksOfIncompressibleDataReadBack) {
  Port_Compress c;
  c.SetCompressFlags(1, 0);
  // A full chunk of random bytes is the hardest case for the buffers: zlib cannot shrink it and
  // adds its own framing, so the payload ends up longer than the chunk, as checked below.
  const Bytes chunk = RandomBytes(Port_Compress::kChunkBytes, 7);
  const Bytes rec = Record(c, chunk);
  ASSERT_FALSE(rec.empty());
  EXPECT_GT(rec.size() - 24, Port_Compress::kChunkBytes);
  Port_Compress reader;
  EXPECT_EQ(Back(reader, rec, chunk.size()), chunk);

  // More than a ring slot holds is refused.
  Bytes big(24 + Port_Compress::GetDataBufferSize() + 8, 0);
  // The announced payload is 68648 + 8 = 68656 bytes, just over one slot. The record really has
  // that many bytes, so the size alone is at fault, and the zeros behind the header need not be a
  // zlib stream.
  Port_Compress::GetHeaderData(3, 2, 1, 0, 10, big.size() - 24, big.data());
  Messages m;
  Bytes out(16);
  EXPECT_EQ(reader.UnCompress(out.data(), out.size(), big.data(), big.size()), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::UnCompress() : Maximum ibufsz (68648) exceeded (68656).")) << m.All();
}

TEST(CompressRecord, BadBuffersAndDamagedRecordsFailWithTheirMessages) {
  const Bytes in = Text(1000, 8);
  Port_Compress c;
  const Bytes good = Record(c, in);
  // One reading that must fail: the record, the room offered for the output and a part of the
  // message expected.
  struct Case {
    const char* what;
    Bytes record;
    std::size_t room;
    const char* message;
  };
  Bytes flipped = good;
  // Offset 30 lies six bytes into the payload, behind the 24-byte header, so the record is still
  // recognised and the error arises when the payload is inflated.
  flipped[30] ^= 0x55;
  Bytes badVersion = good;
  // Offset 5 holds the minor digit, so "QvkV32" becomes "QvkV39", a version that readers do not
  // recognise.
  badVersion[5] = '9';
  Bytes truncated(good.begin(), good.end() - 5);  // the header names more than is there
  const Case cases[] = {
      {"short input", Bytes(good.begin(), good.begin() + 24), 2000, "(Z_DATA_ERROR) input data was corrupted."},
      {"unknown version", badVersion, 2000, "(Z_DATA_ERROR) input data was corrupted."},
      {"truncated", truncated, 2000, "(Z_DATA_ERROR) input data was corrupted."},
      {"flipped byte", flipped, 2000, "Port_Compress::UnCompress() : (Z_DATA_ERROR)"},
      {"small output", good, 10, "Port_Compress::UnCompress() : (Z_BUF_ERROR) not enough room in the output buffer."},
  };
  for (const Case& k : cases) {
    Messages m;
    Port_Compress reader;
    EXPECT_TRUE(Back(reader, k.record, k.room).empty()) << k.what;
    EXPECT_TRUE(m.Has(k.message)) << k.what << ": " << m.All();
    EXPECT_TRUE(m.Has("issueErrorMsg(Portability,PortCompress,")) << k.what << ": " << m.All();
  }

  Messages m;
  // Exactly a header's length: with no byte left for a payload, Compress reports Z_DATA_ERROR and
  // not a lack of room.
  unsigned char small[24];
  EXPECT_EQ(c.Compress(small, sizeof small, in.data(), in.size()), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::Compress() : (Z_DATA_ERROR) input data was corrupted.")) << m.All();
  // The header leaves 16 bytes for the payload, so here zlib itself runs out of room and the other
  // message, Z_BUF_ERROR, is expected.
  unsigned char room[40];
  EXPECT_EQ(c.Compress(room, sizeof room, in.data(), in.size()), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::Compress() : (Z_BUF_ERROR) not enough room in the output buffer.")) << m.All();
  // The two failures above have left messages in `m`, so the quiet cases are checked by an
  // unchanged count and not by an empty list.
  const std::size_t before = m.Count();
  EXPECT_EQ(c.Compress(nullptr, 100, in.data(), in.size()), 0U);
  EXPECT_EQ(c.Compress(room, sizeof room, nullptr, 10), 0U);
  EXPECT_EQ(c.Compress(room, sizeof room, in.data(), 0), 0U);
  EXPECT_EQ(c.UnCompress(nullptr, 100, good.data(), good.size()), 0U);
  EXPECT_EQ(m.Count(), before) << "null buffers and empty input fail quietly";
}

TEST(CompressKeys, DesKeysVectorsAndScramblerKeysChangeTheRecord) {
  const Bytes in = Text(3000, 9);
  Port_Compress base;
  base.SetCompressFlags(1, 0);
  const Bytes reference = Record(base, in);

  Port_Compress keyed;
  keyed.SetCompressFlags(1, 0);
  keyed.SetKey(reinterpret_cast<const unsigned char*>("0123456789ABCDEF"), 16);
  const Bytes withKey = Record(keyed, in);
  EXPECT_NE(withKey, reference);
  // The same digits in lower case must give the same key. No flags are set on this reader: that
  // the record is enciphered is taken from its header, and just the key has to be supplied.
  Port_Compress sameKey;
  sameKey.SetKey(reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16);
  EXPECT_EQ(Back(sameKey, withKey, in.size()), in);
  Port_Compress defaultKey;
  {
    Messages m;
    // Deciphering with the wrong key gives bytes that are not a zlib stream, so reading fails and
    // returns nothing instead of wrong text.
    EXPECT_TRUE(Back(defaultKey, withKey, in.size()).empty()) << "the default key cannot read it";
  }

  Port_Compress vectored;
  vectored.SetCompressFlags(1, 0);
  vectored.SetIV(reinterpret_cast<const unsigned char*>("0011223344556677"));
  const Bytes withVector = Record(vectored, in);
  EXPECT_NE(withVector, reference);
  // The object that wrote the record also reads it. This would fail if writing left the chaining
  // value moved on for the next operation, so a record must start from the vector as set.
  EXPECT_EQ(Back(vectored, withVector, in.size()), in);

  // 3.0 takes the key bytes as they are.
  Port_Compress scrambled;
  scrambled.SetVersion(3, 0);
  scrambled.SetCompressFlags(1, 0);
  const Bytes defaultScramble = Record(scrambled, in);
  scrambled.SetKey(reinterpret_cast<const unsigned char*>("secret"), 6);
  const Bytes ownScramble = Record(scrambled, in);
  EXPECT_NE(ownScramble, defaultScramble);
  EXPECT_EQ(Back(scrambled, ownScramble, in.size()), in);
  Port_Compress other;
  other.SetVersion(3, 0);
  {
    Messages m;
    // Compared with the input and not with an empty vector: the requirement is that the text is
    // not recovered, whichever way the reading ends.
    EXPECT_NE(Back(other, ownScramble, in.size()), in);
  }
  // Going back to the default key must leave version and flags alone, since the whole record,
  // header included, has to equal the earlier one.
  scrambled.ResetKey();
  EXPECT_EQ(Record(scrambled, in), defaultScramble);
}

TEST(CompressKeys, MalformedKeysAndVectorsAreRefusedAndChangeNothing) {
  const Bytes in = Text(2000, 10);
  Port_Compress c;
  c.SetCompressFlags(1, 0);
  const Bytes reference = Record(c, in);
  struct Case {
    const char* text;
    unsigned n;
  };
  // The second row passes 16 valid digits with a count of 15, so the count decides and not the
  // length of the text. The third has the right length but ends in a letter that is no hexadecimal
  // digit.
  const Case keys[] = {{"0123456789abcde", 15}, {"0123456789abcdef", 15}, {"0123456789abcdeg", 16}, {"", 0}};
  for (const Case& k : keys) {
    Messages m;
    c.SetKey(reinterpret_cast<const unsigned char*>(k.text), k.n);
    EXPECT_TRUE(m.Has("Port_Compress::SetKey() : The DES key must be 16 hexadecimal digits.\n")) << k.text;
    // An identical record shows that the key in force before the refused call is still used, with
    // no part of the new one taken over.
    EXPECT_EQ(Record(c, in), reference) << k.text;
  }
  // SetIV is given no count, so it must find the end of the text itself: too short, not
  // hexadecimal, and empty.
  for (const char* iv : {"0011", "00112233445566zz", ""}) {
    Messages m;
    c.SetIV(reinterpret_cast<const unsigned char*>(iv));
    EXPECT_TRUE(m.Has("Port_Compress::SetIV() : The vector must be 16 hexadecimal digits.\n")) << iv;
    EXPECT_EQ(Record(c, in), reference) << iv;
  }
  Port_Compress scrambler;
  scrambler.SetVersion(3, 0);
  scrambler.SetCompressFlags(1, 0);
  const Bytes before = Record(scrambler, in);
  Messages m;
  // One byte more than the 1024 allowed. The key is ignored as a whole and not cut to fit, which
  // the unchanged record below proves.
  const Bytes tooLong(1025, 'k');
  scrambler.SetKey(tooLong.data(), 1025);
  EXPECT_TRUE(m.Has("Port_Compress::SetKey() : A key of 1025 bytes is longer than 1024 bytes and is ignored.\n"))
      << m.All();
  EXPECT_EQ(Record(scrambler, in), before);
}

TEST(CompressCopies, CopiesCloneTheCipherAndKeepEverySetting) {
  const Bytes in = Text(4000, 11);
  Port_Compress original;
  // Version, flags and key all differ from the defaults, so a copy that missed one of them would
  // be noticed.
  original.SetVersion(3, 1);
  original.SetCompressFlags(1, 1);
  original.SetKey(reinterpret_cast<const unsigned char*>("fedcba9876543210"), 16);
  const Bytes rec = Record(original, in);

  Port_Compress copy(original);
  Port_Compress assigned;
  assigned = original;
  original.SetKey(reinterpret_cast<const unsigned char*>("0000000000000000"), 16);  // the copies keep theirs
  for (Port_Compress* c : {&copy, &assigned}) {
    EXPECT_EQ(c->GetMajorVersion(), 3U);
    EXPECT_EQ(c->GetMinorVersion(), 1U);
    EXPECT_EQ(c->GetEncryptFlag(), 1);
    EXPECT_EQ(c->GetMimeFlag(), 1);
    // The key has no getter here; that it was copied shows in the bytes, which must equal the
    // record made before the original changed its key.
    EXPECT_EQ(Record(*c, in), rec);
    EXPECT_EQ(Back(*c, rec, in.size()), in);
  }
  assigned = assigned;  // self-assignment keeps the object usable
  EXPECT_EQ(Back(assigned, rec, in.size()), in);
}

TEST(CompressObject, ConstructionDefaultsTheInitHookAndTheVersionText) {
  Port_Compress c;
  EXPECT_EQ(c.GetMajorVersion(), 3U);
  EXPECT_EQ(c.GetMinorVersion(), 2U);
  EXPECT_EQ(c.GetEncryptFlag(), 0);
  EXPECT_EQ(c.GetMimeFlag(), 0);

  struct Seen {
    int calls = 0;
    // 99 is no minor version the object could report, so a hook that did not run cannot be
    // mistaken for one that saw 2.
    unsigned minorAtCall = 99;
  } seen;
  // The constructor calls the hook once, with the new object and the pointer given as second
  // argument. Flags set inside the hook must survive the rest of the construction.
  Port_Compress hooked(
      [](Port_Compress* self, void* arg) {
        auto* s = static_cast<Seen*>(arg);
        ++s->calls;
        s->minorAtCall = self->GetMinorVersion();
        self->SetCompressFlags(1, 1);
      },
      &seen);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.minorAtCall, 2U) << "the hook runs after the defaults";
  EXPECT_EQ(hooked.GetEncryptFlag(), 1);
  EXPECT_EQ(hooked.GetMimeFlag(), 1);

  EXPECT_STREQ(Port_Compress::GetVersion(), "Port_Compress [$Revision: 1.12 $] zlib [1.1.3]");
}

TEST(CompressHeader, RecognitionSizesAndVersionText) {
  struct Case {
    std::string hdr;
    bool recognised;
    bool mime, encrypted;
    std::size_t usize, psize;
    const char* version;
  };
  std::string high = "QvkV32EM      64      1c";
  // Sets the top bit of each character. The header must be recognised as if the bit were clear, so
  // parsing has to mask it in the mark, the flags and the digits alike.
  for (char& ch : high) ch = static_cast<char>(ch | 0x80);
  const Case cases[] = {
      {"QvkV32DB      64      1c", true, false, false, 100, 28, "3.2"},
      {"QvkV30EM    fd56    a000", true, true, true, 0xfd56, 0xa000, "3.0"},
      {"QvkV38DM       1       2", true, true, false, 1, 2, "3.8"},
      {"QvkV80EB ABCDEF0       9", true, false, true, 0xabcdef0, 9, "8.0"},
      {high, true, true, true, 100, 28, "3.2"},
      {"QvkV39DB      64      1c", false, false, false, 0, 0, ""},
      {"QvkV81DB      64      1c", false, false, false, 0, 0, ""},
      {"QvkV42DB      64      1c", false, false, false, 0, 0, ""},
      {"QvkW32DB      64      1c", false, false, false, 0, 0, ""},
      {"qvkV32DB      64      1c", false, false, false, 0, 0, ""},
  };
  for (const Case& k : cases) {
    const auto* h = reinterpret_cast<const unsigned char*>(k.hdr.data());
    EXPECT_EQ(Port_Compress::IsVexmarZipFormat(h), k.recognised) << k.hdr;
    EXPECT_EQ(Port_Compress::IsMimeEncoded(h), k.mime) << k.hdr;
    EXPECT_EQ(Port_Compress::IsEncrypted(h), k.encrypted) << k.hdr;
    EXPECT_EQ(Port_Compress::GetNumUnCompressedBytes(h), k.usize) << k.hdr;
    EXPECT_EQ(Port_Compress::GetNumCompressedBytes(h), k.psize) << k.hdr;
    // Filled beforehand so that a version text left untouched for an unrecognised header differs
    // from one that was emptied.
    Port::StringBase<char> version("x");
    Port_Compress::GetVersion(h, version);
    EXPECT_STREQ(version.GetBuffer(), k.version) << k.hdr;
    // The room is the larger of the two sizes: for the 3.8 header, 1 byte unpacked and 2 bytes of
    // payload give 2. An unrecognised header gives 0.
    EXPECT_EQ(Port_Compress::GetSizeofUnCompressedBuffer(h, 1), std::max(k.usize, k.psize)) << k.hdr;
  }
  EXPECT_FALSE(Port_Compress::IsVexmarZipFormat(nullptr));
  EXPECT_EQ(Port_Compress::GetNumHeaderBytes(), 24U);
  EXPECT_EQ(Port_Compress::GetHeaderSize(nullptr), 24U);
  // With 0 as second argument the data is taken as plain text, and its length is the answer.
  EXPECT_EQ(Port_Compress::GetSizeofUnCompressedBuffer(reinterpret_cast<const unsigned char*>("hello"), 0), 5U);

  unsigned char out[25];
  out[24] = 0xee;
  // One size shorter than its field and one that fills all eight digits, so the two fields touch
  // and no blank separates them.
  Port_Compress::GetHeaderData(3, 1, 1, 0, 0x1234, 0xfedcba98, out);
  EXPECT_EQ(Str(out, 24), "QvkV31EB    1234fedcba98");
  EXPECT_EQ(out[24], 0xee) << "exactly 24 bytes are written";
}

TEST(CompressHeader, RoomForRecords) {
  struct Case {
    std::size_t n;
    unsigned char compressed, mime;
    std::size_t room;
  };
  // A compressed record needs n, one percent of n rounded up, 12 and the 24 header bytes: 64854 +
  // 649 + 36 = 65539. Armour turns a size s into 4 * (s / 3 + 1) with whole division, applied to
  // the sum with the header: 1000 gives 1046, then 4 * 349 = 1396. For 3 bytes this is 8 and not
  // 4.
  const Case cases[] = {{1000, 1, 0, 1046}, {0, 1, 0, 36}, {64854, 1, 0, 65539}, {1000, 0, 0, 1000},
                        {1000, 0, 1, 1336}, {1000, 1, 1, 1396}, {3, 0, 1, 8}};
  for (const Case& k : cases)
    EXPECT_EQ(Port_Compress::GetSizeofCompressedBuffer(k.n, k.compressed, 0, k.mime), k.room)
        << k.n << " " << int(k.compressed) << " " << int(k.mime);
}

TEST(CompressRing, FourSlotsCyclePerThread) {
  EXPECT_EQ(Port_Compress::GetDataBufferSize(), 68648U);
  unsigned char* slots[8];
  // Eight calls go round the ring twice, so the test holds wherever earlier calls left it. A
  // caller may rely on a slot until the fourth call after the one that returned it.
  for (auto& s : slots) s = Port_Compress::GetDataBuffer();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(slots[i], slots[i + 4]) << i;
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(slots[i], slots[j]) << i << " " << j;
  }
  unsigned char* other = nullptr;
  bool zeroed = true;
  std::thread t([&] {
    other = Port_Compress::GetDataBuffer();
    // Read inside the thread, while its ring surely exists; after the join the pointer is merely
    // compared.
    for (std::size_t i = 0; i < Port_Compress::GetDataBufferSize(); ++i) zeroed = zeroed && other[i] == 0;
  });
  t.join();
  for (unsigned char* s : slots) EXPECT_NE(s, other);
  EXPECT_TRUE(zeroed) << "a thread's ring starts zeroed";
}

}  // namespace
