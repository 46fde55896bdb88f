// Port::Stream: attaching, sharing, positioning, errors and the delete
// observer; Port::SeekType and Port::FileCallback.
#include "vexmar/streams/Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StreamFiles.h"
#include "platform/FileDescriptor.h"
#include "vexmar/foundation/StringBase.h"

namespace {

using Port::Stream;
namespace platform = Port::platform;

// Whether `fd` is an open descriptor.
bool IsOpen(int fd) {
  // Duplicating works only on an open descriptor, which makes it a test without side effects on
  // the file. The duplicate is closed at once so that the probe leaves nothing open.
  const int probe = platform::duplicateDescriptor(fd);
  if (probe < 0) return false;
  platform::closeDescriptor(probe);
  return true;
}

// Adds nothing to the shared fixture but gives the tests here a suite name of their own.
class StreamTestFiles : public StreamFiles {};

TEST(SeekTypeTest, ThreeSharedInstancesMapToAndFromIntegers) {
  // The order matters: the index in this array is the integer each instance must map to, 0 for the
  // start, 1 for the current position and 2 for the end.
  const Port::SeekType* all[] = {&Port::SeekType::SeekSet(), &Port::SeekType::SeekCurr(),
                                 &Port::SeekType::SeekEnd()};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(all[i]->SeekToInt(), i);
    // Compares addresses: the integer leads back to the one shared instance, not to an equal copy.
    // Integers outside 0 to 2 give null.
    EXPECT_EQ(Port::SeekType::IntToSeek(i), all[i]);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(all[i]->EqualTo(*all[j]), i == j) << i << " vs " << j;
  }
  EXPECT_EQ(Port::SeekType::IntToSeek(3), nullptr);
  EXPECT_EQ(Port::SeekType::IntToSeek(-1), nullptr);
}

TEST(FileCallbackTest, BaseCallbackAcceptsEveryName) {
  Port::FileCallback callback;
  EXPECT_TRUE(callback(Port::StringBase<char>("any/file.txt")));
  struct Stop : Port::FileCallback {
    bool operator()(const Port::StringBase<char>&) override { return false; }
  } stop;
  // Called through the base reference, so the false answer shows that the call operator is
  // virtual.
  Port::FileCallback& base = stop;
  EXPECT_FALSE(base(Port::StringBase<char>("x")));
}

TEST(StreamUnattached, AnswersAsAStreamWithoutInputOrOutput) {
  // Write access without a file: the stream still reports end of input, moves no bytes and returns
  // -1 for descriptor, size and position, yet its state stays 0 because nothing has failed.
  Stream s(Stream::Write);
  EXPECT_EQ(s.get_access(), Stream::Write);
  EXPECT_TRUE(s.geteof());
  EXPECT_EQ(s.getfid(), -1);
  EXPECT_EQ(s.getsize(), -1);
  EXPECT_EQ(s.getfoffset(), -1);
  EXPECT_FALSE(s.setfoffset(0));
  EXPECT_FALSE(s.seekend());
  EXPECT_FALSE(s.isRandomAccess());
  EXPECT_FALSE(s.is_compressed());
  EXPECT_EQ(s.getstate(), 0);
  EXPECT_EQ(s.get_zv_version(), "Qvk00EB");
  EXPECT_EQ(s.get_huf_version(), 'Q');
  EXPECT_EQ(s.get_pak_version(), 'v');
  unsigned char b[4];
  EXPECT_EQ(s.read(b, 4), 0u);
  EXPECT_EQ(s.peek(b, 4), 0u);
  EXPECT_EQ(s.write(b, 4), 0u);
  EXPECT_EQ(s.writeint32(1), 0u);
  EXPECT_FALSE(s.flush());
  EXPECT_EQ(Stream().get_access(), Stream::Read);
}

