// Port::File: the copy family, append and appendline, also when writes
// fail part way (injected faults, a file-size limit, a full device, a full
// file system): each gives false with the error and loses nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "FileTree.h"
#include "support/IoFaults.h"
#include "vexmar/files/File.h"
#include "vexmar/files/UtFileEncode.h"

namespace {

using Port::File;
using Port::platform::IoCall;
using FileCopyTest = FileTree;

using CopyFn = bool (*)(const char*, const char*);
// The declared type selects the form that takes two C strings, which lets the tables and loops
// below hold the functions as plain values.
const CopyFn kCopy = &File::copy;
const CopyFn kCopyP = &File::copy_p;
const CopyFn kCopyPF = &File::copy_p_f;
const CopyFn kCopyPV = &File::copy_p_v;

struct Status {
  unsigned permissions;
  long long modified;
  // Tells a replaced file from an untouched one: a new file renamed into place brings another
  // inode, while the old file keeps its own.
  unsigned long long inode;
};

Status StatusOf(const std::string& name) {
  struct stat st {};
  // An ASSERT cannot be used in a function that returns a value. After a failed stat the test goes
  // on with zeros, already marked as failed.
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return Status{static_cast<unsigned>(st.st_mode & 07777), static_cast<long long>(st.st_mtime),
                static_cast<unsigned long long>(st.st_ino)};
}

void SetTime(const std::string& name, long long t) {
  const struct timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

// The source is read-only and dated back in each row. Plain copy gives a writable 0644 file with a
// new time, while the copy_p forms carry over 0444 and the old time.
TEST_F(FileCopyTest, CopiesReplaceTheTargetWithTheRightPermissionsAndTime) {
  struct Case {
    const char* what;
    CopyFn op;
    bool targetExists;
    unsigned permissions;  // expected on the copy, source 0444
    bool keepsTime;
  };
  const Case cases[] = {
      {"copy, new target", kCopy, false, 0644, false},
      {"copy, old target", kCopy, true, 0644, false},
      {"copy_p, new target", kCopyP, false, 0444, true},
      {"copy_p_f, old target", kCopyPF, true, 0444, true},
  };
  const long long start = static_cast<long long>(::time(nullptr));
  for (const Case& c : cases) {
    const std::string from = Make("from", "the bytes");
    const std::string to = Path("to");
    std::filesystem::remove(to);
    ::chmod(from.c_str(), 0444);
    // This date lies far before start, so a kept time and a fresh one cannot be confused.
    SetTime(from, 1000000000);
    // The old content has 24 bytes and the new one 9, so a target that was overwritten without
    // being cut would show a leftover tail.
    if (c.targetExists) Make("to", "older and longer content");
    File::clearerror();
    EXPECT_TRUE(c.op(from.c_str(), to.c_str())) << c.what << " error " << File::geterror();
    EXPECT_EQ(Contents(to), "the bytes") << c.what;
    const Status st = StatusOf(to);
    EXPECT_EQ(st.permissions, c.permissions) << c.what;
    if (c.keepsTime) {
      EXPECT_EQ(st.modified, 1000000000) << c.what;
    } else {
      EXPECT_GE(st.modified, start) << c.what;
    }
    // The source is read-only by now, which would hinder an ordinary user in writing it again for
    // the next row. The listing after the loop also expects "to" alone.
    std::filesystem::remove(from);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"to"}) << "no temporary file is left";
}

TEST_F(FileCopyTest, BadArgumentsLeaveTheTargetAlone) {
  const std::string from = Make("from", "new");
  const std::string to = Make("to", "old");
  std::filesystem::create_directory(Path("dir"));
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    int error;
  };
  const std::string missing = Path("missing");
  const std::string dir = Path("dir");
  const Case cases[] = {
      {"null source", nullptr, to.c_str(), ENOENT},
      {"null target", from.c_str(), nullptr, ENOENT},
      {"missing source", missing.c_str(), to.c_str(), ENOENT},
      {"directory source", dir.c_str(), to.c_str(), EISDIR},
      {"directory target", from.c_str(), dir.c_str(), EISDIR},
      {"drive name", from.c_str(), "C:\\x", ENOENT},
  };
  for (const Case& c : cases) {
    // All four functions must agree on the error for each kind of bad argument, and the good
    // target is read again after every call.
    for (CopyFn op : {kCopy, kCopyP, kCopyPF, kCopyPV}) {
      File::clearerror();
      EXPECT_FALSE(op(c.from, c.to)) << c.what;
      EXPECT_EQ(File::geterror(), c.error) << c.what;
      EXPECT_EQ(Contents(to), "old") << c.what;
    }
  }
}

