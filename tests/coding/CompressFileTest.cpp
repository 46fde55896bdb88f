// Port_Compress over files: Write and Read, walking records, the static
// readers, damaged and oversized records, a write that fails half way, the
// stored records of the built-in key and the key setting in child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "coding/CodingTestSupport.h"
#include "platform/IoFault.h"
#include "vexmar/coding/Compress.h"
#include "vexmar/streams/Stream.h"

namespace {

using namespace coding_test;

class CompressFile : public Scratch {
 protected:
  // `data` written by `c` into "name"; the descriptor, positioned at the start.
  int WriteRecords(Port_Compress& c, const std::string& name, const Bytes& data, std::size_t* written = nullptr) {
    const int fd = OpenWrite(name);
    const std::size_t n = c.Write(fd, data.data(), data.size());
    if (written != nullptr) *written = n;
    ::lseek(fd, 0, SEEK_SET);
    return fd;
  }
};

TEST_F(CompressFile, TwoHundredThousandBytesAreFourRecordsAndReadBack) {
  const Bytes data = Text(200000, 21);
  // Four records and more slot-taking calls than the ring has slots, with
  // every flag pair: a slot in use must never be handed out again.
  for (unsigned char e : {0, 1}) {
    for (unsigned char mime : {0, 1}) {
      const std::string what = "E" + std::to_string(e) + " M" + std::to_string(mime);
      Port_Compress c;
      c.SetCompressFlags(e, mime);
      std::size_t written = 0;
      const int fd = WriteRecords(c, "four.rec", data, &written);
      EXPECT_EQ(static_cast<long long>(written), static_cast<long long>(Contents(Path("four.rec")).size())) << what;
      EXPECT_EQ(Port_Compress::GetNumRecords(fd), 4) << what;
      EXPECT_EQ(Port_Compress::GetNumUnCompressedBytes(fd), 200000) << what;
      EXPECT_EQ(Port_Compress::GetNumCompressedBytes(fd), static_cast<long long>(written)) << what;

      unsigned char* hdr = nullptr;
      unsigned char* payload = nullptr;
      const std::size_t sizes[] = {64854, 64854, 64854, 200000 - 3 * 64854};
      ASSERT_EQ(Port_Compress::GetFirstRecord(fd, &hdr, &payload), Port_Compress::READ_RECORD) << what;
      for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_NE(hdr, nullptr) << what;
        EXPECT_EQ(payload, hdr + 24) << what;
        EXPECT_EQ(Port_Compress::GetNumUnCompressedBytes(hdr), sizes[i]) << what << " record " << i;
        const auto status = Port_Compress::GetNextRecord(fd, &hdr, &payload);
        EXPECT_EQ(status, i < 3 ? Port_Compress::READ_RECORD : Port_Compress::READ_EOF) << what << " after " << i;
      }
      EXPECT_EQ(hdr, nullptr) << what;
      EXPECT_EQ(payload, nullptr) << what;

      ::lseek(fd, 0, SEEK_SET);
      Bytes back(300000);
      Port_Compress reader;
      ASSERT_EQ(reader.Read(fd, back.data(), back.size()), 200000U) << what;
      back.resize(200000);
      EXPECT_TRUE(back == data) << what;
    }
  }
}

TEST_F(CompressFile, HeaderTestsOnADescriptorLeaveItWhereTheHeaderStarts) {
  Port_Compress c;
  c.SetCompressFlags(1, 1);
  const Bytes data = Text(1000, 22);
  const int fd = WriteRecords(c, "one.rec", data);
  EXPECT_TRUE(Port_Compress::IsVexmarZipFormat(fd, 0));
  EXPECT_TRUE(Port_Compress::IsMimeEncoded(fd, 0));
  EXPECT_TRUE(Port_Compress::IsEncrypted(fd, 0));
  ::lseek(fd, 5, SEEK_SET);
  EXPECT_FALSE(Port_Compress::IsVexmarZipFormat(fd, 0));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 5);
  Port::StringBase<char> version;
  Port_Compress::GetVersion(fd, version, 1);
  EXPECT_STREQ(version.GetBuffer(), "3.2");
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
  Bytes back(1000);
  EXPECT_EQ(c.Read(fd, back.data(), back.size()), 1000U);
  EXPECT_EQ(back, data);
}