TEST(StreamErrors, EveryOperationClearsErrnoOnEntry) {
  Stream s(Stream::Read);
  // Any nonzero value would do. It stands in for an error left by earlier code, and finding 0
  // afterwards shows that the call wiped it even though it had no file to work on.
  errno = 33;
  s.getfid();
  EXPECT_EQ(Stream::geterror(), 0);
  errno = 33;
  EXPECT_EQ(s.readint32(), 0);
  EXPECT_EQ(Stream::geterror(), 0);
  // The pointer forms too, when handed nothing to fill.
  errno = 33;
  // The cast selects the pointer overload. The two readline calls below need theirs to choose
  // between the two string types.
  EXPECT_EQ(s.readint32(static_cast<int*>(nullptr)), 0u);
  EXPECT_EQ(Stream::geterror(), 0);
  errno = 33;
  EXPECT_EQ(s.readline(static_cast<std::string*>(nullptr)), 0);
  EXPECT_EQ(Stream::geterror(), 0);
  errno = 33;
  EXPECT_EQ(s.readline(static_cast<Port::StringBase<char>*>(nullptr)), 0);
  EXPECT_EQ(Stream::geterror(), 0);
  errno = 33;
  Stream::clearerror();
  EXPECT_EQ(errno, 0);
}

TEST_F(StreamTestFiles, NamesThatCannotBeOpenedLeaveErrnoFive) {
  const std::string missing = Path("missing.txt");
  Stream in(missing.c_str(), Stream::Read);
  // A missing file is reported as 5 and not as the system's ENOENT. The unwritable path, the
  // folder and the null name below give the same value.
  EXPECT_EQ(in.geterror(), 5);
  EXPECT_TRUE(in.geteof()) << "a stream that failed to open has no more input";
  EXPECT_EQ(in.readint32(), 0);
  // readint32 has cleared errno by now, so the stream's own state is what still tells of the
  // failed open.
  EXPECT_NE(in.getstate(), 0);

  Stream out(Path("no/such/dir/f.txt").c_str(), Stream::Write);
  EXPECT_EQ(Stream::geterror(), 5);
  EXPECT_EQ(out.writeint32(1), 0u);

  std::filesystem::create_directories(Path("folder"));
  // The system itself lets a directory be opened for reading, so the stream has to turn it down on
  // its own.
  Stream folder(Path("folder").c_str(), Stream::Read);
  EXPECT_EQ(Stream::geterror(), 5) << "a directory is not a file to read";
  EXPECT_EQ(folder.getsize(), -1);

  Stream later(Stream::Read);
  later.set_filename(missing.c_str());
  EXPECT_EQ(Stream::geterror(), 5);
  later.set_filename(nullptr);
  EXPECT_EQ(Stream::geterror(), 5);

  // The access is at fault here, not the name, and the error is EINVAL instead of 5.
  Stream nothing(Path("x.txt").c_str(), static_cast<Stream::Access>(0));
  EXPECT_EQ(Stream::geterror(), EINVAL) << "an access that neither reads nor writes";
  EXPECT_TRUE(nothing.geteof());
}

TEST(StreamErrors, AWriteThatTheDeviceRefusesMakesTheFlushFail) {
  const char* full = "/dev/full";  // every write fails with ENOSPC
  if (!std::filesystem::exists(full)) GTEST_SKIP() << "no " << full;
  for (bool byDescriptor : {false, true}) {
    SCOPED_TRACE(byDescriptor ? "by descriptor" : "by name");
    Stream s(full, Stream::Write);
    // Replaces the file opened by name with a descriptor that the stream takes over, so both ways
    // of attaching meet the same full device.
    if (byDescriptor) s.set_fid(platform::openDescriptor(full, Stream::WriteFlags));
    // The three bytes fit in the buffer and count as written. The device refuses them later, when
    // flush passes them on, and from then on the stream stays failed.
    EXPECT_EQ(s.write(reinterpret_cast<const unsigned char*>("abc"), 3), 3u) << "buffered";
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(Stream::geterror(), ENOSPC);
    EXPECT_NE(s.getstate(), 0);
    EXPECT_EQ(s.writeint32(1), 0u) << "a failed stream writes nothing more";
  }
  // Positioning writes the buffer out first: the failure must show there too.
  for (bool tell : {false, true}) {
    SCOPED_TRACE(tell ? "getfoffset" : "setfoffset");
    Stream s(full, Stream::Write);
    // Leaves three bytes waiting in the buffer, so that the position call below has something to
    // write out and can fail.
    s.write(reinterpret_cast<const unsigned char*>("abc"), 3);
    if (tell) {
      EXPECT_EQ(s.getfoffset(), -1);
    } else {
      EXPECT_FALSE(s.setfoffset(0));
    }
    EXPECT_NE(s.getstate(), 0) << "the bytes were lost";
  }
}

