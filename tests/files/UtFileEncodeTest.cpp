// UT_FILEENCODE: loading plain and encoded files, reading, writing back.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "FileTree.h"
#include "messages/RecordingDispatcher.h"
#include "support/IoFaults.h"
#include "vexmar/files/File.h"
#include "vexmar/files/UtFileEncode.h"

namespace {

using UtFileEncodeTest = FileTree;

const std::string kFixtures = std::string(PORT_FIXTURES_DIR) + "/files/";

// Everything from the position on, as peek sees it.
std::string Rest(UT_FILEENCODE& f) {
  // The buffer holds 1 MiB, and longer data would be cut there. The count that peek returns trims
  // the string to what was really copied.
  std::string out(1 << 20, '\0');
  out.resize(f.peek(out.data(), out.size()));
  return out;
}

// Reads everything without losing the caller's place. An object already read to its end is left at
// offset 0 instead, because setfoffset refuses an offset equal to the size, and the rewind clears
// its end flag.
std::string All(UT_FILEENCODE& f) {
  const long at = f.getfoffset();
  f.rewind();
  std::string out = Rest(f);
  f.setfoffset(at);
  return out;
}

TEST_F(UtFileEncodeTest, TheStoredEncodedFileLoadsAndIsWrittenAlike) {
  const std::string plain = Contents(kFixtures + "encoded.plain");
  UT_FILEENCODE f;
  // No flag tells load that the file is encoded; it has to find that out from the file's first
  // bytes.
  ASSERT_TRUE(f.load((kFixtures + "encoded.dat").c_str()));
  EXPECT_EQ(All(f), plain);
  ASSERT_TRUE(f.dump(Path("again.dat").c_str(), 1));
  EXPECT_EQ(Contents(Path("again.dat")), Contents(kFixtures + "encoded.dat"))
      << "the encoded form is fixed: header 06 1E 43 00 09, moduli 13 and 7";
  ASSERT_TRUE(f.dump(Path("plain.txt").c_str(), 0));
  EXPECT_EQ(Contents(Path("plain.txt")), plain);
  EXPECT_EQ(All(f), plain) << "dumping leaves the data as they were";
}

TEST_F(UtFileEncodeTest, DumpThenLoadGivesTheBytesBack) {
  std::string bytes;
  // The values run through binary data as well as text: i = 0 gives a NUL, and i = 1 gives 7919 >>
  // 3 = 989 = 0x3DD, cut to the byte DD. The largest product, about 792 million, still fits an
  // int.
  for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>((i * 7919) >> 3));
  Make("src", bytes);
  for (const unsigned char encode : {0, 1}) {
    UT_FILEENCODE f;
    ASSERT_TRUE(f.load(Path("src").c_str()));
    ASSERT_TRUE(f.dump(Path("out").c_str(), encode));
    // Encoding changes bytes in place and adds just the five header bytes, so 100000 bytes become
    // 100005.
    EXPECT_EQ(Contents(Path("out")).size(), bytes.size() + (encode ? 5 : 0));
    UT_FILEENCODE g;
    ASSERT_TRUE(g.load(Path("out").c_str()));
    // Comparing to a bool keeps a failure from printing both 100000-byte strings.
    EXPECT_EQ(All(g) == bytes, true) << int(encode);
  }
}

TEST_F(UtFileEncodeTest, LoadAppendsAndKeepsThePosition) {
  Make("a", "one\n");
  Make("b", "two\n");
  UT_FILEENCODE f;
  ASSERT_TRUE(f.load(Path("a").c_str()));
  char line[16];
  // The count leaves out the line feed, but the position passes it: 3 is returned and the offset
  // becomes 4.
  EXPECT_EQ(f.readline(line, sizeof line), 3U);
  EXPECT_TRUE(f.geteof());
  ASSERT_TRUE(f.load(Path("b").c_str()));
  EXPECT_FALSE(f.geteof()) << "loading clears the end flag";
  // Offset 4 was the end of "one\n" and is now the first byte of the appended "two\n", so reading
  // goes on without a seek.
  EXPECT_EQ(f.getfoffset(), 4);
  EXPECT_EQ(f.readline(line, sizeof line), 3U);
  EXPECT_STREQ(line, "two");
  EXPECT_FALSE(f.load(Path("missing").c_str()));
  EXPECT_FALSE(f.load(Path().c_str())) << "a folder is no file";
  EXPECT_FALSE(f.load(nullptr));
}

