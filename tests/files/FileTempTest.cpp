// Temporary names, their registration, and what shutdown does with
// registered files and streams left open (in child processes).
#include <cstring>
#include <regex>
#include <set>

#include "FileTree.h"
#include "files/FileImp.h"
#include "vexmar/files/File.h"
#include "vexmar/messages/MsgManData.h"

namespace {

using Port::File;
using FileTempTest = FileTree;

// Puts another temporary directory in place for the scope.
class ScopedTemporaryDirectory {
 public:
  // Members are set in the order of their declaration, so state_ is ready when old_ is read
  // through it. The shared state then points into dir_, so this object must not be copied or moved
  // while in use, and nested ones must end in reverse order.
  explicit ScopedTemporaryDirectory(const std::string& dir)
      : state_(Port::detail::CurrentFileState()), old_(state_->temporaryDirectory), dir_(dir) {
    state_->temporaryDirectory = dir_.data();
  }
  // The old pointer is put back before dir_ is destroyed, so the state never points to freed text.
  ~ScopedTemporaryDirectory() { state_->temporaryDirectory = old_; }

 private:
  Port::detail::FileState* state_;
  char* old_;
  std::string dir_;
};

TEST_F(FileTempTest, NamesCarryThePidAndSixteenRandomLetters) {
  // The slash at the end is deliberate: the pattern below allows only one before "vmr_", while
  // other tests give the directory without a slash.
  ScopedTemporaryDirectory tmp(Path() + "/");
  const std::regex shape(Path() + "/vmr_" + std::to_string(::getpid()) + "_[a-z0-9]{16}");
  std::set<std::string> seen;
  char buf[260];
  for (int i = 0; i < 50; ++i) {
    // Even rounds use the thread's own storage and odd rounds the caller's buffer. Both must draw
    // from the same supply of names without a repeat.
    const char* name = (i % 2 == 0) ? File::tmpnam(nullptr) : File::tmpnam(buf);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(std::regex_match(name, shape)) << name;
    EXPECT_TRUE(seen.insert(name).second) << "repeated " << name;
    EXPECT_FALSE(Exists(name)) << "the file is not made";
  }
  EXPECT_EQ(File::tmpnam(buf), buf);
}

TEST_F(FileTempTest, ThreadNameIsReplacedByTheNextCall) {
  ScopedTemporaryDirectory tmp(Path());
  const char* first = File::tmpnam(nullptr);
  ASSERT_NE(first, nullptr);
  // Checked before the second call, because that call reuses the record and the first pointer must
  // not be relied on afterwards.
  EXPECT_EQ(Port::detail::ThreadRecord()->tmpname, first);
  const char* second = File::tmpnam(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Port::detail::ThreadRecord()->tmpname, second) << "the record holds the newest only";
}

TEST_F(FileTempTest, ANameLongerThanTheBufferIsRefused) {
  // 260 bytes with its terminator is the most a caller's buffer takes.
  const std::string base = Path();
  // The part after the directory is "/vmr_", the process number, "_" and 16 letters. For the
  // number 12345 that is 5 + 5 + 1 + 16 = 27, so the longest directory that fits is 259 - 27 =
  // 232.
  const std::size_t tail = std::string("/vmr_" + std::to_string(::getpid()) + "_").size() + 16;
  const std::size_t fits = 259 - tail;
  // Leaves room for the slash and at least one 'd' below, and keeps the subtraction there from
  // wrapping around.
  ASSERT_GT(fits, base.size() + 1);
  struct Case {
    std::size_t dirLength;
    bool fits;
  };
  const Case cases[] = {{fits, true}, {fits + 1, false}, {400, false}};
  for (const Case& c : cases) {
    // Padded to exactly dirLength characters. The directory is never created, as a name is
    // composed without needing it to exist.
    const std::string dir = base + "/" + std::string(c.dirLength - base.size() - 1, 'd');
    ScopedTemporaryDirectory tmp(dir);
    char buf[300];
    std::memset(buf, 'Z', sizeof buf);
    File::clearerror();
    const char* name = File::tmpnam(buf);
    if (c.fits) {
      ASSERT_EQ(name, buf) << c.dirLength;
      EXPECT_EQ(std::strlen(buf), 259U);
    } else {
      EXPECT_EQ(name, nullptr) << c.dirLength;
      EXPECT_EQ(File::geterror(), ENAMETOOLONG) << c.dirLength;
      EXPECT_EQ(buf[0], 'Z') << "nothing copied";
    }
  }
}

TEST_F(FileTempTest, RegistrationHoldsAtMost128Names) {
  std::vector<std::string> names;
  for (int i = 0; i < 129; ++i) names.push_back(Path("n" + std::to_string(i)));
  // Names registered earlier in this process take up places too, so the expected count is what
  // remains of 128.
  const int already = Port::detail::CurrentFileState()->tmpNameCount;
  int added = 0;
  for (const std::string& n : names) added += File::addtmpnam(n.c_str()) ? 1 : 0;
  EXPECT_EQ(added, 128 - already);
  EXPECT_FALSE(File::addtmpnam(Path("more").c_str()));
  EXPECT_FALSE(File::addtmpnam(nullptr));
  const std::string kept = Make("n5", "stays");
  EXPECT_TRUE(File::remtmpnam(names[5].c_str()));
  EXPECT_FALSE(File::remtmpnam(names[5].c_str())) << "taken out once";
  EXPECT_EQ(Contents(kept), "stays") << "remtmpnam leaves the file";
  EXPECT_TRUE(File::addtmpnam(Path("more").c_str())) << "room again";
  EXPECT_TRUE(File::remtmpnam(Path("more").c_str()));
  // Once the list is full each further name is refused, so the accepted ones are the first in the
  // vector. Number 5 was already taken out above.
  for (int i = 0; i < added; ++i) {
    if (i != 5) {
      EXPECT_TRUE(File::remtmpnam(names[i].c_str())) << names[i];
    }
  }
  EXPECT_EQ(Port::detail::CurrentFileState()->tmpNameCount, already);
  EXPECT_FALSE(File::remtmpnam(nullptr));
}

// What a child leaves: registered files with content, and streams written
// but never closed.
void FillAndLeave(const FileTree* tree, const std::vector<std::string>& registered,
                  const std::string& unclosed) {
  for (const std::string& name : registered) {
    std::ofstream(name) << "temporary";
    // The codes 3 and 4 differ from the ones the tests expect, so a failed setup in the child
    // shows as a wrong exit code. _Exit also skips the normal shutdown work.
    if (!File::addtmpnam(name.c_str())) std::_Exit(3);
  }
  (void)tree;
  Port::Stream* s = File::open(unclosed.c_str(), Port::Stream::Write, true);
  if (s == nullptr) std::_Exit(4);
  s->writeline("written before the end");
}

using FileTempDeathTest = FileTempTest;

TEST_F(FileTempDeathTest, ANormalEndRemovesRegisteredFilesAndClosesStreams) {
  const std::vector<std::string> registered = {Path("a.tmp"), Path("b.tmp")};
  const std::string unclosed = Path("open.txt");
  // The block runs in a child process, so its registrations never reach this one, but its files
  // are on the same disk and can be checked afterwards. std::exit, unlike _Exit, runs the exit
  // handlers and static destructors.
  EXPECT_EXIT(
      {
        FillAndLeave(this, registered, unclosed);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  for (const std::string& name : registered) EXPECT_FALSE(Exists(name)) << name;
  // The line feed comes from writeline. Finding the whole line shows that the stream was written
  // out although nobody closed it.
  EXPECT_EQ(Contents(unclosed), "written before the end\n");
}

TEST_F(FileTempDeathTest, AFatalMessageRemovesRegisteredFilesToo) {
  const std::vector<std::string> registered = {Path("c.tmp")};
  const std::string unclosed = Path("open.txt");
  // No exit call is needed here: issueFatal itself ends the child, with its first argument 23 as
  // the exit code. The same cleanup is expected on this path as on a normal end.
  EXPECT_EXIT(
      {
        FillAndLeave(this, registered, unclosed);
        Port_MsgManData::createObject("Portability", "Port_File", __LINE__, "test")
            .issueFatal(23, "%s\n", "stopping");
      },
      ::testing::ExitedWithCode(23), "stopping");
  for (const std::string& name : registered) EXPECT_FALSE(Exists(name)) << name;
  EXPECT_EQ(Contents(unclosed), "written before the end\n");
}

}  // namespace
