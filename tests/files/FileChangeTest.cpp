// Port::File: renaming, removing and changing files and directories.
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "FileTree.h"
#include "support/IoFaults.h"
#include "vexmar/files/File.h"

namespace {

using Port::File;
using FileChangeTest = FileTree;

// Both files are removed and made again for each row, so no row sees what the one before it left.
TEST_F(FileChangeTest, RenameReplacesOrLeavesTheTargetWhole) {
  struct Case {
    const char* what;
    const char* from;     // content, null for a missing source
    const char* to;       // content, null for a missing target
    bool renameFails;     // the system's rename fails (injected)
    bool expected;
    int error;
    const char* toAfter;  // null: no target afterwards
  };
  const Case cases[] = {
      {"onto a missing name", "new", nullptr, false, true, 0, "new"},
      {"onto an existing file", "new", "old", false, true, 0, "new"},
      {"missing source", nullptr, "old", false, false, ENOENT, "old"},
      {"the rename fails", "new", "old", true, false, EIO, "old"},
  };
  for (const Case& c : cases) {
    const std::string from = Path("from.txt");
    const std::string to = Path("to.txt");
    std::filesystem::remove(from);
    std::filesystem::remove(to);
    if (c.from) Make("from.txt", c.from);
    if (c.to) Make("to.txt", c.to);
    // Declared outside the block because the fault has to end before the checks and the next row,
    // while the result is still needed then.
    bool result;
    {
      // The pointer stays null in the rows without a fault, so only the last row runs with a
      // failing rename.
      std::unique_ptr<ScopedCallFault> fault;
      if (c.renameFails) {
        fault = std::make_unique<ScopedCallFault>(Port::platform::IoCall::Rename, EIO);
      }
      // The successful rows expect error 0, which holds only if nothing older is left in the error
      // number.
      File::clearerror();
      result = File::rename(from.c_str(), to.c_str());
    }
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(File::geterror(), c.error) << c.what;
    if (c.toAfter) {
      EXPECT_EQ(Contents(to), c.toAfter) << c.what;
    } else {
      EXPECT_FALSE(Exists(to)) << c.what;
    }
  }
  // Null and empty names are answered alike, with false and ENOENT, whichever side they stand on.
  EXPECT_FALSE(File::rename(nullptr, Path("x").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  EXPECT_FALSE(File::rename(Path("x").c_str(), ""));
  EXPECT_EQ(File::geterror(), ENOENT);
}

TEST_F(FileChangeTest, RenameTakesFileNamesAndBackslashes) {
  Make("a.txt", "a");
  std::string to = Path("b.txt");
  // Every slash is turned, the leading one too, so "/t/b.txt" becomes "\t\b.txt". The file then
  // has to be found under its normal path, which shows that rename maps the separators back.
  for (char& c : to) {
    if (c == '/') c = '\\';
  }
  EXPECT_TRUE(File::rename(Port::FileName(Path("a.txt").c_str()), Port::FileName(to.c_str())));
  EXPECT_EQ(Contents(Path("b.txt")), "a");
}

unsigned PermissionsOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  // The mask drops the file type bits, so a regular file with mode 0100444 compares as 0444.
  return st.st_mode & 07777;
}

// The rows with an expected true use up their file, so each of those files can appear in only one
// such row. A directory is refused with EISDIR and stays; rmdir is the call that removes folders.
TEST_F(FileChangeTest, RemoveAndRemoveF) {
  const std::string plain = Make("plain", "x");
  const std::string readOnly = Make("ro", "x");
  ::chmod(readOnly.c_str(), 0444);
  std::filesystem::create_directory(Path("d"));
  struct Case {
    bool force;
    std::string name;
    bool expected;
    int error;
  };
  const Case cases[] = {
      {false, plain, true, 0},
      {true, readOnly, true, 0},
      {false, Path("missing"), false, ENOENT},
      {true, Path("missing"), false, ENOENT},
      {false, Path("d"), false, EISDIR},
      {false, "", false, ENOENT},
  };
  for (const Case& c : cases) {
    File::clearerror();
    EXPECT_EQ(c.force ? File::remove_f(c.name.c_str()) : File::remove(c.name.c_str()), c.expected)
        << c.name;
    EXPECT_EQ(File::geterror(), c.error) << c.name;
    if (c.expected) {
      EXPECT_FALSE(Exists(c.name)) << c.name;
    }
  }
  EXPECT_TRUE(Exists(Path("d")));
}

// Unlinking needs write permission on the folder, not on the file. With the folder at 0555 the
// unlink fails even after the file itself was made writable, and the mode must then be 0444 again,
// as before the call.
TEST_F(FileChangeTest, RemoveFPutsThePermissionsBackWhenTheUnlinkFails) {
  if (!PermissionsBind()) GTEST_SKIP() << "root unlinks in read-only folders";
  std::filesystem::create_directory(Path("locked"));
  const std::string name = Make("locked/f", "x");
  ::chmod(name.c_str(), 0444);
  ::chmod(Path("locked").c_str(), 0555);
  EXPECT_FALSE(File::remove_f(name.c_str()));
  EXPECT_EQ(File::geterror(), EACCES);
  EXPECT_EQ(PermissionsOf(name), 0444U);
}

TEST_F(FileChangeTest, MakeWritableAndChmodChangeTheOwnersWriteBit) {
  const std::string name = Make("f", "x");
  ASSERT_TRUE(File::chmod(name.c_str(), 0444));
  EXPECT_EQ(PermissionsOf(name), 0444U);
  // Only the owner's write bit is added: 0444 with 0200 gives 0644, not 0666. A second call on the
  // same file succeeds and changes nothing.
  EXPECT_TRUE(File::make_writable(name.c_str()));
  EXPECT_EQ(PermissionsOf(name), 0644U);
  EXPECT_TRUE(File::make_writable(name.c_str())) << "already writable";
  EXPECT_EQ(PermissionsOf(name), 0644U);
  EXPECT_TRUE(File::chmod(Port::FileName(name.c_str()), 0600));
  EXPECT_EQ(PermissionsOf(name), 0600U);
  File::clearerror();
  EXPECT_FALSE(File::make_writable(Path("missing").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  EXPECT_FALSE(File::chmod(Path("missing").c_str(), 0600));
  EXPECT_EQ(File::geterror(), ENOENT);
}

TEST_F(FileChangeTest, RmdirAndChdir) {
  std::filesystem::create_directories(Path("full/x"));
  std::filesystem::create_directory(Path("empty"));
  EXPECT_TRUE(File::rmdir(Path("empty").c_str()));
  EXPECT_FALSE(Exists(Path("empty")));
  // A folder with something in it is refused, so rmdir never removes a tree.
  EXPECT_FALSE(File::rmdir(Path("full").c_str()));
  EXPECT_EQ(File::geterror(), ENOTEMPTY);

  const std::filesystem::path old = std::filesystem::current_path();
  // This moves the whole process, so the folder saved above is restored at the end of the test.
  EXPECT_TRUE(File::chdir(Path("full").c_str()));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(Path("full")));
  EXPECT_FALSE(File::chdir(Path("none").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  Port::File::exist("");
  // A null name fails with error 0 here, unlike rename, which reports ENOENT for null.
  EXPECT_FALSE(File::chdir(static_cast<const char*>(nullptr)));
  EXPECT_EQ(File::geterror(), 0) << "chdir clears the error before it looks at the name";
  std::filesystem::current_path(old);
}

// The parameter is a copy, so the caller's string keeps its slashes.
std::string Backslashed(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// With parents set, missing folders on the way are made, but a path that already exists in full is
// still a failure with EEXIST. A caller that only wants the folder to be there has to accept that
// error.
TEST_F(FileChangeTest, MkdirWalksTheParents) {
  Make("file", "x");
  struct Case {
    std::string name;
    bool parents;
    bool expected;
    int error;
    std::string made;  // a directory that must exist afterwards ("" for none)
  };
  // The rows share one tree and must keep their order: the second "a/b/c" row needs the folder
  // made by the first, and the second "one" row fails only because the first succeeded.
  const Case cases[] = {
      {Path("a/b/c"), true, true, 0, Path("a/b/c")},
      {Path("a/b/c"), true, false, EEXIST, Path("a/b/c")},  // the whole path exists
      {Path("a/b/c") + "/", true, false, EEXIST, ""},
      {Backslashed(Path("w\\x\\y\\")), true, true, 0, Path("w/x/y")},
      {Path("m//n"), true, true, 0, Path("m/n")},
      {Path("one"), false, true, 0, Path("one")},
      {Path("one"), false, false, EEXIST, ""},
      {Path("p/q"), false, false, ENOENT, ""},
      {Path("file/sub"), true, false, EEXIST, ""},  // the prefix "file" cannot be made
      {Path("file"), true, false, EEXIST, ""},  // a file in the way cannot become a folder
      // A UNC name: its server and share ("//tmp/<folder>") are never made;
      // on this system a leading "//" is the root.
      {"/" + Path("u/v"), true, true, 0, Path("u/v")},
      {Backslashed("/" + Path("s")), true, true, 0, Path("s")},
      {"C:\\x", true, false, ENOENT, ""},
      {"", true, false, ENOENT, ""},
  };
  for (const Case& c : cases) {
    File::clearerror();
    EXPECT_EQ(File::mkdir(c.name.c_str(), c.parents), c.expected) << c.name;
    EXPECT_EQ(File::geterror(), c.error) << c.name;
    // Rows without a folder to look for are checked by result and error alone.
    if (!c.made.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(c.made)) << c.name;
    }
  }
  // The name is relative, so this looks in the current folder, where a mkdir that split "C:\x" at
  // the backslash would have left its first part.
  EXPECT_FALSE(Exists("C:")) << "no folder named after a drive";
  // A trailing slash does not count as a further level: "fn/" is made even without the parents
  // flag.
  EXPECT_TRUE(File::mkdir(Port::FileName((Path("fn") + "/").c_str()), false));
  EXPECT_TRUE(std::filesystem::is_directory(Path("fn")));
}

TEST_F(FileChangeTest, MkdirOfAUncShareNeverCreatesTheShare) {
  // "//tmp/<missing>/x": the server "tmp" and the share "<missing>" are
  // never created, so x cannot be.
  const std::string share = Path() + "_share";
  const std::string name = "/" + share + "/x";
  EXPECT_FALSE(File::mkdir(name.c_str(), true));
  EXPECT_EQ(File::geterror(), ENOENT);
  EXPECT_FALSE(Exists(share));
  // Being outside the test folder, the share needs its own removal in case the checks above
  // failed. Nothing happens when it does not exist.
  std::filesystem::remove_all(share);
}

TEST_F(FileChangeTest, TouchfileSetsTheTimeOrCreatesTheFile) {
  const std::string old = Make("old", "content");
  const std::string readOnly = Make("ro", "content");
  // The two entries are the access and the modification time, both set to 1000 seconds after the
  // epoch, so a file that was not touched falls far below start.
  const struct timespec past[2] = {{1000, 0}, {1000, 0}};
  ::utimensat(AT_FDCWD, old.c_str(), past, 0);
  ::utimensat(AT_FDCWD, readOnly.c_str(), past, 0);
  ::chmod(readOnly.c_str(), 0444);
  // Taken after the files were dated back and before they are touched. The clock counts whole
  // seconds, so a touch within the same second gives an equal time, hence the comparison with
  // "greater or equal".
  const long long start = static_cast<long long>(::time(nullptr));
  for (const std::string& name : {old, readOnly}) {
    EXPECT_TRUE(File::touchfile(name.c_str())) << name;
    long long t = 0;
    EXPECT_TRUE(File::getdatetime(name.c_str(), t));
    EXPECT_GE(t, start) << name;
    EXPECT_EQ(Contents(name), "content") << name;
  }
  EXPECT_EQ(PermissionsOf(readOnly), 0444U) << "the read-only attribute is put back";
  EXPECT_TRUE(File::touchfile(Port::FileName(Path("new").c_str())));
  EXPECT_TRUE(Exists(Path("new")));
  EXPECT_EQ(Contents(Path("new")), "");
  // Only the file itself is created; a missing folder on the way is an error.
  EXPECT_FALSE(File::touchfile(Path("no/such").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
}

TEST_F(FileChangeTest, TouchfileReportsAFailedClose) {
  // The file does not exist yet, so touchfile has to create and close it. A failed close must
  // reach the caller even though the open went well.
  ScopedCallFault fault(Port::platform::IoCall::Close, EIO);
  EXPECT_FALSE(File::touchfile(Path("new").c_str()));
  EXPECT_EQ(File::geterror(), EIO);
}

TEST(FileSeparatorsTest, DosAndUnixForms) {
  struct Case {
    const char* in;
    const char* dos;
    const char* unix;
  };
  const Case cases[] = {
      {"a/b\\c", "a\\b\\c", "a/b/c"},
      {"//srv/x", "\\\\srv\\x", "//srv/x"},
      {"", "", ""},
      {"plain", "plain", "plain"},
  };
  for (const Case& c : cases) {
    std::string dos(c.in), unix(c.in);
    // The conversion works in place on the string's own buffer. That is enough because one
    // character replaces another and the length never changes.
    File::makedospath(dos.data());
    File::makeunixpath(unix.data());
    EXPECT_EQ(dos, c.dos) << c.in;
    EXPECT_EQ(unix, c.unix) << c.in;
    // The string class overloads must give the same text as the raw pointer ones.
    Port::StringBase<char> s(c.in);
    File::makedospath(s);
    EXPECT_STREQ(s.GetBuffer(), c.dos) << c.in;
    File::makeunixpath(s);
    EXPECT_STREQ(s.GetBuffer(), c.unix) << c.in;
  }
  // A null pointer is accepted and nothing is done; reaching the end of the test is the check.
  File::makedospath(static_cast<char*>(nullptr));
  File::makeunixpath(static_cast<char*>(nullptr));
}

TEST_F(FileChangeTest, FindTriesTheDirectoriesInOrder) {
  std::filesystem::create_directories(Path("one"));
  std::filesystem::create_directories(Path("two/sub"));
  Make("two/f.txt", "x");
  Make("two/sub/g.txt", "x");
  const std::string one = Path("one");
  // The slash at the end must not be doubled: "two/" and "f.txt" join to "two/f.txt".
  const std::string two = Path("two") + "/";
  // This directory alone is longer than the 272-byte output buffer. It stands first in the list,
  // so find has to pass over it and go on to the next entries.
  const std::string longDir = Path() + "/" + std::string(272, 'l');
  // The null entry ends the search before the count does. The folder after it does contain "two",
  // yet looking for "two" with a count of 5 finds nothing.
  const char* dirs[] = {longDir.c_str(), one.c_str(), two.c_str(), nullptr, Path().c_str()};
  struct Case {
    const char* name;
    int count;
    int expected;  // index into dirs, -1 for none
    std::string out;
  };
  const Case cases[] = {
      {"f.txt", 5, 2, Path("two/f.txt")},
      {"sub/g.txt", 5, 2, Path("two/sub/g.txt")},
      {"f.txt", 2, -1, ""},         // the count stops before "two"
      {"two", 5, -1, ""},           // the null entry stops before the folder itself
      {"missing", 5, -1, ""},
  };
  for (const Case& c : cases) {
    // The filled buffer shows that a search without a hit writes nothing to it.
    char out[272] = "untouched";
    const char* got = File::find(c.name, dirs, c.count, out);
    if (c.expected < 0) {
      EXPECT_EQ(got, nullptr) << c.name;
      EXPECT_STREQ(out, "untouched") << c.name;
    } else {
      // The pointers are compared, not the text: find returns the caller's own array entry, so the
      // result lives as long as that array's strings.
      EXPECT_EQ(got, dirs[c.expected]) << c.name;
      EXPECT_EQ(std::string(out), c.out) << c.name;
    }
  }
  const char* empty[] = {""};
  // An empty directory means the current folder, so the process has to stand in "two" for the bare
  // name to be found.
  ASSERT_EQ(::chdir(Path("two").c_str()), 0);
  char out[272];
  EXPECT_EQ(File::find("f.txt", empty, 1, out), empty[0]) << "an empty directory adds no '/'";
  EXPECT_STREQ(out, "f.txt");
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(File::find(nullptr, dirs, 5, out), nullptr);
  EXPECT_EQ(File::find("f.txt", nullptr, 5, out), nullptr);
  // The output buffer is optional. Without it find still searches and returns the matching entry.
  EXPECT_EQ(File::find("f.txt", dirs, 5, nullptr), dirs[2]);
}

}  // namespace
