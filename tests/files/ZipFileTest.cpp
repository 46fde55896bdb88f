// Port::ZipFile and Port::FileDesc on archives that the test makes with the
// zip program: stored, deflated, empty, nested, names differing only in
// case, zip64, written to a pipe, damaged; seeking, extracting under
// injected faults, the archive cache from several threads, and records of
// Port_Compress read from an archive member.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "platform/IoFault.h"
#include "vexmar/coding/Compress.h"
#include "vexmar/files/FileDesc.h"
#include "vexmar/files/ZipFile.h"
#include "vexmar/streams/Stream.h"

namespace {

namespace fs = std::filesystem;
using Port::ZipFile;

std::string Lines(int n, const std::string& word) {
  std::string s;
  for (int i = 0; i < n; ++i) s += word + " line " + std::to_string(i) + "\n";
  return s;
}

// Gives each test its own folder: members are written under src, and archives go beside it. The
// order is Put, then Zip, which needs the members on disk, then OpenArchive.
class ZipArchives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers in the name keep test programs that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("port_zip_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    fs::create_directories(dir_ / "src");
  }
  void TearDown() override {
    // With an error code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void Put(const std::string& name, const std::string& bytes) const {
    const fs::path p = dir_ / "src" / name;
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before zip is run.
    std::ofstream(p, std::ios::binary) << bytes;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs zip in the source folder: `options` then the archive (in the test
  // folder) and `members`.
  void Zip(const std::string& archive, const std::string& options, const std::string& members) const {
    // Changing to the source folder first makes zip store member names relative to it, such as
    // "dir/two.txt". The archive path is absolute, so it still leads to the test folder.
    const std::string command = "cd '" + (dir_ / "src").string() + "' && zip -q " + options + " '" + Path(archive) +
                                "' " + members + " >/dev/null 2>&1";
    // A fatal failure here returns from Zip alone; the calling test goes on to its next statement.
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " (is the zip program installed? scripts/setup)";
  }

  // A fresh object of `archive`, opened, outside the cache.
  std::shared_ptr<ZipFile> OpenArchive(const std::string& archive) const {
    // Every call gives a separate object, so no test inherits an open member or a position through
    // GetInstance.
    auto zip = std::make_shared<ZipFile>(Path(archive).c_str());
    EXPECT_TRUE(zip->Open()) << archive;
    return zip;
  }

  // Reads from the current position in pieces of 1000 bytes, so longer members need several calls.
  // The loop stops on 0 or on a negative result, and the check after it tells a clean end from an
  // error.
  static std::string ReadAll(ZipFile& zip) {
    std::string out;
    char buf[1000];
    long long n;
    while ((n = zip.Read(buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(n, 0) << "the member ends cleanly";
    return out;
  }

  fs::path dir_;
};

TEST_F(ZipArchives, StoredDeflatedNestedZip64AndPipedMembersReadWhole) {
  const std::string text = Lines(3000, "alpha");
  Put("a.txt", text);
  Put("dir/sub/deep.txt", Lines(50, "deep"));
  struct Case {
    const char* what;
    const char* options;
    const char* members;
    const char* member;
    const char* expectedSource;
  };
  const Case cases[] = {
      {"stored", "-0", "a.txt", "a.txt", "a.txt"},
      {"deflated", "-9", "a.txt", "a.txt", "a.txt"},
      {"nested", "-r", "dir", "dir/sub/deep.txt", "dir/sub/deep.txt"},
      {"zip64", "-fz", "a.txt", "a.txt", "a.txt"},
      {"zip64 stored", "-fz -0", "a.txt", "a.txt", "a.txt"},
  };
  for (const Case& k : cases) {
    const std::string archive = std::string(k.what) + ".zip";
    Zip(archive, k.options, k.members);
    auto zip = OpenArchive(archive);
    ASSERT_TRUE(zip->OpenFile(k.member)) << k.what;
    const std::string expected = Contents((dir_ / "src" / k.expectedSource).string());
    // The uncompressed size is known as soon as the member is open, before anything is read.
    EXPECT_EQ(zip->SizeOf(), expected.size()) << k.what;
    EXPECT_EQ(ReadAll(*zip), expected) << k.what;
    EXPECT_EQ(zip->Tell(), static_cast<long>(expected.size())) << k.what;
    EXPECT_TRUE(zip->CloseFile()) << k.what;
    EXPECT_FALSE(zip->CloseFile()) << k.what << ": nothing open any more";
  }

  // Written to a pipe: sizes and CRC follow the data in descriptors.
  const std::string command = "cd '" + (dir_ / "src").string() + "' && zip -q - a.txt | cat > '" + Path("piped.zip") + "'";
  // The shell reports the status of cat, the last command in the pipe, so a failing zip would show
  // up only when the archive is opened.
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto piped = OpenArchive("piped.zip");
  ASSERT_TRUE(piped->OpenFile("a.txt"));
  EXPECT_EQ(ReadAll(*piped), text);
  EXPECT_TRUE(piped->CloseFile());
}

TEST_F(ZipArchives, ListingGivesNamesAndSizesAndKeepsTheOpenMember) {
  Put("one.txt", Lines(10, "one"));
  Put("dir/two.txt", Lines(400, "two"));
  Zip("list.zip", "-r", "one.txt dir");
  auto zip = OpenArchive("list.zip");
  ASSERT_TRUE(zip->OpenFile("dir/two.txt"));
  char head[5];
  // Five bytes are taken before the listing, so a listing that moved or closed the open member
  // would spoil the rest of the read.
  ASSERT_EQ(zip->Read(head, 5), 5);
  std::vector<ZipFile::MemberInfo> members;
  ASSERT_TRUE(zip->ListMembers(members));
  // Three entries come from two files, because -r also stores the folder "dir/" as a member of
  // size 0.
  ASSERT_EQ(members.size(), 3U);
  EXPECT_STREQ(members[0].name.GetBuffer(), "one.txt");
  EXPECT_EQ(members[0].size, Lines(10, "one").size());
  EXPECT_STREQ(members[1].name.GetBuffer(), "dir/");
  EXPECT_EQ(members[1].size, 0U);
  EXPECT_STREQ(members[2].name.GetBuffer(), "dir/two.txt");
  EXPECT_EQ(members[2].size, Lines(400, "two").size());
  EXPECT_LT(members[2].compressedSize, members[2].size);
  // The open member reads on, and rewinds to itself.
  EXPECT_EQ(std::string(head, 5) + ReadAll(*zip), Lines(400, "two"));
  EXPECT_EQ(zip->Rewind(), 0);
  EXPECT_EQ(ReadAll(*zip), Lines(400, "two"));

  // The empty archive: zip leaves its end record alone when the last member goes.
  Zip("empty.zip", "", "one.txt");
  // Removing the only member leaves an archive with no entries; an end record without a comment is
  // 22 bytes long.
  Zip("empty.zip", "-d", "one.txt");
  ASSERT_EQ(fs::file_size(Path("empty.zip")), 22U);
  auto empty = OpenArchive("empty.zip");
  // The vector still holds the three members from before, so ListMembers has to clear it and not
  // just append.
  EXPECT_TRUE(empty->ListMembers(members));
  EXPECT_TRUE(members.empty());
  EXPECT_FALSE(empty->OpenFile("anything"));
}

TEST_F(ZipArchives, MemberNamesMatchIgnoringCase) {
  Put("Readme.txt", "first\n");
  Put("other/README.TXT", "second\n");
  Zip("case.zip", "", "Readme.txt other/README.TXT");
  auto zip = OpenArchive("case.zip");
  struct Case {
    const char* asked;
    const char* content;  // null: not found
  };
  // The folder part ignores case too, and it decides between the two readme files. The extension
  // cannot be left out, and a backslash does not stand for a slash in a member name.
  const Case cases[] = {{"Readme.txt", "first\n"},         {"README.TXT", "first\n"},
                        {"readme.TXT", "first\n"},         {"OTHER/readme.txt", "second\n"},
                        {"other/README.TXT", "second\n"},  {"readme", nullptr},
                        {"other\\README.TXT", nullptr}};
  for (const Case& k : cases) {
    EXPECT_EQ(zip->LocateFile(k.asked), k.content != nullptr) << k.asked;
    // The member of the round before is still open here; opening another one needs no CloseFile in
    // between.
    ASSERT_EQ(zip->OpenFile(k.asked), k.content != nullptr) << k.asked;
    if (k.content != nullptr) {
      EXPECT_EQ(ReadAll(*zip), k.content) << k.asked;
    }
  }
}

TEST_F(ZipArchives, AFlippedByteFailsTheCrcAtCloseFile) {
  const std::string text = Lines(200, "crc");
  Put("c.txt", text);
  // zip64 entries too: stock minizip does not check their CRC itself.
  for (const char* options : {"-0", "-0 -fz"}) {
    Zip("flip.zip", options, "c.txt");
    std::string bytes = Contents(Path("flip.zip"));
    // The member is stored without compression, so its text can be found as it is in the archive's
    // bytes.
    const std::size_t at = bytes.find("crc line 100");
    ASSERT_NE(at, std::string::npos);
    // One letter changes and the length does not, so the archive's structure stays valid and only
    // the checksum no longer fits.
    bytes[at] = 'C';
    std::ofstream(Path("flip.zip"), std::ios::binary | std::ios::trunc) << bytes;
    auto zip = OpenArchive("flip.zip");
    ASSERT_TRUE(zip->OpenFile("c.txt")) << options;
    const std::string got = ReadAll(*zip);
    // Reading delivers the full length in spite of the damage; the failure is reported by
    // CloseFile, so its result has to be checked.
    EXPECT_EQ(got.size(), text.size()) << options;
    EXPECT_FALSE(zip->CloseFile()) << options;
    // Read again after a rewind: still damaged; read only in part: not judged.
    ASSERT_TRUE(zip->OpenFile("c.txt")) << options;
    char part[10];
    ASSERT_EQ(zip->Read(part, sizeof part), 10) << options;
    EXPECT_TRUE(zip->CloseFile()) << options;
    // zip would update an archive that already exists, so the damaged one is removed before the
    // next options build it anew.
    std::filesystem::remove(Path("flip.zip"));
  }
}

TEST_F(ZipArchives, ClosedArchivesAndAbsentMembersFailCleanly) {
  Put("x.txt", "x\n");
  Zip("closed.zip", "", "x.txt");
  ZipFile zip(Path("closed.zip").c_str());
  std::vector<ZipFile::MemberInfo> members;
  char buf[4];
  // The first round meets an object that was never opened, the second one that Close has shut
  // while a member was open. Both must answer alike.
  for (int round = 0; round < 2; ++round) {  // never opened, then closed again
    EXPECT_FALSE(zip.LocateFile("x.txt"));
    EXPECT_FALSE(zip.OpenFile("x.txt"));
    EXPECT_FALSE(zip.CloseFile());
    // Without a member Read returns -1, but Tell, SizeOf, Rewind and Seek return 0, so a 0 from
    // these does not prove that a member is open.
    EXPECT_EQ(zip.Read(buf, sizeof buf), -1);
    EXPECT_EQ(zip.Tell(), 0);
    EXPECT_EQ(zip.SizeOf(), 0U);
    EXPECT_EQ(zip.Rewind(), 0);
    EXPECT_EQ(zip.Seek(0, Port::SeekType::SeekEnd()), 0);
    EXPECT_FALSE(zip.ExtractFileAs(Path("out.txt").c_str()));
    EXPECT_FALSE(zip.ListMembers(members));
    ASSERT_TRUE(zip.Open());
    ASSERT_TRUE(zip.OpenFile("x.txt"));
    EXPECT_TRUE(zip.Close());
  }
  EXPECT_STREQ(zip.GetName().GetBuffer(), Path("closed.zip").c_str());
  ZipFile missing(Path("missing.zip").c_str());
  EXPECT_FALSE(missing.Open());
  // This file exists and can be read, so Open has to judge the content and not just the path.
  std::ofstream(Path("junk.zip")) << "not an archive";
  ZipFile junk(Path("junk.zip").c_str());
  EXPECT_FALSE(junk.Open());
}

TEST_F(ZipArchives, SeekReReadsToTheTargetAndReportsWhatItCannotReach) {
  const std::string text = Lines(100, "seek");  // 1290 bytes
  const long size = static_cast<long>(text.size());
  Put("s.txt", text);
  Zip("seek.zip", "-9", "s.txt");
  auto zip = OpenArchive("seek.zip");
  ASSERT_TRUE(zip->OpenFile("s.txt"));
  struct Case {
    long before;  // position read to first
    long offset;
    int whence;
    long position;
    bool typeError, offsetError;
  };
  // A target past the end stops at the size and reports both errors. A target before the start
  // stops at 0 and reports the offset error alone. From the end the offset is ignored: 999 lands
  // on the size without a message.
  const Case cases[] = {
      {0, 100, 0, 100, false, false},        {500, 100, 0, 100, false, false},
      {300, 50, 1, 350, false, false},       {300, -100, 1, 200, false, false},
      {100, 0, 2, size, false, false},       {100, 999, 2, size, false, false},
      {0, size, 0, size, false, false},      {0, size + 10, 0, size, true, true},
      {200, size, 1, size, true, true},      {200, -500, 0, 0, false, true},
      {200, -300, 1, 0, false, true},
  };
  for (const Case& k : cases) {
    testing_msg::CallLog log;
    testing_msg::RecordingDispatcher dispatcher(log);
    testing_msg::ScopedConnection connection(&dispatcher);
    // Each row starts from the beginning, so the position left by the row before does not matter.
    ASSERT_EQ(zip->Rewind(), 0);
    std::vector<char> skip(static_cast<std::size_t>(k.before) + 1);
    if (k.before > 0) {
      ASSERT_EQ(zip->Read(skip.data(), k.before), k.before);
    }
    const std::string row = "before " + std::to_string(k.before) + " offset " + std::to_string(k.offset) +
                            " whence " + std::to_string(k.whence);
    EXPECT_EQ(zip->Seek(k.offset, *Port::SeekType::IntToSeek(k.whence)), k.position) << row;
    EXPECT_EQ(zip->Tell(), k.position) << row;
    char next[4] = {};
    const long long n = zip->Read(next, 4);
    // At the end of the member the read gives 0 and both strings are empty; substr allows a start
    // equal to the size. The max keeps a -1 from turning into a huge length.
    EXPECT_EQ(std::string(next, static_cast<std::size_t>(std::max<long long>(n, 0))),
              text.substr(static_cast<std::size_t>(k.position), 4))
        << row;
    std::string all;
    for (const std::string& e : log.entries()) all += e + "\n";
    EXPECT_EQ(all.find("Seek Error : Requested Seek Type is not Valid (0x") != std::string::npos, k.typeError)
        << row << "\n" << all;
    // The message names the offset that was asked for, counted from the start. For 200 and -300
    // from the current position that is -100, while the new offset is 0; for 200 and +1290 it is
    // 1490 against 1290.
    const long target = k.whence == 0 ? k.offset : (k.whence == 1 ? k.before + k.offset : size);
    const std::string second = "Seek Error : Requested Offset = " + std::to_string(target) +
                               ", Does not Match New Offset = " + std::to_string(k.position) + "\n";
    // Rows without an error are checked too: there the message must be absent.
    EXPECT_EQ(all.find(second) != std::string::npos, k.offsetError) << row << "\n" << all;
    EXPECT_EQ(all.find("issueErrorMsg(Portability,Port_ZipFile,") != std::string::npos, k.typeError || k.offsetError)
        << row;
  }
}

TEST_F(ZipArchives, ADescriptorOnAnArchiveReadsTheMemberAndClosesNothing) {
  const std::string text = Lines(80, "desc");
  Put("d.txt", text);
  Zip("desc.zip", "", "d.txt");
  auto zip = OpenArchive("desc.zip");
  ASSERT_TRUE(zip->OpenFile("d.txt"));
  Port::FileDesc fd(zip);
  EXPECT_TRUE(fd.iszipfile());
  // As an int, a descriptor on an archive gives this fixed number, not one that the system handed
  // out. Without an archive it gives -1.
  EXPECT_EQ(static_cast<int>(fd), 3430008);
  EXPECT_EQ(fd.lseek(0, Port::SeekType::SeekEnd()), static_cast<long>(text.size()));
  EXPECT_EQ(fd.lseek(10, 0), 10);
  // The refused call leaves the position at 10, as the read through the copy shows next.
  EXPECT_EQ(fd.lseek(0, 7), -1) << "no such direction";
  Port::FileDesc copy(fd);
  char buf[6] = {};
  EXPECT_EQ(copy.read(buf, 5), 5);
  EXPECT_EQ(std::string(buf), text.substr(10, 5)) << "copies share the archive's position";
  EXPECT_EQ(fd.write("x", 1), -1);
  EXPECT_EQ(fd.close(), 0);
  // The seek to 10 and the copy's 5 bytes make 15. It can still be read after close because
  // closing such a descriptor does not touch the archive.
  EXPECT_EQ(zip->Tell(), 15) << "the archive and its member stay open";

  Port::FileDesc none;
  EXPECT_EQ(static_cast<int>(none), -1);
  EXPECT_FALSE(none.iszipfile());
  // Closing an empty descriptor succeeds, while reading from it fails.
  EXPECT_EQ(none.close(), 0);
  EXPECT_EQ(none.read(buf, 1), -1);
  // The constructor used decides the kind: a null archive pointer still makes a zip descriptor,
  // though one without a usable number.
  Port::FileDesc noArchive(std::shared_ptr<ZipFile>{});
  EXPECT_TRUE(noArchive.iszipfile());
  EXPECT_EQ(static_cast<int>(noArchive), -1);

  // A plain descriptor: the system's calls.
  const int raw = ::open(Path("plain.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Port::FileDesc file;
  file = raw;
  EXPECT_EQ(static_cast<int>(file), raw);
  EXPECT_EQ(file.write("hello world", 11), 11);
  // Five back from the end of 11 bytes is 6, the 'w' of "world".
  EXPECT_EQ(file.lseek(-5, Port::SeekType::SeekEnd()), 6);
  EXPECT_EQ(file.read(buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  // Assigning the archive drops the number but does not close it, so the system's descriptor is
  // still open for the close below.
  file = zip;
  EXPECT_TRUE(file.iszipfile());
  Port::FileDesc again(raw);
  EXPECT_EQ(again.close(), 0);
  // The object keeps its number after closing, so the second close reaches the system and fails
  // there.
  EXPECT_EQ(again.close(), -1) << "the descriptor is gone";
}

TEST_F(ZipArchives, TheCacheGivesOneObjectPerNameToEveryThread) {
  Put("t.txt", "t\n");
  Zip("cache.zip", "", "t.txt");
  Zip("cache2.zip", "", "t.txt");
  const std::string names[2] = {Path("cache.zip"), Path("cache2.zip")};
  // Each thread fills its own row, so the writes need no lock. The rows are read after the joins,
  // when all writes are finished.
  std::shared_ptr<ZipFile> seen[8][2];
  // The threads wait for this flag so that their first calls fall close together, when neither
  // archive is in the cache yet.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      // Odd threads ask for the archives in the opposite order: thread 1 takes index 1 and then 0.
      // Both names are thus asked for first at about the same time.
      for (int i = 0; i < 2; ++i) seen[t][(t + i) % 2] = ZipFile::GetInstance(names[(t + i) % 2].c_str());
    });
  }
  go = true;
  for (auto& th : threads) th.join();
  // Null pointers would compare equal in the loop below, so both results are checked first.
  ASSERT_NE(seen[0][0], nullptr);
  ASSERT_NE(seen[0][1], nullptr);
  EXPECT_NE(seen[0][0], seen[0][1]);
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(seen[t][i], seen[0][i]) << "thread " << t << " archive " << i;
  EXPECT_EQ(ZipFile::GetInstance(names[0].c_str()), seen[0][0]);

  // A name that is no archive is not cached, so a later call tries again.
  const std::string later = Path("later.zip");
  // The archive does not exist yet. Were this null result kept, the call after Zip would return it
  // again.
  EXPECT_EQ(ZipFile::GetInstance(later.c_str()), nullptr);
  Zip("later.zip", "", "t.txt");
  EXPECT_NE(ZipFile::GetInstance(later.c_str()), nullptr);
}

TEST_F(ZipArchives, NamesWithBackslashesOpenAsWithSlashes) {
  Put("b.txt", "b\n");
  Zip("back.zip", "", "b.txt");
  std::string name = Path("back.zip");
  // Every slash of the path is turned, not just the last, so opening depends on the whole name
  // being converted back.
  for (char& c : name)
    if (c == '/') c = '\\';
  ZipFile zip(name.c_str());
  ASSERT_TRUE(zip.Open());
  EXPECT_TRUE(zip.LocateFile("b.txt"));
}

// Injected faults: each call of the kind fails with EIO.
Port::platform::IoFault FailAlways(Port::platform::IoCall, std::size_t, void*) { return {0, 5}; }

// Sets the hook for one kind of call and clears it on leaving the scope, also when an assertion
// returns early. Otherwise the fault would reach into later checks and tests.
struct ScopedFault {
  explicit ScopedFault(Port::platform::IoCall call) : call_(call) {
    Port::platform::setIoFaultHook(call, &FailAlways, nullptr);
  }
  ~ScopedFault() { Port::platform::setIoFaultHook(call_, nullptr, nullptr); }
  Port::platform::IoCall call_;
};

TEST_F(ZipArchives, ExtractingReplacesTheTargetOnlyWhenEveryStepWorked) {
  const std::string text = Lines(2000, "extract");
  Put("e.txt", text);
  Zip("extract.zip", "-9", "e.txt");
  auto zip = OpenArchive("extract.zip");
  const std::string target = Path("target.txt");
  // Counts files left beside the target whose names add a dot and more to its own. The target has
  // no dot at its end and is not counted.
  const auto leftovers = [&] {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().rfind("target.txt.", 0) == 0) ++n;
    return n;
  };

  EXPECT_FALSE(zip->ExtractFileAs(target.c_str())) << "no member open";
  ASSERT_TRUE(zip->OpenFile("e.txt"));
  ASSERT_TRUE(zip->ExtractFileAs(target.c_str()));
  EXPECT_EQ(Contents(target), text);
  EXPECT_EQ(leftovers(), 0);

  // Write, close and rename fail in turn. After each, the old content must still be there and no
  // extra file may remain.
  for (Port::platform::IoCall call :
       {Port::platform::IoCall::Write, Port::platform::IoCall::Close, Port::platform::IoCall::Rename}) {
    std::ofstream(target, std::ios::trunc) << "keep me";
    // The first extraction took the whole member, so it is rewound to give each attempt the same
    // data.
    ASSERT_EQ(zip->Rewind(), 0);
    {
      // The fault lasts for the extraction alone; the test's own writing of the target and the
      // checks run without it.
      ScopedFault fault(call);
      EXPECT_FALSE(zip->ExtractFileAs(target.c_str())) << "fault " << static_cast<int>(call);
    }
    EXPECT_EQ(Contents(target), "keep me") << "fault " << static_cast<int>(call);
    EXPECT_EQ(leftovers(), 0) << "fault " << static_cast<int>(call);
  }
  ASSERT_EQ(zip->Rewind(), 0);
  EXPECT_FALSE(zip->ExtractFileAs(Path("no/such/dir/t.txt").c_str()));

  // A damaged member: the read or the CRC fails, and the target stays.
  std::string bytes = Contents(Path("extract.zip"));
  // 30 + 5 + 28 = 63, so the byte changed below is the one at offset 263.
  const std::size_t data = 30 + std::string("e.txt").size() + 28;  // inside the deflated data
  // XOR with 0x20 turns one bit over, so the byte is sure to differ while the archive keeps its
  // length.
  bytes[data + 200] = static_cast<char>(bytes[data + 200] ^ 0x20);
  std::ofstream(Path("damaged.zip"), std::ios::binary | std::ios::trunc) << bytes;
  auto damaged = OpenArchive("damaged.zip");
  ASSERT_TRUE(damaged->OpenFile("e.txt"));
  std::ofstream(target, std::ios::trunc) << "keep me";
  EXPECT_FALSE(damaged->ExtractFileAs(target.c_str()));
  EXPECT_EQ(Contents(target), "keep me");
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(ZipArchives, RecordsOfPortCompressReadFromAnArchiveMember) {
  // The 9000 lines come to 151890 bytes, which fill two records of 64854 and part of a third.
  std::string data = Lines(9000, "record");  // more than one record
  const int fd = ::open((dir_ / "src" / "data.rec").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Port_Compress writer;
  writer.SetCompressFlags(1, 1);
  ASSERT_GT(writer.Write(fd, reinterpret_cast<const unsigned char*>(data.data()), data.size()), 0U);
  ::close(fd);
  // The member is stored uncompressed, and the descriptor was closed before so that zip sees the
  // finished file.
  Zip("records.zip", "-0", "data.rec");
  auto zip = OpenArchive("records.zip");
  ASSERT_TRUE(zip->OpenFile("data.rec"));
  Port::FileDesc member(zip);
  // Adding 64853 before dividing rounds up: (151890 + 64853) / 64854 = 3, with the last record
  // only partly filled.
  EXPECT_EQ(Port_Compress::GetNumRecords(member), static_cast<long long>((data.size() + 64853) / 64854));
  EXPECT_EQ(Port_Compress::GetNumUnCompressedBytes(member), static_cast<long long>(data.size()));
  EXPECT_TRUE(Port_Compress::IsMimeEncoded(member, 1));
  // The buffer is 100 bytes larger than the data, so a reader that returned too much would show in
  // the count and not be cut off by the buffer.
  std::string back(data.size() + 100, '\0');
  Port_Compress reader;
  // The queries above have used the same member, so reading starts with an explicit seek to the
  // first record.
  member.lseek(0, Port::SeekType::SeekSet());
  ASSERT_EQ(reader.Read(member, reinterpret_cast<unsigned char*>(back.data()), back.size()), data.size());
  back.resize(data.size());
  EXPECT_EQ(back, data);
}

}  // namespace