TEST_F(StreamTestFiles, PositionSizeAndEndOfFile) {
  // Each digit equals its own offset, so every character read below also tells where the stream
  // stood.
  const std::string p = Make("pos.bin", "0123456789");
  Stream in(p.c_str(), Stream::Read);
  EXPECT_TRUE(in.isRandomAccess());
  EXPECT_EQ(in.getfid(), -1) << "attached by name";
  EXPECT_EQ(in.getsize(), 10);
  EXPECT_EQ(in.getfoffset(), 0) << "getsize moves back";
  EXPECT_EQ(in.readchar(), '0');
  EXPECT_EQ(in.getsize(), 10);
  // Reading '1' after '0' shows that measuring the size in between did not move the position.
  EXPECT_EQ(in.readchar(), '1');
  unsigned char b[4];
  // Two characters have been read, so the peek covers offsets 2 to 5 and the position stays at 2.
  EXPECT_EQ(in.peek(b, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "2345");
  EXPECT_EQ(in.getfoffset(), 2);
  EXPECT_TRUE(in.setfoffset(7));
  EXPECT_EQ(in.readchar(), '7');
  // After '7' the position is 8, which leaves two bytes, so a request for four returns 2.
  EXPECT_EQ(in.peek(b, 4), 2u) << "peek up to the end";
  EXPECT_FALSE(in.geteof()) << "peek moves back before the end";
  // Asks for more than the two bytes left. Unlike the peek before it, this read marks the end as
  // met, and seekstart clears the mark again.
  EXPECT_EQ(in.read(b, 4), 2u);
  EXPECT_TRUE(in.geteof());
  EXPECT_EQ(in.getfoffset(), 10) << "the position is known at the end";
  EXPECT_TRUE(in.seekstart());
  EXPECT_FALSE(in.geteof());
  EXPECT_EQ(in.readchar(), '0');
  EXPECT_TRUE(in.seekend());
  EXPECT_EQ(in.read(b, 1), 0u);
  EXPECT_TRUE(in.geteof());
  EXPECT_EQ(in.getsize(), 10);
  EXPECT_EQ(in.peek(b, 1), 0u);
  EXPECT_TRUE(in.geteof()) << "measuring and peeking at the end leave the end met";
  EXPECT_FALSE(in.setfoffset(-5));
  EXPECT_TRUE(in.setfoffset(3)) << "a failed seek leaves the stream usable";
  EXPECT_EQ(in.readchar(), '3');

  Stream out(Path("out.bin").c_str(), Stream::Write);
  EXPECT_TRUE(out.isRandomAccess());
  EXPECT_EQ(out.write(reinterpret_cast<const unsigned char*>("abcde"), 5), 5u);
  EXPECT_EQ(out.getfoffset(), 5);
  EXPECT_EQ(out.getsize(), -1) << "no input stream";
  // Goes back to offset 1, so 'X' replaces 'b' and gives aXcde. The '!' then goes after the last
  // byte, for aXcde! in the file.
  EXPECT_TRUE(out.setfoffset(1));
  out.writechar('X');
  EXPECT_TRUE(out.seekend());
  out.writechar('!');
  // The file is read back through a separate stream while this one is still open, so the bytes
  // have to leave the buffer first.
  EXPECT_TRUE(out.flush(true));
  EXPECT_EQ(Contents(Path("out.bin")), "aXcde!");
  EXPECT_TRUE(out.geteof()) << "no input stream";
}

TEST_F(StreamTestFiles, LargeReadsPastTheBufferKeepContentAndPosition) {
  // The odd 17 bytes bring the size to 307217, so the last read can't end on a round block
  // boundary.
  std::string data(300 * 1024 + 17, '\0');
  // Neighbouring bytes differ by 16 or 17 (the pattern starts 0, 16, 32, 49), so a block that
  // lands one byte off no longer matches.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) >> 3);
  const std::string p = Make("large.bin", data);
  const int fd = platform::openDescriptor(p.c_str(), Stream::ReadFlags);
  Stream byName(p.c_str(), Stream::Read);
  Stream byFd(Stream::Read);
  byFd.set_fid(fd);
  for (Stream* s : {&byName, &byFd}) {
    SCOPED_TRACE(s == &byFd ? "by descriptor" : "by name");
    // Ten spare bytes give the last read room to ask for more than the file holds.
    std::string got(data.size() + 10, '\0');
    auto* at = reinterpret_cast<unsigned char*>(got.data());
    ASSERT_EQ(s->read(at, 10), 10u);                      // fills the buffer
    ASSERT_EQ(s->read(at + 10, 100 * 1024), 100u * 1024);  // rest of the buffer, then the file
    EXPECT_EQ(s->getfoffset(), 10 + 100 * 1024);
    EXPECT_EQ(s->readchar(), data[10 + 100 * 1024]);
    // The readchar above moved one byte on. Going back lets the next read join the first two
    // without a gap.
    EXPECT_TRUE(s->setfoffset(10 + 100 * 1024));
    // 307217 - 10 - 102400 = 204807 bytes are left. The read below asks for 204817 and must return
    // 204807.
    const std::size_t rest = data.size() - 10 - 100 * 1024;
    EXPECT_EQ(s->read(at + 10 + 100 * 1024, rest + 10), rest) << "a large read ends at the end";
    EXPECT_TRUE(s->geteof());
    got.resize(data.size());
    // Compared as a plain truth value, so a mismatch doesn't print 300 KB of bytes.
    EXPECT_TRUE(got == data);
    // Starts again at offset 5 after the end was met. The buffer's first 70 KiB are then compared
    // with the data from offset 5 on.
    EXPECT_TRUE(s->setfoffset(5));
    EXPECT_EQ(s->read(at, 70 * 1024), 70u * 1024);
    EXPECT_EQ(got.compare(0, 70 * 1024, data, 5, 70 * 1024), 0);
    EXPECT_EQ(s->getsize(), static_cast<long long>(data.size()));
  }
}

TEST_F(StreamTestFiles, AccessCodesChooseTheFileModeAndWritePlainBytes) {
  // One row: the access to open with, what the file holds beforehand and what it must hold after
  // "new" is written.
  struct Case {
    Stream::Access access;
    const char* before;  // null: no file yet
    const char* after;
  };
  // Without Append the old content is replaced, so "old" becomes "new"; with it the result is
  // "oldnew". Compression and version bits change nothing in the bytes, and Compressed without
  // Write still opens for writing.
  const std::vector<Case> cases = {
      {Stream::Write, "old", "new"},
      {Stream::Write, nullptr, "new"},
      {Stream::Append, "old", "oldnew"},
      {Stream::Append, nullptr, "new"},
      {Stream::AppendCompressed, "old", "oldnew"},
      {Stream::AppendCompressed, "", "new"},
      {Stream::AppendCompressed, nullptr, "new"},
      {Stream::Write | Stream::Compressed, "old", "new"},
      {Stream::Compressed, "old", "new"},
      {Stream::Write | Stream::Version33, "old", "new"},
      {Stream::Write | Stream::Version37, "old", "new"},
      {static_cast<Stream::Access>(Stream::Write | 0x40), "old", "new"},
      {static_cast<Stream::Access>(Stream::Write | 0x50), "old", "new"},
      {static_cast<Stream::Access>(Stream::Write | 0x60), "old", "new"},
      {Stream::Write | Stream::Version38, "old", "new"},
      {Stream::Write | Stream::Version50, "old", "new"},
      {Stream::Write | Stream::Version51, "old", "new"},
      {Stream::Write | Stream::Version60, "old", "new"},
      {Stream::Write | Stream::Version61, "old", "new"},
      {Stream::Write | Stream::Version62, "old", "new"},
      {Stream::Write | Stream::Version64, "old", "new"},
      {Stream::Write | Stream::Version65, "old", "new"},
      {Stream::Write | Stream::Version80, "old", "new"},
      {Stream::Write | Stream::Compressed | Stream::Version80, "old", "new"},
      {Stream::Append | Stream::Compressed, "old", "oldnew"},
  };
  for (const Case& c : cases) {
    for (bool byDescriptor : {false, true}) {
      const std::string p = Path("access.bin");
      // Both rounds of a row use the same name, and a null "before" requires that no file exists.
      std::filesystem::remove(p);
      if (c.before) Make("access.bin", c.before);
      {
        const bool append = (c.access & (Stream::Append)) != 0;
        if (byDescriptor) {
          // As a file opener would: flags from the Append and Write bits.
          const int flags = append ? Stream::AppendFlags : Stream::WriteFlags | Stream::Truncate;
          const int fd = platform::openDescriptor(p.c_str(), flags);
          // Numbers 0 to 2 would be taken for the standard streams, which are handled differently.
          ASSERT_GE(fd, 3);
          Stream s(fd, c.access);
          // Closed before anything is written: the stream works on its own duplicate, so the write
          // below must still reach the file.
          platform::closeDescriptor(fd);
          EXPECT_EQ(s.geterror(), 0) << "access 0x" << std::hex << static_cast<int>(c.access);
          EXPECT_EQ(s.write(reinterpret_cast<const unsigned char*>("new"), 3), 3u);
          EXPECT_FALSE(s.is_compressed());
          EXPECT_EQ(s.get_zv_version(), "Qvk00EB");
        } else {
          Stream s(p.c_str(), c.access);
          EXPECT_EQ(s.geterror(), 0);
          EXPECT_EQ(s.write(reinterpret_cast<const unsigned char*>("new"), 3), 3u);
          EXPECT_FALSE(s.is_compressed());
        }
      }
      // Read after the stream's block has ended, because its destructor writes out the buffered
      // bytes.
      EXPECT_EQ(Contents(p), c.after) << "access 0x" << std::hex << static_cast<int>(c.access)
                                      << (byDescriptor ? " by descriptor" : " by name");
    }
  }
}

TEST_F(StreamTestFiles, ReadAccessWinsOverEveryOtherBit) {
  const std::string p = Make("r.txt", "data");
  // Opening for writing would empty the file. It still holds "data" at the end, so the Write and
  // Append bits had no effect beside Read.
  Stream s(p.c_str(), static_cast<Stream::Access>(Stream::Read | Stream::Write | Stream::Append));
  EXPECT_EQ(s.write(reinterpret_cast<const unsigned char*>("x"), 1), 0u);
  std::string line;
  EXPECT_EQ(s.readline(line), 4);
  EXPECT_EQ(line, "data");
  EXPECT_EQ(Contents(p), "data");
}

TEST_F(StreamTestFiles, OtherDescriptorsAreDuplicatedAndOwnedByTheStream) {
  const std::string p = Make("fd.txt", "abcdef");
  const int fd = platform::openDescriptor(p.c_str(), Stream::ReadFlags);
  ASSERT_GE(fd, 3);
  int own;
  {
    Stream s(fd, Stream::Read);
    // The constructor works on a duplicate with a number of its own. The caller's descriptor is
    // neither used up nor closed.
    own = s.getfid();
    EXPECT_NE(own, fd);
    EXPECT_TRUE(IsOpen(own));
    EXPECT_EQ(s.readchar(), 'a');
    {
      Stream copy(s);
      Stream assigned(Stream::Write);
      // Assignment drops what the target had and joins the shared file: three streams now stand on
      // one descriptor and one position.
      assigned = copy;
      EXPECT_EQ(assigned.getfid(), own);
      EXPECT_EQ(copy.readchar(), 'b') << "copies share one position";
    }
    EXPECT_TRUE(IsOpen(own)) << "a destroyed copy leaves the file open";
    // 'a' was read here and 'b' through the copy, so the shared position is now at 'c'.
    EXPECT_EQ(s.readchar(), 'c');
  }
  EXPECT_FALSE(IsOpen(own)) << "the last copy closes its descriptor";
  EXPECT_TRUE(IsOpen(fd)) << "the caller keeps the descriptor it passed";

  // set_fid takes the descriptor over. (The stream above read ahead through
  // the shared position.)
  ASSERT_EQ(platform::seekDescriptor(fd, 3, 0), 3);
  {
    Stream s(Stream::Read);
    // Unlike the constructor, set_fid keeps this very number and becomes its owner, so the caller
    // must not close it any more.
    s.set_fid(fd);
    EXPECT_EQ(s.getfid(), fd);
    EXPECT_EQ(s.readchar(), 'd') << "the descriptor's position is kept";
    Stream survivor(s);
    // Lets go of this stream's share only. The survivor keeps the descriptor open and reads on at
    // 'e'; it is closed once the survivor goes too.
    s.reset();
    EXPECT_EQ(s.getfid(), -1);
    EXPECT_EQ(survivor.readchar(), 'e');
  }
  EXPECT_FALSE(IsOpen(fd));

  // The number isn't open, so no duplicate can be made and the stream stays unattached with EBADF.
  Stream bad(99999, Stream::Read);
  EXPECT_EQ(bad.geterror(), EBADF);
  EXPECT_EQ(bad.getfid(), -1);
  Stream negative(Stream::Read);
  negative.set_fid(-1);
  EXPECT_EQ(Stream::geterror(), EBADF);

  const int taken = platform::openDescriptor(p.c_str(), Stream::ReadFlags);
  Stream neither(static_cast<Stream::Access>(0));
  // Ownership passes even when the access allows no use of the descriptor. It is closed right
  // here, since the caller has given it up and would otherwise leak it.
  neither.set_fid(taken);
  EXPECT_EQ(Stream::geterror(), EINVAL);
  EXPECT_EQ(neither.get_access(), 0);
  EXPECT_EQ(Stream::geterror(), EINVAL) << "the accessor leaves errno alone";
  EXPECT_EQ(neither.getfid(), -1);
  EXPECT_FALSE(IsOpen(taken)) << "a descriptor handed over is closed even when unused";
}

TEST_F(StreamTestFiles, ACopiedDescriptorNeverTakesAFreedStandardSlot) {
  // With descriptor 0 closed, the copy made for the stream must not become
  // 0 and be taken for the standard input.
  const std::string p = Make("slot.txt", "file");
  // Runs in a child process, because closing descriptor 0 would take the standard input away from
  // the test program itself. The child exits with 0 if the stream got a number above 2 and read
  // the 'f'.
  EXPECT_EXIT(
      {
        const int fd = platform::openDescriptor(p.c_str(), Stream::ReadFlags);
        platform::closeDescriptor(0);
        Stream s(fd, Stream::Read);
        std::exit(s.getfid() > 2 && s.readchar() == 'f' ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(StreamTestFiles, DescriptorsZeroOneTwoAreTheStandardStreams) {
  // Here "input" says whether the descriptor is the standard input, which depends on its number
  // and not on the access asked for.
  struct Case {
    int fd;
    Stream::Access access;
    bool input;
  };
  // The second and fourth rows ask for the wrong direction on purpose: 0 opened for writing still
  // counts as input, and 1 opened for reading doesn't.
  const Case cases[] = {{0, Stream::Read, true},  {0, Stream::Write, true},
                        {1, Stream::Write, false}, {1, Stream::Read, false},
                        {2, Stream::Write, false}};
  for (const Case& c : cases) {
    Stream s(c.fd, c.access);
    SCOPED_TRACE("descriptor " + std::to_string(c.fd));
    // The number stays as passed, where other descriptors would be duplicated.
    EXPECT_EQ(s.getfid(), c.fd);
    EXPECT_FALSE(s.isRandomAccess());
    EXPECT_EQ(s.getfoffset(), -1);
    EXPECT_FALSE(s.seekstart());
    EXPECT_EQ(s.getstate(), 0);
    EXPECT_EQ(s.get_zv_version(), "Qvk00EB");
    unsigned char b[4];
    EXPECT_EQ(s.peek(b, 4), 0u) << "no random access";
    // For descriptor 0 the end and the size depend on what the test program was started with, so
    // they are checked just for the two output streams.
    if (!c.input) {
      EXPECT_TRUE(s.geteof());
      EXPECT_EQ(s.getsize(), -1);
    }
  }
  // The standard streams are not closed by their streams.
  { Stream s(1, Stream::Write); }
  EXPECT_TRUE(IsOpen(1));
  Stream s(Stream::Write);
  // set_fid normally means that the stream closes the descriptor later. The standard ones are
  // exempt, so 2 survives the reset.
  s.set_fid(2);
  s.reset();
  EXPECT_TRUE(IsOpen(2));

  // Capture has to begin before the stream writes. The block below ends before the text is
  // fetched, so the stream's destructor has flushed by then.
  testing::internal::CaptureStdout();
  {
    Stream out(1, Stream::Write);
    out << "to standard output " << 7 << Stream::endl;
    // Written high byte first: 0x41 is 'A' and 0x42 is 'B', hence the "AB" at the end of the
    // expected text.
    out.writeint16(0x4142);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to standard output 7\nAB");
}

// Eight threads each write through a copy of one stream, one thread at a
// time, and then all destroy their copies at once: each destructor flushes
// the shared stream and calls the observer, and the file holds every line
// exactly once, in the order written.
TEST_F(StreamTestFiles, CopiesMayBeDestroyedOnManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  const std::string path = Path("shared.txt");
  // Atomic because the observer runs in whichever thread destroys a copy, several at the same
  // time.
  std::atomic<int> observed{0};
  std::string expected;
  {
    Stream original(path.c_str(), Stream::Write);
    // Set on the original before the copies are made, and called for them as well.
    original.set_delete_observer([&observed](const Stream*) { return ++observed > 0; });
    std::vector<std::unique_ptr<Stream>> copies;
    // The copies are made here, before any thread starts. Later each thread touches just its own
    // slot of the vector, so the vector needs no lock.
    for (int t = 0; t < kThreads; ++t) copies.push_back(std::make_unique<Stream>(original));
    std::mutex turn;  // writing: one thread at a time
    std::vector<int> order;
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        {
          const std::lock_guard<std::mutex> lock(turn);
          *copies[static_cast<std::size_t>(t)] << "line of thread " << t << " " << std::string(200, static_cast<char>('a' + t)).c_str() << "\n";
          // Recorded under the same lock as the write, so this list matches the order of the lines
          // in the file, whichever thread came first.
          order.push_back(t);
        }
        // Counts up outside the lock. The loop below holds each thread back until the count
        // reaches 8, so the destructors run as close together as possible.
        ++written;
        while (written.load() < kThreads) std::this_thread::yield();  // then all at once
        copies[static_cast<std::size_t>(t)].reset();
      });
    }
    for (std::thread& th : threads) th.join();
    // The original is still alive here, so the count is 8. Its own destruction after the block
    // makes it 9.
    EXPECT_EQ(observed.load(), kThreads) << "each copy's destructor calls the observer";
    for (int t : order) expected += "line of thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)) + "\n";
    // Read while the original is still open, so the lines can't owe their presence to its final
    // flush.
    EXPECT_EQ(Contents(path), expected) << "every copy flushed before it went";
  }
  EXPECT_EQ(Contents(path), expected);
  EXPECT_EQ(observed.load(), kThreads + 1);
}

TEST_F(StreamTestFiles, DeleteObserverSeesEachStreamBeingDestroyed) {
  std::vector<const Stream*> seen;
  // Holds a reference to the list, so each stream it is set on has to be destroyed before the list
  // is.
  auto record = [&seen](const Stream* s) {
    seen.push_back(s);
    return true;
  };
  const Stream* first;
  const Stream* second;
  {
    Stream a(Path("obs.txt").c_str(), Stream::Write);
    a.set_delete_observer(record);
    // The addresses are kept for comparison only. Once the streams are gone they must not be
    // followed.
    first = &a;
    {
      Stream b(a);
      second = &b;
      b << "x";
    }
    // Stops the test on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], second);
    EXPECT_EQ(Contents(Path("obs.txt")), "x") << "each destructor flushes";
    // Written after the copy is gone, which works only if the copy's destructor flushed the shared
    // file without closing it.
    a << "y";
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], first);
  EXPECT_EQ(Contents(Path("obs.txt")), "xy") << "the copy's destructor left the shared file open";

  seen.clear();
  int replaced = 0;
  {
    Stream c(Stream::Read);
    c.set_delete_observer([&replaced](const Stream*) { return ++replaced > 0; });
    // A stream holds one observer at a time: the counter set before stays at 0 and the list gets a
    // single entry.
    c.set_delete_observer(record);
  }
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(seen.size(), 1u) << "the second observer replaced the first";

  seen.clear();
  {
    Stream d(Stream::Read);
    d.set_delete_observer(record);
    d.reset();
    Stream e(Stream::Read);
    e.set_delete_observer(record);
    e.set_delete_observer(nullptr);
    Stream f(Stream::Read);
    // An exception that left a destructor would end the whole program, so simply getting past this
    // block shows that it was caught inside.
    f.set_delete_observer([](const Stream*) -> bool { throw 1; });
  }
  EXPECT_TRUE(seen.empty()) << "reset and an empty observer drop it; a throwing one is contained";
}

TEST_F(StreamTestFiles, BackslashesInNamesSeparateDirectories) {
  std::filesystem::create_directories(Path("sub"));
  Make("sub/inner.txt", "in");
  // To the system a backslash is an ordinary character in a name. Unless the stream turned it into
  // a slash, this would name a file that doesn't exist.
  const std::string name = Path("sub") + "\\inner.txt";
  Stream in(name.c_str(), Stream::Read);
  EXPECT_EQ(in.geterror(), 0) << name;
  EXPECT_EQ(in.readchar(), 'i');
  {
    // Untranslated, this would create a file called "sub\out.txt" beside the folder instead of
    // out.txt inside it, so the result is looked up with a slash.
    Stream out((Path("sub") + "\\out.txt").c_str(), Stream::Write);
    out << "written";
  }
  EXPECT_EQ(Contents(Path("sub/out.txt")), "written");
}

TEST_F(StreamTestFiles, SetFilenameReplacesTheFileAndKeepsTheAccess) {
  const std::string a = Make("a.txt", "first");
  const std::string b = Make("b.txt", "second");
  Stream s(a.c_str(), Stream::Read);
  std::string line;
  // The file has no line break, so this read runs up to the end of the first file.
  s.readline(line);
  EXPECT_EQ(line, "first");
  // Reading "second" afterwards shows that the new file starts at its beginning, with neither the
  // old position nor the old end carried over.
  s.set_filename(b.c_str());
  EXPECT_EQ(s.get_access(), Stream::Read);
  s.readline(line);
  EXPECT_EQ(line, "second");
}

}  // namespace
