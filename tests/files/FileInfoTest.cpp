// Port::File: tests of names, sizes, times, the program's file and the
// current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileTree.h"
#include "vexmar/files/File.h"

namespace {

using Port::File;
using FileInfoTest = FileTree;

TEST(FileExeTest, TheProgramsFileIsThisTestProgram) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  Port::FileName name = File::get_exe_filename();
  EXPECT_EQ(std::string(name.GetBase().GetBuffer()), "test_files");
  std::string full(name.GetFullName(true).GetBuffer());
  for (char& c : full) {
    if (c == '\\') c = '/';
  }
  EXPECT_EQ(full, exe);
}

}  // namespace
