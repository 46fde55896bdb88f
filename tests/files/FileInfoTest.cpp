// Port::File: tests of names, sizes, times, the program's file and the
// current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileTree.h"
#include "vexmar/files/File.h"
#include "vexmar/system/Random.h"
#include "vexmar/time/Time.h"

namespace {

using Port::File;
using FileInfoTest = FileTree;

// The expected name is fixed, so this test needs its program to be built as test_files. The full
// path is checked against the target of /proc/self/exe, the kernel's own record of the running
// program.
TEST(FileExeTest, TheProgramsFileIsThisTestProgram) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  Port::FileName name = File::get_exe_filename();
  EXPECT_EQ(std::string(name.GetBase().GetBuffer()), "test_files");
  std::string full(name.GetFullName(true).GetBuffer());
  // Both separators are brought to a slash, so the comparison does not depend on which one
  // GetFullName gives.
  for (char& c : full) {
    if (c == '\\') c = '/';
  }
  EXPECT_EQ(full, exe);
}

}  // namespace

namespace {

// Each row asks isfile and isdir about the same name and checks the error each leaves. A match
// leaves 0, an existing entry of the other kind gives EACCES and a missing one ENOENT.
TEST_F(FileInfoTest, KindTestsTellFilesFromDirectories) {
  const std::string file = Make("f.txt", "1234567");
  std::filesystem::create_directory(Path("d"));
  std::filesystem::create_symlink(file, Path("link"));
  struct Case {
    std::string name;
    bool isNull;
    bool isfile;
    int fileError;
    bool isdir;
    int dirError;
  };
  // A link is judged by its target, so "link" counts as a file. Trailing separators of both kinds
  // are accepted after a folder, and a lone backslash is the root folder, while "C:\" leads to
  // nothing. A name of 261 characters is refused for its length before its absence matters.
  const Case cases[] = {
      {file, false, true, 0, false, EACCES},
      {Path("link"), false, true, 0, false, EACCES},
      {Path("d"), false, false, EACCES, true, 0},
      {Path("d") + "//", false, false, EACCES, true, 0},
      {Path("d") + "\\", false, false, EACCES, true, 0},
      {"\\", false, false, EACCES, true, 0},
      {Path("missing"), false, false, ENOENT, false, ENOENT},
      {"", false, false, ENOENT, false, ENOENT},
      {"", true, false, ENOENT, false, ENOENT},
      {"C:\\", false, false, ENOENT, false, ENOENT},
      {std::string(261, 'x'), false, false, ENAMETOOLONG, false, ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    // A std::string cannot hold a null pointer, so isNull marks the row that passes one. Null and
    // the empty name are expected to give the same answers.
    const char* name = c.isNull ? nullptr : c.name.c_str();
    const std::string label = c.isNull ? "(null)" : c.name.substr(0, 80);
    // Without this, a row that expects 0 could see the error of the call before it.
    File::clearerror();
    EXPECT_EQ(File::isfile(name), c.isfile) << label;
    EXPECT_EQ(File::geterror(), c.fileError) << label;
    File::clearerror();
    EXPECT_EQ(File::isdir(name), c.isdir) << label;
    EXPECT_EQ(File::geterror(), c.dirError) << label;
  }
  EXPECT_TRUE(File::isfile(Port::FileName(file.c_str())));
  EXPECT_TRUE(File::isdir(Port::FileName((Path("d") + "/").c_str())));
}

// The access tests for folders must fail on a plain file with EACCES, although the file itself
// could be read and written.
TEST_F(FileInfoTest, DirectoryTestsNeedADirectory) {
  Make("f.txt", "x");
  std::filesystem::create_directory(Path("d"));
  File::clearerror();
  EXPECT_TRUE(File::canread_dir(Path().c_str()));
  EXPECT_TRUE(File::canwrite_dir((Path() + "/").c_str()));
  EXPECT_TRUE(File::canread_dir(Path("d").c_str())) << "'.' and '..' are entries";
  EXPECT_FALSE(File::canread_dir(Path("f.txt").c_str()));
  EXPECT_EQ(File::geterror(), EACCES);
  EXPECT_FALSE(File::canwrite_dir(Path("f.txt").c_str()));
  EXPECT_EQ(File::geterror(), EACCES);
  EXPECT_FALSE(File::canwrite_dir(Path("missing").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  // Names returns a sorted list, so the expected order is fixed and any file left behind by
  // canwrite_dir would show as an extra entry.
  EXPECT_EQ(Names(), (std::vector<std::string>{"d", "f.txt"})) << "no probe left";
}

TEST(FileNameRulesTest, AbsoluteNamesAndMatching) {
  struct Abs {
    const char* name;
    bool expected;
  };
  // A name is absolute when it starts with a separator, or with a letter, a colon and a separator.
  // "C:x" lacks the separator and "1:/x" has no letter, so both are relative.
  const Abs absolute[] = {
      {"/x", true}, {"\\x", true}, {"C:\\x", true}, {"c:/", true}, {"C:", false},
      {"C:x", false}, {"x/y", false}, {"", false}, {"1:/x", false},
  };
  for (const Abs& c : absolute) EXPECT_EQ(File::isabsolute(c.name), c.expected) << c.name;
  EXPECT_FALSE(File::isabsolute(nullptr));

  struct Match {
    const char* a;
    const char* b;
    bool expected;
  };
  // Matching ignores case, takes both separators as equal and counts a run of them as one: C:\x\\y
  // equals c:/x/y. A separator at the end still counts, so "a/b/" differs from "a/b", and a star
  // is an ordinary character.
  const Match matches[] = {
      {"/A/b.TXT", "/a/B.txt", true},       {"C:\\x\\\\y", "c:/x/y", true},
      {"a//b", "a/b", true},                {"a/b/", "a/b", false},
      {"a*", "ab", false},                  {"", "", true},
      {"a\\b", "a/c", false},
  };
  for (const Match& c : matches) {
    EXPECT_EQ(File::namematch(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
  }
  EXPECT_TRUE(File::namematch(static_cast<const char*>(nullptr), nullptr));
  EXPECT_FALSE(File::namematch("a", nullptr));
}

TEST_F(FileInfoTest, SizesComeFromTheFileOrTheStream) {
  const std::string seven = Make("seven", "1234567");
  const std::string empty = Make("empty", "");
  std::filesystem::create_directory(Path("d"));
  struct Case {
    std::string name;
    long long size;
    int error;
  };
  // Failure is -1, which keeps it apart from the 0 of an empty file. Both getsize and
  // getsize_noopen must agree on each row, in the size and in the error.
  const Case cases[] = {
      {seven, 7, 0},
      {empty, 0, 0},
      {Path("d"), -1, EACCES},
      {Path("missing"), -1, ENOENT},
      {"", -1, ENOENT},
  };
  for (const Case& c : cases) {
    File::clearerror();
    EXPECT_EQ(File::getsize(c.name.c_str()), c.size) << c.name;
    EXPECT_EQ(File::geterror(), c.error) << c.name;
    File::clearerror();
    EXPECT_EQ(File::getsize_noopen(c.name.c_str()), c.size) << c.name;
    EXPECT_EQ(File::geterror(), c.error) << c.name;
  }
  // The cast chooses the form for plain text, as getsize also takes a Port::FileName.
  EXPECT_EQ(File::getsize(static_cast<const char*>(nullptr)), -1);

  // A stream is measured instead; it is left where it can be read from.
  Make("other", "123");
  Port::Stream* s = File::open(Path("other").c_str(), Port::Stream::Read, false);
  ASSERT_NE(s, nullptr);
  // The name and the stream differ on purpose: "seven" holds 7 bytes and the stream's file 3, so
  // an answer of 3 proves that the stream was measured.
  EXPECT_EQ(File::getsize(seven.c_str(), s), 3);
  unsigned char b = 0;
  // Measuring must not leave the position at the end; the first byte read is still '1'.
  EXPECT_EQ(s->read(&b, 1), 1U);
  EXPECT_EQ(b, '1');
  EXPECT_TRUE(File::close(s));
  EXPECT_EQ(File::getsize(Port::FileName(seven.c_str())), 7);
}

TEST_F(FileInfoTest, ModificationTimeIsReadFromTheStatus) {
  const std::string name = Make("t", "x");
  // utimensat takes the access time first and the modification time second. The two differ, so
  // reading the wrong one would give 1000000000.
  const struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  long long t = 0;
  EXPECT_TRUE(File::getdatetime(name.c_str(), t));
  EXPECT_EQ(t, 1234567890);
  EXPECT_TRUE(File::getdatetime(Port::FileName(name.c_str()), t));
  // 5 is neither of the times set above, so a write by the failing call would be seen.
  t = 5;
  File::clearerror();
  EXPECT_FALSE(File::getdatetime(Path("missing").c_str(), t));
  EXPECT_EQ(File::geterror(), ENOENT);
  EXPECT_EQ(t, 5) << "left alone on failure";
}

// Restores the current directory at the end of the scope.
class ScopedCwd {
 public:
  // The directory is read when the object is made, so it must be declared before the first chdir.
  // The saved directory must still exist when the scope ends.
  ScopedCwd() : old_(std::filesystem::current_path()) {}
  ~ScopedCwd() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

TEST_F(FileInfoTest, CurrentDirectoryAsTextAndIntoABuffer) {
  // This object is destroyed when the test body ends, before TearDown removes the folder, so the
  // process is not left standing in a removed directory.
  ScopedCwd keep;
  ASSERT_TRUE(File::chdir(Path().c_str()));
  // Read back after the change instead of using Path(), so a link in the temporary directory's own
  // path makes no difference.
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(std::string(File::getcwd().GetBuffer()), here);
  char buf[300];
  // The size counts the terminator: a path of 40 characters needs 41. The path must also stay
  // below the 300 bytes of buf.
  File::getcwd(buf, static_cast<short>(here.size() + 1));  // exactly fits
  EXPECT_EQ(std::string(buf), here);
  std::memset(buf, 'Z', sizeof buf);
  // A size of 1 returns quietly with the buffer untouched, unlike the size of 4 in the death test
  // below, which ends the process. A null buffer is ignored as well.
  File::getcwd(buf, 1);
  File::getcwd(nullptr, 100);
  EXPECT_EQ(buf[0], 'Z') << "too small a buffer is left alone";
}

TEST_F(FileInfoTest, AVeryLongCurrentDirectoryIsReadWhole) {
  ScopedCwd keep;
  std::string deep = Path();
  // Thirty levels of 61 characters add 1830 to the path, far past the 260 or so at which other
  // calls refuse a name. Each level stays short enough for the file system, and the whole stays
  // below Linux's limit of 4096 for one path.
  for (int i = 0; i < 30; ++i) deep += "/" + std::string(60, static_cast<char>('a' + i % 26));
  std::filesystem::create_directories(deep);
  ASSERT_TRUE(File::chdir(deep.c_str()));
  EXPECT_EQ(std::string(File::getcwd().GetBuffer()), deep);
}

TEST_F(FileInfoTest, ARemovedCurrentDirectoryReadsAsEmpty) {
  ScopedCwd keep;
  std::filesystem::create_directory(Path("gone"));
  ASSERT_TRUE(File::chdir(Path("gone").c_str()));
  // Linux lets a process stay in a directory that has been removed, but its path can no longer be
  // found. The buffer form must then write an empty text over "unchanged", not leave the old
  // contents.
  std::filesystem::remove(Path("gone"));
  EXPECT_EQ(std::string(File::getcwd().GetBuffer()), "");
  char buf[16] = "unchanged";
  File::getcwd(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
}

using FileInfoDeathTest = FileInfoTest;

TEST_F(FileInfoDeathTest, ACurrentDirectoryTooLongForTheBufferIsFatalWith69) {
  ScopedCwd keep;
  ASSERT_TRUE(File::chdir("/tmp"));
  char buf[300];
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program.
  // "/tmp" needs 5 bytes with its terminator, one more than the 4 offered, though buf itself is
  // larger. The pattern accepts a line break inside the message.
  EXPECT_EXIT(File::getcwd(buf, 4), ::testing::ExitedWithCode(69),
              "current working directory '/tmp'[[:space:]]+exceeds length limit of 4");
}

TEST_F(FileInfoTest, PlainFilesAreNoContainers) {
  const std::string name = Make("plain", "bytes");
  EXPECT_FALSE(File::is_zv_format(name.c_str()));
  EXPECT_FALSE(File::is_zv_encrypted(Port::FileName(name.c_str())));
  EXPECT_EQ(File::get_zv_version(name.c_str()), "");
  EXPECT_FALSE(File::is_zv_format(0));
  // Nothing is compared here; the call only has to return.
  File::dumpopenfiles();
}

}  // namespace

namespace {

TEST_F(FileInfoTest, ModificationTimeAsText) {
  const std::string name = Make("t", "x");
  const long long when = 1234567890;
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  char expected[UT_TIME::kTextSize];
  // The expected text is made by CTime_r from the same moment instead of being written out. It has
  // 24 characters and then a line feed at index 24, which asciidatetime leaves off.
  ASSERT_NE(UT_TIME::CTime_r(&when, expected), nullptr);
  expected[24] = '\0';  // without the line feed
  char buf[UT_TIME::kTextSize];
  EXPECT_TRUE(File::asciidatetime(name.c_str(), buf));
  EXPECT_STREQ(buf, expected);
  EXPECT_EQ(std::strlen(buf), 24U);
  EXPECT_TRUE(File::asciidatetime(Port::FileName(name.c_str()), buf));
  EXPECT_STREQ(buf, expected);
  EXPECT_TRUE(File::asciidatetime(when, buf));
  EXPECT_STREQ(buf, expected);

  File::clearerror();
  // The buffer still holds the good text from the calls above, so "?" shows that a failure
  // overwrites it.
  EXPECT_FALSE(File::asciidatetime(Path("missing").c_str(), buf));
  EXPECT_STREQ(buf, "?");
  EXPECT_EQ(File::geterror(), ENOENT);
  // The largest 64-bit value lies too many years ahead to be written as a date, so the form that
  // takes a time fails as well.
  const long long never = 0x7fffffffffffffffLL;
  EXPECT_FALSE(File::asciidatetime(never, buf));
  EXPECT_STREQ(buf, "?");
  EXPECT_FALSE(File::asciidatetime(name.c_str(), nullptr));
}

}  // namespace

namespace {

TEST_F(FileInfoTest, CanwriteNeverWritesThroughAPlantedProbeName) {
  // The first probe names of the sequence are taken by a link to someone's
  // file and by a folder: the probe moves on, and both stay as they were.
  std::filesystem::create_directory(Path("dir"));
  const std::string victim = Make("victim", "untouched");
  // An old modification time makes a write or truncation visible, since either would move it to
  // the present.
  const struct timespec past[2] = {{1000, 0}, {1000, 0}};
  ::utimensat(AT_FDCWD, victim.c_str(), past, 0);
  // The test predicts the probe names by running Rand_r from the state 1, with the same name
  // pattern. If canwrite changes its starting state or its pattern, this must follow, or the
  // planted names are never met and the test proves nothing.
  unsigned int state = 1;
  char first[64], second[64];
  std::snprintf(first, sizeof first, "vmr_%d_%d", ::getpid(), Port_Random::Rand_r(&state));
  std::snprintf(second, sizeof second, "vmr_%d_%d", ::getpid(), Port_Random::Rand_r(&state));
  std::filesystem::create_symlink(victim, Path("dir/") + first);
  std::filesystem::create_directory(Path("dir/") + second);
  File::clearerror();
  EXPECT_TRUE(File::canwrite(Path("dir").c_str()));
  // Two names were taken before a probe succeeded, yet those collisions must not remain as the
  // error.
  EXPECT_EQ(File::geterror(), 0);
  EXPECT_EQ(Contents(victim), "untouched");
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000) << "the link's target was not opened for writing";
  // Names sorts its list, so the first name must also sort before the second. The fixed starting
  // state gives the same two numbers in each run.
  EXPECT_EQ(Names("dir"), (std::vector<std::string>{first, second})) << "no probe left";
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dir/") + first));

  // A folder taken as the first name alone: the next name is probed.
  std::filesystem::remove(Path("dir/") + first);
  std::filesystem::rename(Path("dir/") + second, Path("dir/") + first);
  EXPECT_TRUE(File::canwrite(Path("dir").c_str()));
  EXPECT_EQ(File::geterror(), 0);

  // A folder nobody may write, whose probe name leads to a writable file,
  // is still no writable folder.
  if (PermissionsBind()) {
    // The folder moved to this name is empty, so it can be removed to make way for the link.
    // Opening through that link would succeed, as the victim is writable, and would wrongly make
    // the folder look writable; EACCES must come from the folder itself.
    std::filesystem::remove(Path("dir/") + first);
    std::filesystem::create_symlink(victim, Path("dir/") + first);
    ::chmod(Path("dir").c_str(), 0555);
    EXPECT_FALSE(File::canwrite(Path("dir").c_str()));
    EXPECT_EQ(File::geterror(), EACCES);
    ::chmod(Path("dir").c_str(), 0755);
  }
}

}  // namespace