TEST_F(CompressFile, ABufferTooSmallForTheNextRecordLeavesItForTheNextRead) {
  Port_Compress c;
  const Bytes data = Text(100000, 23);
  const int fd = WriteRecords(c, "two.rec", data);
  Messages m;
  Bytes small(1000);
  EXPECT_EQ(c.Read(fd, small.data(), small.size()), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::Read() : The buffer size is too small (specified 1000, needed 64854).\n"))
      << m.All();
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << "left at the record's header";
  // Room for the first record only: it stops before the second.
  Bytes first(70000);
  EXPECT_EQ(c.Read(fd, first.data(), first.size()), 64854U);
  Bytes rest(50000);
  EXPECT_EQ(c.Read(fd, rest.data(), rest.size()), 100000U - 64854U);
  first.resize(64854);
  first.insert(first.end(), rest.begin(), rest.begin() + (100000 - 64854));
  EXPECT_EQ(first, data);
}

TEST_F(CompressFile, DamagedRecordsStopReadingWithTheirError) {
  Port_Compress c;
  const Bytes data = Text(150000, 24);
  WriteRecords(c, "good.rec", data);
  const Bytes good = Contents(Path("good.rec"));
  const std::size_t second = 24 + Port_Compress::GetNumCompressedBytes(good.data());

  struct Case {
    const char* what;
    Bytes file;
    const char* message;
    bool walkFails;  // the records themselves are damaged, not only a payload
  };
  Bytes flipped = good;
  flipped[second + 40] ^= 0x5a;  // in the second record's payload
  Bytes junk = good;
  junk[second] = 'X';  // the second header is not one
  Bytes cut(good.begin(), good.begin() + static_cast<long>(second + 100));
  Bytes oversized = good;  // the second header names more than a ring slot
  Port_Compress::GetHeaderData(3, 2, 0, 0, 64854, 0x7fffffff, oversized.data() + second);
  Bytes shortHeader(good.begin(), good.begin() + static_cast<long>(second + 10));
  const Case cases[] = {
      {"flipped payload byte", flipped, "Port_Compress::UnCompress() : (Z_DATA_ERROR)", false},
      {"not a header", junk, "Port_Compress::Read() : This is not a VEXMAR ZIP file.\n", true},
      {"truncated payload", cut, "Port_Compress::Read() : Data corruption error.\n", true},
      {"oversized payload", oversized, "Port_Compress::Read() : Data corruption error.\n", true},
      {"truncated header", shortHeader, "Port_Compress::Read() : This is not a VEXMAR ZIP file.\n", true},
  };
  for (const Case& k : cases) {
    Make("bad.rec", k.file);
    const int fd = OpenRead("bad.rec");
    Messages m;
    Bytes out(400000);
    Port_Compress reader;
    EXPECT_EQ(reader.Read(fd, out.data(), out.size()), 0U) << k.what;
    EXPECT_TRUE(m.Has(k.message)) << k.what << ": " << m.All();
    EXPECT_EQ(Port_Compress::GetNumRecords(fd), k.walkFails ? -1 : 3) << k.what;
    EXPECT_EQ(Port_Compress::GetNumUnCompressedBytes(fd), k.walkFails ? -1 : 150000) << k.what;
  }
  // Walking the oversized record: status 0 and the corruption error, nothing overwritten past the slot.
  Make("big.rec", oversized);
  const int fd = OpenRead("big.rec");
  unsigned char* hdr = nullptr;
  unsigned char* payload = nullptr;
  Messages m;
  ASSERT_EQ(Port_Compress::GetFirstRecord(fd, &hdr, &payload), Port_Compress::READ_RECORD);
  EXPECT_EQ(Port_Compress::GetNextRecord(fd, &hdr, &payload), Port_Compress::READ_ERROR);
  EXPECT_EQ(hdr, nullptr);
  EXPECT_TRUE(m.Has("Port_Compress::GetNextRecord() : Data corruption error.\n")) << m.All();
}

TEST_F(CompressFile, AFailedWriteStopsAndReturnsZero) {
  const Bytes data = Text(1000, 25);
  Make("readonly.rec", {});
  Messages m;
  Port_Compress c;
  EXPECT_EQ(c.Write(OpenRead("readonly.rec"), data.data(), data.size()), 0U);
  EXPECT_TRUE(m.Has("Port_Compress::Write() : A record could not be written whole; 0 bytes of records were written "
                    "before it.\n"))
      << m.All();
  // A chunk that cannot be armoured stops it before anything is written.
  c.SetCompressFlags(0, 1);
  const Bytes noise = RandomBytes(60000, 26);
  const int fd = OpenWrite("mime.rec");
  EXPECT_EQ(c.Write(fd, noise.data(), noise.size()), 0U);
  EXPECT_TRUE(Contents(Path("mime.rec")).empty());
}

// An injected write fault: the n-th write lets only part of its bytes go.
struct ShortNthWrite {
  int left;
  static Port::platform::IoFault Hook(Port::platform::IoCall, std::size_t requested, void* context) {
    auto* self = static_cast<ShortNthWrite*>(context);
    if (--self->left > 0) return Port::platform::kNoFault;
    if (self->left == 0) return {static_cast<long long>(requested / 2), 0};
    return {0, 28};  // ENOSPC for whatever follows
  }
};

TEST_F(CompressFile, AShortWriteStopsWritingAndTheRecordsBeforeItStayReadable) {
  const Bytes data = Text(200000, 29);
  for (int failing : {1, 2, 4}) {
    const int fd = OpenWrite("short.rec");
    ShortNthWrite fault{failing};
    Port::platform::setIoFaultHook(Port::platform::IoCall::Write, &ShortNthWrite::Hook, &fault);
    Messages m;
    Port_Compress c;
    const std::size_t written = c.Write(fd, data.data(), data.size());
    Port::platform::setIoFaultHook(Port::platform::IoCall::Write, nullptr, nullptr);
    EXPECT_EQ(written, 0U) << "write " << failing;
    EXPECT_TRUE(m.Has("Port_Compress::Write() : A record could not be written whole;")) << m.All();
    // The whole records before the failed one read back.
    ::lseek(fd, 0, SEEK_SET);
    const std::size_t whole = static_cast<std::size_t>(failing - 1) * 64854;
    Bytes back(whole + 1);
    Port_Compress reader;
    Messages quiet;
    std::size_t got = 0;
    if (whole > 0) got = reader.Read(fd, back.data(), whole);
    EXPECT_EQ(got, whole) << "write " << failing;
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + static_cast<long>(got), data.begin())) << "write " << failing;
  }
}

