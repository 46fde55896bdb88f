// Port::File: renaming, removing and changing files and directories.
#include <sys/stat.h>

#include <cerrno>

#include "FileTree.h"
#include "support/IoFaults.h"
#include "vexmar/files/File.h"

namespace {

using Port::File;
using FileChangeTest = FileTree;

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
    bool result;
    {
      std::unique_ptr<ScopedCallFault> fault;
      if (c.renameFails) {
        fault = std::make_unique<ScopedCallFault>(Port::platform::IoCall::Rename, EIO);
      }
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
  EXPECT_FALSE(File::rename(nullptr, Path("x").c_str()));
  EXPECT_EQ(File::geterror(), ENOENT);
  EXPECT_FALSE(File::rename(Path("x").c_str(), ""));
  EXPECT_EQ(File::geterror(), ENOENT);
}

TEST_F(FileChangeTest, RenameTakesFileNamesAndBackslashes) {
  Make("a.txt", "a");
  std::string to = Path("b.txt");
  for (char& c : to) {
    if (c == '/') c = '\\';
  }
  EXPECT_TRUE(File::rename(Port::FileName(Path("a.txt").c_str()), Port::FileName(to.c_str())));
  EXPECT_EQ(Contents(Path("b.txt")), "a");
}

}  // namespace
