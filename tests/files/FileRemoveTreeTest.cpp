// Port::File::remove_r and remove_r_f on real trees: links, read-only
// entries, the current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileTree.h"
#include "vexmar/files/File.h"

namespace {

using Port::File;
using FileRemoveTreeTest = FileTree;

namespace fs = std::filesystem;

// A tree of folders and files, with a link to a folder outside it and a
// link to a file outside it.
void MakeTree(const FileTree& t, const std::string& root, const std::string& outside) {
  fs::create_directories(root + "/a/b/c");
  fs::create_directories(root + "/d");
  fs::create_directories(outside);
  std::ofstream(root + "/top.txt") << "1";
  std::ofstream(root + "/a/b/c/deep.txt") << "2";
  // A walk that passed over names starting with a dot would leave this file, and its folder could
  // then not be removed.
  std::ofstream(root + "/a/.hidden") << "3";
  std::ofstream(outside + "/precious.txt") << "keep";
  // A removal that went through this link would delete precious.txt outside the tree, which the
  // callers check afterwards.
  fs::create_directory_symlink(outside, root + "/a/dirlink");
  fs::create_symlink(outside + "/precious.txt", root + "/d/filelink");
  // The target is never made. Asking about the target would report a missing file, so the removal
  // has to look at the link itself.
  fs::create_symlink(root + "/missing", root + "/dangling");
  (void)t;
}

TEST_F(FileRemoveTreeTest, BothFormsRemoveTheTreeAndNeverFollowALink) {
  for (const bool force : {false, true}) {
    const std::string root = Path("tree");
    const std::string outside = Path("outside");
    // Built again for each form, since the first round removes it. The outside folder is cleared
    // at the end of the round for the same reason.
    MakeTree(*this, root, outside);
    File::clearerror();
    EXPECT_TRUE(force ? File::remove_r_f(root.c_str()) : File::remove_r(root.c_str())) << force;
    EXPECT_EQ(File::geterror(), 0) << force;
    EXPECT_FALSE(Exists(root)) << force;
    EXPECT_EQ(Contents(outside + "/precious.txt"), "keep") << force;
    fs::remove_all(outside);
  }
}

TEST_F(FileRemoveTreeTest, ALinkNamedDirectlyIsRemovedAsALink) {
  const std::string outside = Path("outside");
  fs::create_directories(outside + "/inner");
  std::ofstream(outside + "/inner/f") << "keep";
  fs::create_directory_symlink(outside, Path("link"));
  // With a slash at the end, the system would normally resolve the link to its folder. Both
  // spellings must remove the link alone and leave the folder's contents.
  for (const std::string& name : {Path("link") + "/", Path("link")}) {
    // The first round removes the link, so the second needs a new one.
    if (!Exists(Path("link"))) fs::create_directory_symlink(outside, Path("link"));
    EXPECT_TRUE(File::remove_r(name.c_str())) << name;
    EXPECT_FALSE(Exists(Path("link"))) << name;
    EXPECT_EQ(Contents(outside + "/inner/f"), "keep") << name;
  }
  fs::create_directory_symlink(outside, Path("link"));
  EXPECT_TRUE(File::remove_r_f(Path("link").c_str()));
  EXPECT_EQ(Contents(outside + "/inner/f"), "keep");
}

TEST_F(FileRemoveTreeTest, FilesEmptyFoldersAndMissingNames) {
  struct Case {
    std::string name;
    bool expected;
    int error;
  };
  fs::create_directory(Path("empty"));
  // Make runs while the table is filled, so the file exists before the loop starts. The empty name
  // is an error and must not be taken as the current directory.
  const Case cases[] = {
      {Make("file", "x"), true, 0},
      {Path("empty"), true, 0},
      {Path("missing"), false, ENOENT},
      {"", false, ENOENT},
  };
  for (const Case& c : cases) {
    File::clearerror();
    EXPECT_EQ(File::remove_r(c.name.c_str()), c.expected) << c.name;
    EXPECT_EQ(File::geterror(), c.error) << c.name;
    EXPECT_FALSE(Exists(c.name)) << c.name;
  }
  EXPECT_FALSE(File::remove_r(static_cast<const char*>(nullptr)));
  fs::create_directories(Path("fn/x"));
  EXPECT_TRUE(File::remove_r(Port::FileName(Path("fn").c_str())));
  EXPECT_FALSE(Exists(Path("fn")));
}

TEST_F(FileRemoveTreeTest, TheCurrentDirectoryStaysAndRelativeNamesWork) {
  const fs::path old = fs::current_path();
  fs::create_directories(Path("work/sub/deeper"));
  std::ofstream(Path("work/sub/deeper/f")) << "x";
  ASSERT_EQ(::chdir(Path("work").c_str()), 0);
  // "sub" is resolved against the work folder entered above. The removal goes several levels down
  // but must leave the process in the directory where it started.
  EXPECT_TRUE(File::remove_r("sub"));
  EXPECT_EQ(fs::current_path(), fs::path(Path("work")));
  EXPECT_FALSE(Exists(Path("work/sub")));
  fs::current_path(old);
}

TEST_F(FileRemoveTreeTest, ReadOnlyFoldersAreMadeWritableByTheForcedForm) {
  const std::string root = Path("ro");
  // All entries are made before any rights are taken away, as an ordinary user could not add files
  // to the locked folders afterwards. Mode 0555 forbids removing entries, and 0000 forbids even
  // listing them.
  auto build = [&] {
    fs::create_directories(root + "/locked/inner");
    fs::create_directories(root + "/unreadable");
    std::ofstream(root + "/locked/inner/f") << "x";
    std::ofstream(root + "/unreadable/g") << "y";
    std::ofstream(root + "/ro.txt") << "z";
    ::chmod((root + "/ro.txt").c_str(), 0444);
    ::chmod((root + "/locked/inner").c_str(), 0555);
    ::chmod((root + "/locked").c_str(), 0555);
    ::chmod((root + "/unreadable").c_str(), 0000);
  };
  build();
  // Root passes permission bits, so the plain form would succeed there and leave nothing for the
  // forced form to do.
  if (PermissionsBind()) {
    EXPECT_FALSE(File::remove_r(root.c_str()));
    EXPECT_NE(File::geterror(), 0);
    EXPECT_TRUE(Exists(root + "/locked/inner/f")) << "a read-only folder keeps its entries";
  }
  File::clearerror();
  // This works on whatever the plain form left behind, so the tree is not built again.
  EXPECT_TRUE(File::remove_r_f(root.c_str()));
  EXPECT_EQ(File::geterror(), 0);
  EXPECT_FALSE(Exists(root));
}

TEST_F(FileRemoveTreeTest, TheForcedFormReportsWhatStayed) {
  if (!PermissionsBind()) GTEST_SKIP() << "root removes from read-only folders";
  // The folder's parent is read-only: the contents go, the folder stays.
  fs::create_directories(Path("parent/victim/x"));
  ::chmod(Path("parent").c_str(), 0555);
  // Removing an entry needs write access to the folder that holds it. The victim folder is
  // writable, so x goes, but its parent is not, so the victim stays. A false result therefore does
  // not mean that nothing was removed.
  EXPECT_FALSE(File::remove_r_f(Path("parent/victim").c_str()));
  EXPECT_EQ(File::geterror(), EACCES);
  EXPECT_TRUE(Exists(Path("parent/victim")));
  EXPECT_FALSE(Exists(Path("parent/victim/x")));
  ::chmod(Path("parent").c_str(), 0755);
}

}  // namespace