// In a child: writes three incompressible chunks under a file size limit that
// the second record crosses; 0 when Write fails and the first record reads back.
int WriteUnderFileSizeLimit(const std::string& path) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 100000;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const Bytes noise = RandomBytes(3 * 64854, 27);  // about 65 kB a record
  const int out = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  Port_Compress c;
  if (c.Write(out, noise.data(), noise.size()) != 0) return 10;
  ::lseek(out, 0, SEEK_SET);
  Bytes back(64854);
  Port_Compress reader;
  if (reader.Read(out, back.data(), back.size()) != 64854) return 11;
  if (!std::equal(back.begin(), back.end(), noise.begin())) return 12;
  return 0;
}

TEST_F(CompressFile, AWriteCutShortByTheFileSizeLimitKeepsTheRecordsBeforeIt) {
  const std::string path = Path("limited.rec");
  EXPECT_EXIT(std::_Exit(WriteUnderFileSizeLimit(path)), ::testing::ExitedWithCode(0), "");
}

TEST_F(CompressFile, PayloadsAreZlibStreamsAndBase64AsPythonReadsThem) {
  if (!HaveCommand("python3")) GTEST_SKIP() << "no python3";
  const Bytes data = Text(30000, 28);
  Make("plain.bin", data);
  for (unsigned char mime : {0, 1}) {
    Port_Compress c;
    c.SetCompressFlags(0, mime);
    WriteRecords(c, "py.rec", data);
    const std::string script =
        "import sys,zlib,base64\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "n=int(d[16:24].decode().strip(),16)\n"
        "p=d[24:24+n]\n"
        "p=base64.b64decode(p,validate=True) if d[7:8]==b'M' else p\n"
        "sys.stdout.write('same' if zlib.decompress(p)==open(sys.argv[2],'rb').read() else 'differs')\n";
    std::ofstream(Path("check.py")) << script;
    const CommandResult r = RunCommand("python3 " + Path("check.py") + " " + Path("py.rec") + " " + Path("plain.bin"));
    EXPECT_TRUE(r.ok) << "mime " << int(mime);
    EXPECT_EQ(r.out, "same") << "mime " << int(mime);
  }
}