TEST_F(UtFileEncodeTest, AFileShorterThanTheHeaderIsReportedAndLoadedPlain) {
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  // The connection is declared last and so goes first, before the dispatcher and the log that it
  // depends on.
  testing_msg::ScopedConnection connection(&dispatcher);
  // Each string is shorter than the five-byte header. The last one begins just as the header does,
  // yet its bytes must come back unchanged.
  for (const std::string& bytes : {std::string("\x06"), std::string(""), std::string("\x06\x1E\x43\x00")}) {
    // Clearing the log makes sure that the message checked below belongs to this round.
    log.clear();
    Make("short", bytes);
    UT_FILEENCODE f;
    ASSERT_TRUE(f.load(Path("short").c_str()));
    EXPECT_EQ(All(f), bytes);
    ASSERT_FALSE(log.entries().empty()) << bytes.size();
    // rfind with position 0 tests whether the entry begins with this text.
    EXPECT_EQ(log.last().rfind("issueInternalMsg(Portability,basutencodeimp,", 0), 0U) << log.last();
    EXPECT_NE(log.last().find("Number of bytes peeked does not match number of bytes requested.  "
                              "Corrupted file?\n"),
              std::string::npos);
  }
}

TEST(UtFileEncodeReadTest, LinesKeysAndPeeks) {
  UT_FILEENCODE f;
  f.writeline("a");
  f.writeline("b\n");
  // An empty or null line adds nothing, not even a line feed. Other lines get a line feed if they
  // do not already end in one, so "b\n" is not doubled.
  f.writeline("");
  f.writeline(nullptr);
  f.writeline("x\r\nkey=val;rest");
  EXPECT_EQ(All(f), "a\nb\nx\r\nkey=val;rest\n");
  char buf[32];
  EXPECT_EQ(f.readline(buf, sizeof buf), 1U);
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(f.readline(buf, sizeof buf), 1U);
  EXPECT_STREQ(buf, "b");
  EXPECT_EQ(f.readline(buf, sizeof buf), 1U) << "the carriage return goes with the line feed";
  EXPECT_STREQ(buf, "x");
  // Peeking does not move the position, so the readkey that follows still starts at the 'k'.
  EXPECT_EQ(f.peek(buf, 3), 3U);
  EXPECT_EQ(std::string(buf, 3), "key");
  // The terminator is part of the key and of its count, and the next read starts after it.
  EXPECT_EQ(f.readkey(buf, sizeof buf, "=;"), 4U);
  EXPECT_EQ(std::string(buf, 4), "key=");
  EXPECT_EQ(f.readkey(buf, 2, "=;"), 2U) << "the count stops a key";
  EXPECT_EQ(std::string(buf, 2), "va");
  // After "key=" and "va" were taken, "l;rest" and its line feed remain, which is 7 bytes. The ';'
  // does not stop this read because no terminators were given.
  EXPECT_EQ(f.readkey(buf, sizeof buf, nullptr), 7U) << "no terminator: up to the end";
  EXPECT_EQ(std::string(buf, 7), "l;rest\n");
  EXPECT_TRUE(f.geteof());
  // At the end all three readers return 0, and it takes a rewind to clear the end flag.
  EXPECT_EQ(f.readline(buf, sizeof buf), 0U);
  EXPECT_EQ(f.readkey(buf, sizeof buf, ";"), 0U);
  EXPECT_EQ(f.peek(buf, sizeof buf), 0U);
  EXPECT_TRUE(f.rewind());
  EXPECT_FALSE(f.geteof());
  EXPECT_EQ(f.readline(buf, 1), 1U) << "a line that fills the buffer is returned unterminated";
  EXPECT_EQ(buf[0], 'a');
  // The line feed left behind by the filled buffer comes back as a byte of its own, not as an
  // empty line.
  EXPECT_EQ(f.readline(buf, 1), 1U);
  EXPECT_EQ(buf[0], '\n');
}