// The other names reach the same file through a hard link, a symbolic link, a ".." path and
// backslashes, so comparing the text of the names would not notice. A copy that opened the target
// for writing first would empty its own source.
TEST_F(FileCopyTest, ACopyOntoTheSameFileByAnyNameChangesNothing) {
  std::filesystem::create_directory(Path("sub"));
  const std::string file = Make("f", "precious");
  std::filesystem::create_hard_link(file, Path("hard"));
  std::filesystem::create_symlink(file, Path("soft"));
  const std::string names[] = {file, Path("hard"), Path("soft"), Path("sub/../f"),
                               Path("sub") + "\\..\\f"};
  for (const std::string& other : names) {
    // copy_p_v is not in this list, because a target equal to the source counts as success for it.
    for (CopyFn op : {kCopy, kCopyP, kCopyPF}) {
      File::clearerror();
      EXPECT_FALSE(op(file.c_str(), other.c_str())) << other;
      EXPECT_EQ(File::geterror(), EINVAL) << other;
      EXPECT_EQ(Contents(file), "precious") << other;
    }
  }
  // The link itself must survive too, and not be replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("soft")));
}

TEST_F(FileCopyTest, AReadOnlyTargetIsRefusedUnlessForced) {
  if (!PermissionsBind()) GTEST_SKIP() << "root writes read-only files";
  const std::string from = Make("from", "new");
  const std::string to = Make("to", "old");
  ::chmod(to.c_str(), 0444);
  // The refusals come first because the forced copy at the end changes the target that they need.
  EXPECT_FALSE(File::copy(from.c_str(), to.c_str()));
  EXPECT_EQ(File::geterror(), EACCES);
  EXPECT_FALSE(File::copy_p(from.c_str(), to.c_str()));
  EXPECT_EQ(Contents(to), "old");
  EXPECT_TRUE(File::copy_p_f(from.c_str(), to.c_str()));
  EXPECT_EQ(Contents(to), "new");
}

TEST_F(FileCopyTest, CopyPVCopiesOnlyWhatDiffers) {
  struct Case {
    const char* what;
    const char* toBytes;
    long long toTime;
    unsigned toPermissions;
    bool copies;
  };
  // "sane" has the size of "same", and time and permissions match as well, so only a comparison of
  // the bytes can find the difference. The rows below it differ in the time or the size.
  const Case cases[] = {
      {"equal", "same", 1000, 0644, false},
      {"other bytes, same size, time and permissions", "sane", 1000, 0644, true},
      {"other time", "same", 2000, 0644, true},
      {"other size", "same!", 1000, 0644, true},
  };
  for (const Case& c : cases) {
    const std::string from = Make("from", "same");
    const std::string to = Make("to", c.toBytes);
    ::chmod(from.c_str(), 0644);
    ::chmod(to.c_str(), c.toPermissions);
    // Times are set after the contents are written, since writing gives a file a new modification
    // time.
    SetTime(from, 1000);
    SetTime(to, c.toTime);
    const unsigned long long inode = StatusOf(to).inode;
    EXPECT_TRUE(File::copy_p_v(from.c_str(), to.c_str())) << c.what;
    EXPECT_EQ(Contents(to), "same") << c.what;
    // The content reads "same" after every row whether or not a copy took place, so the inode is
    // what decides: it changes exactly when the file was replaced.
    EXPECT_EQ(StatusOf(to).inode != inode, c.copies) << c.what;
  }
  const std::string from = Make("from", "x");
  EXPECT_TRUE(File::copy_p_v(from.c_str(), Path("new").c_str())) << "a missing target differs";
  EXPECT_EQ(Contents(Path("new")), "x");
}