// The stored records of the built-in key: "The quick brown fox jumps over the lazy dog.\n" twenty times.
std::string FoxText() {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "The quick brown fox jumps over the lazy dog.\n";
  return text;
}

// 0 when every stored record reads back with the current key material.
int ReadStoredRecords() {
  const char* names[] = {"key30EB.rec", "key31EB.rec", "key32EB.rec", "key32EM.rec", "key80EB.rec"};
  int failed = 0;
  for (const char* name : names) {
    std::ifstream in(std::string(PORT_FIXTURES_DIR) + "/coding/" + name, std::ios::binary);
    const Bytes rec((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Port_Compress c;
    Bytes out(2000);
    const std::size_t n = rec.empty() ? 0 : c.UnCompress(out.data(), out.size(), rec.data(), rec.size());
    if (Str(out.data(), n) != FoxText()) ++failed;
  }
  return failed;
}

TEST(CompressKeySetting, StoredRecordsOfTheBuiltInKeyReadBack) {
  // This process may have the setting from outside; a child without it decides.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((::unsetenv("VMR_COMPRESS_KEY"), std::_Exit(ReadStoredRecords())), ::testing::ExitedWithCode(0), "");
}

class CompressKeySettingChild : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// In a child with the setting given: 0 when no stored record reads back,
// records of the set key round trip and the setting is not reported.
int UseSetKey() {
  ::setenv("VMR_COMPRESS_KEY", "0f1e2d3c4b5a6978", 1);
  Messages m;
  const int failed = ReadStoredRecords();
  Port_Compress c;
  c.SetCompressFlags(1, 0);
  const std::string text = FoxText();
  Bytes rec(4096);
  Bytes out(4096);
  const std::size_t n =
      c.Compress(rec.data(), rec.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
  Port_Compress reader;
  const bool roundTrip = Str(out.data(), reader.UnCompress(out.data(), out.size(), rec.data(), n)) == text;
  return failed == 5 && roundTrip && !m.Has("VMR_COMPRESS_KEY") ? 0 : 1;
}

// In a child with the malformed `value`: 0 when the stored records read back
// and the one message names the setting but not the value.
int UseMalformedKey(const char* value) {
  ::setenv("VMR_COMPRESS_KEY", value, 1);
  Messages m;
  const int failed = ReadStoredRecords();
  const bool named = m.Has("The setting VMR_COMPRESS_KEY is not 16 hexadecimal digits; the built-in key is used.\n");
  const bool hidden = *value == '\0' || !m.Has(value);
  return failed == 0 && named && m.Count() == 1 && hidden ? 0 : 1;
}

TEST_F(CompressKeySettingChild, ASetKeyIsUsedAndRecordsOfTheBuiltInKeyNoLongerRead) {
  EXPECT_EXIT(std::_Exit(UseSetKey()), ::testing::ExitedWithCode(0), "");
}

TEST_F(CompressKeySettingChild, AMalformedSettingIsReportedByNameOnceAndTheBuiltInKeyUsed) {
  for (const char* value : {"0f1e2d3c4b5a697", "0f1e2d3c4b5a6978aa", "0f1e2d3c4b5a697z", ""}) {
    EXPECT_EXIT(std::_Exit(UseMalformedKey(value)), ::testing::ExitedWithCode(0), "") << "value \"" << value << "\"";
  }
}

}  // namespace