TEST_F(UtFileEncodeTest, ANulByteEndsAKey) {
  // The explicit length keeps the NUL inside the string; without it the constructor would stop
  // after "ab".
  Make("nul", std::string("ab\0cd;e", 8));
  UT_FILEENCODE f;
  ASSERT_TRUE(f.load(Path("nul").c_str()));
  char buf[8];
  // The NUL ends the key as a terminator would: it is counted, and the next key starts behind it.
  EXPECT_EQ(f.readkey(buf, sizeof buf, ";"), 3U);
  EXPECT_EQ(std::string(buf, 3), std::string("ab\0", 3));
  EXPECT_EQ(f.readkey(buf, sizeof buf, ";"), 3U);
  EXPECT_EQ(std::string(buf, 3), "cd;");
}

TEST(UtFileEncodeReadTest, PositionsAndRangesAreChecked) {
  UT_FILEENCODE f;
  EXPECT_FALSE(f.rewind()) << "no data";
  f.writeline("abcdef");  // 7 bytes
  struct Case {
    long pos;
    bool moves;
  };
  // Seven bytes allow the offsets 0 to 6; 7, just past the last byte, is already refused. Every
  // row starts from 3, so a refused move shows as an unchanged 3.
  const Case cases[] = {{0, true}, {6, true}, {7, false}, {100, false}, {-1, false}, {-100, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(f.setfoffset(3));
    EXPECT_EQ(f.setfoffset(c.pos) != 0, c.moves) << c.pos;
    EXPECT_EQ(f.getfoffset(), c.moves ? c.pos : 3) << c.pos;
  }
  // Scrambling clips to the data and is undone by the same range.
  const std::string before = All(f);
  struct Range {
    long start;
    std::size_t count;
  };
  // The ranges cover a count of 0, a count running past the end, a start at or past the end, and a
  // negative start.
  const Range ranges[] = {{0, 0}, {2, 3}, {5, 100}, {7, 1}, {-3, 2}, {1000, 0}};
  for (const Range& r : ranges) {
    f.encodebuff(r.start, r.count);
    f.decodebuff(r.start, r.count);
    EXPECT_EQ(All(f), before) << r.start << "," << r.count;
  }
  // The range covers offsets 2 to 4, so the bytes on both sides must stay as they were.
  f.encodebuff(2, 3);
  const std::string scrambled = All(f);
  EXPECT_EQ(scrambled.substr(0, 2), "ab");
  EXPECT_EQ(scrambled.substr(5), "f\n");
  // k = 0, 1, 2 from the start of the range: amounts 0, 0, 0 (k mod 13 - k mod 7).
  EXPECT_EQ(scrambled.substr(2, 3), "cde");
  UT_FILEENCODE g;
  for (int i = 0; i < 10; ++i) g.writeline("0123456789");
  // A count of 0 means everything from the start offset on. Lines are 11 bytes, so offset 13 holds
  // the '2' of the second line. Its amount is 13 mod 13 - 13 mod 7 = 0 - 6, and offset 7 gets 7 -
  // 0.
  g.encodebuff(0, 0);
  const std::string s = All(g);
  EXPECT_EQ(static_cast<unsigned char>(s[7]), static_cast<unsigned char>('7' + 7 - 0));
  EXPECT_EQ(static_cast<unsigned char>(s[13]), static_cast<unsigned char>('2' + 0 - 6));
  EXPECT_EQ(static_cast<unsigned char>(s[6]), static_cast<unsigned char>('6' + 6 - 6));
}

TEST(UtFileEncodeReadTest, CopiesHoldTheirOwnData) {
  UT_FILEENCODE f;
  f.writeline("one");
  char buf[8];
  // Reading to the end first sets the offset to 4 and raises the end flag, so the copies have a
  // state to take over besides the bytes.
  f.readline(buf, sizeof buf);
  UT_FILEENCODE copy(f);
  UT_FILEENCODE assigned;
  assigned = f;
  f.writeline("two");
  EXPECT_EQ(copy.getfoffset(), 4);
  EXPECT_TRUE(copy.geteof());
  EXPECT_EQ(All(copy), "one\n");
  EXPECT_EQ(All(assigned), "one\n");
  assigned = assigned;
  EXPECT_EQ(All(assigned), "one\n");
  EXPECT_EQ(All(f), "one\ntwo\n");
}

TEST_F(UtFileEncodeTest, AFailedDumpKeepsTheOldFile) {
  const std::string old = "the old content\n";
  struct Fault {
    const char* what;
    long long budget;
  };
  // The new content is 500 lines of 24 bytes, 12000 in all, so each budget runs out before the
  // dump is done.
  const Fault faults[] = {{"nothing written", 0}, {"the header only", 5}, {"part of the data", 1000}};
  UT_FILEENCODE f;
  for (int i = 0; i < 500; ++i) f.writeline("line of the new content");
  for (const Fault& fault : faults) {
    for (const unsigned char encode : {0, 1}) {
      Make("target", old);
      unsigned char result;
      {
        // The budget covers the dump alone; the block ends before the checks and before the next
        // round writes its target again.
        ScopedWriteBudget budget(fault.budget, ENOSPC);
        result = f.dump(Path("target").c_str(), encode);
      }
      EXPECT_FALSE(result) << fault.what;
      // The error number must survive whatever cleaning up dump does after the failed write.
      EXPECT_EQ(Port::File::geterror(), ENOSPC) << fault.what;
      EXPECT_EQ(Contents(Path("target")), old) << fault.what;
      // The target is the only name in the folder, so no half-written file is left beside it.
      EXPECT_EQ(Names(), std::vector<std::string>{"target"}) << fault.what;
    }
  }
  {
    // Here all the writes succeed and only the close fails. That still counts as a failed dump,
    // and the old file stays.
    ScopedCallFault close(Port::platform::IoCall::Close, EIO);
    EXPECT_FALSE(f.dump(Path("target").c_str(), 1));
  }
  EXPECT_EQ(Contents(Path("target")), old);
  EXPECT_FALSE(f.dump(Path("no/such/dir").c_str(), 1));
  EXPECT_FALSE(f.dump(nullptr, 1));
  EXPECT_FALSE(f.dump(Path().c_str(), 0)) << "a folder is not replaced";
  EXPECT_TRUE(f.dump("/dev/null", 1)) << "a device is written, not replaced";
  ASSERT_TRUE(Exists("/dev/null"));
}

TEST_F(UtFileEncodeTest, DumpKeepsTheOldFilesPermissions) {
  // A newly made file would take its mode from the umask, so a dump that replaces the target has
  // to carry 0640 over.
  Make("target", "x");
  ::chmod(Path("target").c_str(), 0640);
  UT_FILEENCODE f;
  f.writeline("new");
  ASSERT_TRUE(f.dump(Path("target").c_str(), 0));
  EXPECT_EQ(std::filesystem::status(Path("target")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(Contents(Path("target")), "new\n");
}

}  // namespace

namespace {

TEST_F(UtFileEncodeTest, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  if (!PermissionsBind()) GTEST_SKIP() << "root makes files in read-only folders";
  // The folder is opened again at the end of the test, because its entries cannot be removed while
  // it is read-only.
  std::filesystem::create_directory(Path("locked"));
  const std::string target = Make("locked/target", "old");
  ::chmod(Path("locked").c_str(), 0555);
  UT_FILEENCODE f;
  f.writeline("new");
  // No file can be made beside the target here, so dump has to write into the target itself.
  EXPECT_TRUE(f.dump(target.c_str(), 0));
  EXPECT_EQ(Contents(target), "new\n");
  EXPECT_FALSE(f.dump(Path("locked/other").c_str(), 0)) << "no new file in a read-only folder";
  EXPECT_EQ(Port::File::geterror(), EACCES);
  // A copy in place keeps the source's permissions and time as well.
  const std::string source = Make("source", "copied");
  ::chmod(source.c_str(), 0604);
  // The first entry is the access time and the second the modification time, both 5000 seconds
  // after the epoch.
  const struct timespec past[2] = {{5000, 0}, {5000, 0}};
  ::utimensat(AT_FDCWD, source.c_str(), past, 0);
  EXPECT_TRUE(Port::File::copy_p(source.c_str(), target.c_str()));
  EXPECT_EQ(Contents(target), "copied");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0604U);
  EXPECT_EQ(st.st_mtime, 5000);
  ::chmod(Path("locked").c_str(), 0755);
}

}  // namespace