TEST_F(FileCopyTest, AppendAddsWhatTheSourceHadAtTheStart) {
  struct Case {
    const char* what;
    const char* to;  // null: missing
    std::string after;
  };
  const Case cases[] = {
      {"onto a file", "head-", "head-tail"},
      {"onto a missing file", nullptr, "tail"},
      {"onto an empty file", "", "tail"},
  };
  for (const Case& c : cases) {
    const std::string from = Make("from", "tail");
    std::filesystem::remove(Path("to"));
    if (c.to) Make("to", c.to);
    EXPECT_TRUE(File::append(from.c_str(), Path("to").c_str())) << c.what;
    EXPECT_EQ(Contents(Path("to")), c.after) << c.what;
  }
  // Reading up to the end of the file would never finish here, because each write moves the end.
  // Only the size at the start counts, so "ab" becomes "abab" and stops.
  const std::string self = Make("self", "ab");
  EXPECT_TRUE(File::append(self.c_str(), self.c_str()));
  EXPECT_EQ(Contents(self), "abab") << "a file appended to itself doubles once";
  // The same rule for a file too large for a small buffer, through the FileName overload: 300000
  // bytes become 600000.
  const std::string big = Make("big", std::string(300000, 'q'));
  EXPECT_TRUE(File::append(Port::FileName(big.c_str()), Port::FileName(big.c_str())));
  EXPECT_EQ(Contents(big), std::string(600000, 'q'));

  File::clearerror();
  EXPECT_FALSE(File::append(Path("missing").c_str(), Path("to").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  EXPECT_FALSE(File::append(nullptr, Path("to").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  // The failed append must not have created its own source.
  EXPECT_FALSE(Exists(Path("missing")));
}

TEST_F(FileCopyTest, AppendlineAddsLines) {
  const std::string name = Path("lines");
  EXPECT_TRUE(File::appendline("a", name.c_str()));
  // An empty text still adds its line end, which is the blank line in the expected content.
  EXPECT_TRUE(File::appendline("", Port::FileName(name.c_str())));
  EXPECT_TRUE(File::appendline("b c", name.c_str()));
  EXPECT_EQ(Contents(name), "a\n\nb c\n");
  EXPECT_FALSE(File::appendline(nullptr, name.c_str()));
  EXPECT_FALSE(File::appendline("x", static_cast<const char*>(nullptr)));
  EXPECT_FALSE(File::appendline("x", Path("no/such").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  // The three refused calls added nothing, not even a line end.
  EXPECT_EQ(Contents(name), "a\n\nb c\n");
}

// --- Failures part way ---------------------------------------------------

// One writer under test: what it writes onto "<dir>/to".
struct Writer {
  const char* name;
  std::function<bool(const std::string& dir)> run;
};

// All writers work on "from" and "to" in the given folder, so one loop can run them under the same
// fault. appendline takes no source file; its line of 200000 letters and a line end is about as
// long as the "from" that Prepare makes.
std::vector<Writer> Writers() {
  return {
      {"copy", [](const std::string& d) { return File::copy((d + "/from").c_str(), (d + "/to").c_str()); }},
      {"copy_p", [](const std::string& d) { return File::copy_p((d + "/from").c_str(), (d + "/to").c_str()); }},
      {"append", [](const std::string& d) { return File::append((d + "/from").c_str(), (d + "/to").c_str()); }},
      {"appendline", [](const std::string& d) {
         return File::appendline(std::string(200000, 'l').c_str(), (d + "/to").c_str());
       }},
      {"dump", [](const std::string& d) {
         UT_FILEENCODE data;
         // dump runs only when load succeeded, so a false result can come from either step; the
         // error number checked by the callers tells which failure it was.
         return data.load((d + "/from").c_str()) && data.dump((d + "/to").c_str(), 1);
       }},
  };
}

class FileFaultTest : public FileTree {
 protected:
  void Prepare() {
    // 200000 bytes lie above every write budget in the fault table and above the 64 KiB limit, so
    // each writer is certain to hit the fault.
    Make("from", std::string(200000, 'n'));
    Make("to", kOld);
  }
  // The old target, byte for byte, and no file beside it.
  void ExpectUntouched(const std::string& what) {
    EXPECT_EQ(Contents(Path("to")), kOld) << what;
    // The whole folder is listed, so a temporary file left behind fails the check as well.
    EXPECT_EQ(Names(), (std::vector<std::string>{"from", "to"})) << what;
  }
  // In a child: writes past 64 KiB fail (SIGXFSZ ignored), the first one
  // short. The exit code names the first writer that did not fail as it
  // should.
  [[noreturn]] void RunUnderFileSizeLimit() {
    // The files are made before the limit is set, since "from" alone is larger than the limit
    // allows.
    Prepare();
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit counts the size of the file, not the bytes of one call. An append onto the 5003
    // old bytes therefore has 65536 - 5003 = 60533 bytes left before it is cut short.
    const struct rlimit limit = {64 * 1024, 64 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(90);
    // Each writer has its own ten: 30 means that append did not fail with EFBIG, 31 that it failed
    // but changed the target. 90 is kept for a limit that could not be set.
    int code = 10;
    for (const Writer& w : Writers()) {
      File::clearerror();
      if (w.run(Path()) || File::geterror() != EFBIG) std::_Exit(code);
      if (Contents(Path("to")) != kOld) std::_Exit(code + 1);
      code += 10;
    }
    // _Exit skips destructors and exit handlers, so the child leaves alone the folder that the
    // parent still has to check.
    std::_Exit(0);
  }

  // The different ending makes a target that lost its tail easy to tell from a whole one.
  const std::string kOld = std::string(5000, 'o') + "end";
};

TEST_F(FileFaultTest, InjectedFaultsLoseNothing) {
  struct Fault {
    const char* what;
    long long budget;  // bytes the writes may move, -1 for no write fault
    IoCall call;       // a call fault when budget is -1
    int error;
  };
  // The budgets place the failure at the first byte, just after it, in the middle and one byte
  // before the end of 200000. The last three fields matter differently: with a budget of 0 or
  // more, the call field is not used.
  const Fault faults[] = {
      {"no space at once", 0, IoCall::Write, ENOSPC},
      {"one byte, then no space", 1, IoCall::Write, ENOSPC},
      {"a short write, then EIO", 4099, IoCall::Write, EIO},
      {"all but the last byte", 199999, IoCall::Write, ENOSPC},
      {"a failed close", -1, IoCall::Close, EIO},
      {"a failed rename", -1, IoCall::Rename, EXDEV},
  };
  for (const Writer& w : Writers()) {
    for (const Fault& f : faults) {
      const std::string what = std::string(w.name) + ": " + f.what;
      // append and appendline rename nothing: a rename fault does not reach them.
      const bool reaches = !(f.budget < 0 && f.call == IoCall::Rename && w.name[0] == 'a');
      // Needed in every round, because the rounds that a fault does not reach succeed and change
      // the target.
      Prepare();
      bool result;
      {
        // Exactly one of the two is set. Both end with the block, so the checks below read the
        // files without a fault in place.
        std::unique_ptr<ScopedWriteBudget> budget;
        std::unique_ptr<ScopedCallFault> call;
        if (f.budget >= 0) {
          budget = std::make_unique<ScopedWriteBudget>(f.budget, f.error);
        } else {
          call = std::make_unique<ScopedCallFault>(f.call, f.error);
        }
        File::clearerror();
        result = w.run(Path());
      }
      // Writers that never rename must succeed under a rename fault. Their target has rightly
      // changed, so the check for an untouched one is skipped.
      if (!reaches) {
        EXPECT_TRUE(result) << what;
        continue;
      }
      EXPECT_FALSE(result) << what;
      EXPECT_EQ(File::geterror(), f.error) << what;
      ExpectUntouched(what);
    }
  }
}

TEST_F(FileFaultTest, AFailedAppendToANewFileLeavesNoFile) {
  Make("from", "abc");
  for (const Writer& w : Writers()) {
    std::filesystem::remove(Path("to"));
    {
      // One byte gets through before the device counts as full. An appending writer has by then
      // created "to" with that byte in it and has to remove the file again, not just cut it.
      ScopedWriteBudget budget(1, ENOSPC);
      EXPECT_FALSE(w.run(Path())) << w.name;
    }
    EXPECT_FALSE(Exists(Path("to"))) << w.name;
  }
}

using FileFaultDeathTest = FileFaultTest;

// The ending DeathTest in the fixture name makes GoogleTest run these tests before the others.
TEST_F(FileFaultDeathTest, AFileSizeLimitGivesARealShortWriteThenEFBIG) {
  EXPECT_EXIT(RunUnderFileSizeLimit(), ::testing::ExitedWithCode(0), "");
  // Prepare ran only in the child, but on the same folder, so the parent sees here what the
  // child's writers left on disk.
  ExpectUntouched("after the child");
}

TEST_F(FileFaultTest, AFullDeviceFailsTheAppendingWriters) {
  Make("from", "bytes");
  File::clearerror();
  // Every write to /dev/full fails with ENOSPC, which gives a real error from the system without
  // an injected fault.
  EXPECT_FALSE(File::appendline("line", "/dev/full"));
  EXPECT_EQ(File::geterror(), ENOSPC);
  EXPECT_FALSE(File::append(Path("from").c_str(), "/dev/full"));
  EXPECT_EQ(File::geterror(), ENOSPC);
  // A device is written in place, never replaced, and the failure shows.
  EXPECT_FALSE(File::copy(Path("from").c_str(), "/dev/full"));
  EXPECT_EQ(File::geterror(), ENOSPC);
  UT_FILEENCODE data;
  data.writeline("line");
  EXPECT_FALSE(data.dump("/dev/full", 1));
  EXPECT_EQ(File::geterror(), ENOSPC);
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  // Still a character device, so no writer has put a regular file in its place, which a rename
  // could do when run as root.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(FileFaultTest, AFullFileSystemLosesNothing) {
  const std::string mnt = Path("small");
  std::filesystem::create_directory(mnt);
  // Mounting needs privileges that a test run often lacks, so a refusal skips the test.
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=128k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  // Unmounts however the test body is left. As a local object it is destroyed before the fixture
  // is, and MNT_DETACH takes the mount away even if something in it is still in use.
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mnt};
  // The sizes fit one by one but not together: 40000 old and 100000 new bytes make 140000, more
  // than the 131072 of the file system. Copying beside the old file and appending to it both run
  // out of space.
  const std::string old = std::string(40000, 'o');
  const std::string from = Make("from", std::string(100000, 'n'));
  const std::string to = mnt + "/to";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the copy looks at it.
  std::ofstream(to, std::ios::binary) << old;
  EXPECT_FALSE(File::copy(from.c_str(), to.c_str()));
  EXPECT_EQ(File::geterror(), ENOSPC);
  EXPECT_EQ(Contents(to), old);
  EXPECT_FALSE(File::append(from.c_str(), to.c_str()));
  EXPECT_EQ(File::geterror(), ENOSPC);
  EXPECT_EQ(Contents(to), old);
  EXPECT_FALSE(File::appendline(std::string(100000, 'l').c_str(), to.c_str()));
  EXPECT_EQ(Contents(to), old);
  std::vector<std::string> left;
  // A temporary file left by the failed copy would appear here and would go on taking up the
  // little space there is.
  for (const auto& e : std::filesystem::directory_iterator(mnt)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"to"});
}

}  // namespace
