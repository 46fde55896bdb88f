// Names of any content and length through every operation of Port::File:
// none overruns a buffer (the sanitizer build watches), none is taken for
// another name, each answers with a result and an error number.
#include <unistd.h>

#include <cerrno>

#include "FileTree.h"
#include "vexmar/files/File.h"
#include "vexmar/files/UtDir.h"
#include "vexmar/files/UtFileEncode.h"

namespace {

using Port::File;
using FileBadNamesTest = FileTree;

// The long entries exceed limits in different ways: 1000 letters are one component over the usual
// 255-byte limit, while 300 b, a slash and 300 c make two such components in one path. The byte
// string "\xff\xfe\x80 name" is not valid UTF-8.
std::vector<std::string> BadNames() {
  return {
      "",
      "/",
      "\\",
      "//",
      "\\\\",
      "////////",
      "C:",
      "C:\\",
      "c:/x/y",
      "\\\\srv\\share",
      "\\\\srv\\share\\x\\y",
      "//srv",
      std::string(1000, 'a'),
      std::string(1000, '/'),
      std::string(1000, '\\'),
      std::string(300, 'b') + "/" + std::string(300, 'c'),
      "a\\..\\..\\..\\..",
      "\xff\xfe\x80 name",
      "dir/",
      ".",
      "..",
  };
}

TEST_F(FileBadNamesTest, EveryOperationAnswersWithoutHarm) {
  // The current folder belongs to the whole process. Relative names from the list must resolve
  // inside "work", and the old folder is put back at the end so that later tests start where they
  // expect.
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::create_directory(Path("work"));
  ASSERT_EQ(::chdir(Path("work").c_str()), 0);
  const std::string existing = Make("work/existing", "keep");
  for (const std::string& n : BadNames()) {
    const char* name = n.c_str();
    // A 1000-letter name shows in a failure message as its first 40 letters and "(1000)".
    const std::string label = n.substr(0, 40) + " (" + std::to_string(n.size()) + ")";
    // These results are not checked, because the right answer differs by name: "." is a folder
    // while "" is nothing.
    File::exist(name);
    File::isfile(name);
    File::isdir(name);
    File::canread(name);
    File::canread_dir(name);
    File::canwrite_dir(name);
    File::isabsolute(name);
    File::namematch(name, name);
    File::getsize(name);
    File::getsize_noopen(name);
    long long t = 0;
    File::getdatetime(name, t);
    char text[32];
    File::asciidatetime(name, text);
    File::is_zv_format(name);
    char found[272];
    const char* dirs[] = {name, name};
    // The name serves as file and as directory here, so the joined path for 1000 letters needs
    // over 2000 bytes, far more than the 272 in found. The second call keeps the file name short
    // and leaves only the directory too long.
    File::find(name, dirs, 2, found);
    File::find("x", dirs, 2, found);
    Port::FileName fileName(name);
    File::exist(fileName);
    File::isdir(fileName);
    // The name as a source: the existing target stays as it was.
    File::copy(name, existing.c_str());
    File::append(name, existing.c_str());
    File::rename(name, existing.c_str());
    // One check covers copy, append and rename, since each of them would change the kept bytes if
    // it accepted the name as a source.
    EXPECT_EQ(Contents(existing), "keep") << label;
    Port::Stream* s = File::open(name, Port::Stream::Read, false);
    // A refused name gives no stream, so only a real one is closed.
    if (s != nullptr) File::close(s);
    UT_DIR listing(name, 1);
    UT_FILEENCODE data;
    data.load(name);
  }
  std::filesystem::current_path(old);
}

TEST_F(FileBadNamesTest, NamesThatCannotBeMadeAreRefused) {
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::create_directory(Path("work"));
  ASSERT_EQ(::chdir(Path("work").c_str()), 0);
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {
      {"", ENOENT},
      {"C:", ENOENT},
      {"C:\\x", ENOENT},
      {std::string(1000, 'a'), ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    const std::string label = c.name.substr(0, 20);
    // Clearing first ties the number read below to this mkdir and not to the previous row. The
    // later operations of the row are checked by result alone.
    File::clearerror();
    EXPECT_FALSE(File::mkdir(c.name.c_str(), true)) << label;
    EXPECT_EQ(File::geterror(), c.error) << label;
    EXPECT_FALSE(File::touchfile(c.name.c_str())) << label;
    EXPECT_FALSE(File::appendline("x", c.name.c_str())) << label;
    EXPECT_EQ(File::open(c.name.c_str(), Port::Stream::Write, true), nullptr) << label;
    UT_FILEENCODE data;
    data.writeline("x");
    EXPECT_FALSE(data.dump(c.name.c_str(), 1)) << label;
    EXPECT_FALSE(File::remove_r(c.name.c_str())) << label;
  }
  // On this system "C:\x" is also a legal plain file name. An empty folder shows that no operation
  // made such a file, or a folder called "C:".
  EXPECT_TRUE(Names("work").empty()) << "nothing was made in the current folder";
  std::filesystem::current_path(old);
}

}  // namespace
