/*
 * Checks the Port::File queries exist, canread and canwrite against a real scratch directory, and
 * then how Port::detail picks the temporary directory. The queries answer with a bool and leave
 * the reason for a failure in a per-thread error, so the table tests call clearerror before a
 * query and read geterror after it. The fixture supplies file.txt, holding "content", and an empty
 * directory sub, and names are built from them with path(). The FileInit tests work without the
 * fixture, and the last one expects the process itself to end.
 */
#include "vexmar/files/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/FileImp.h"
#include "messages/RecordingDispatcher.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, removed afterwards.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keep test processes that run at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() /
           ("port_file_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left a directory of the same name, and its files
    // would upset the before and after comparison of entries().
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    std::ofstream(dir_ / "file.txt") << "content";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // With an empty tail the result ends in a separator, because appending an empty path adds one.
  // path() therefore names the directory as "<dir>/".
  std::string path(const std::string& tail = "") const { return (dir_ / tail).string(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // directory_iterator gives no particular order, so two listings can be compared only once
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

std::string WithBackslashes(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

TEST_F(FileTest, ExistFollowsTheNameRules) {
  // One character over the limit of 260, the shortest name that must be refused.
  const std::string longName(261, 'a');
  struct Case {
    std::string name;
    // A std::string cannot hold a null pointer, so this flag asks for nullptr in place of the
    // name.
    bool isNull;
    bool expected;
    int error;  // expected error after a failure
  };
  const Case cases[] = {
      {path("file.txt"), false, true, 0},
      {path("sub"), false, true, 0},
      {path("sub") + "/", false, true, 0},
      {path("sub") + "\\\\", false, true, 0},
      {WithBackslashes(path("sub")), false, true, 0},
      {"\\", false, true, 0},   // the root
      {"/", false, true, 0},    // only separators: still the root
      {"//", false, true, 0},
      {path("missing"), false, false, ENOENT},
      {path("file.txt") + "/x", false, false, ENOTDIR},
      {"", false, false, ENOENT},
      {"", true, false, ENOENT},
      {"C:", false, false, ENOENT},  // no drives on this system
      {"C:\\", false, false, ENOENT},
      {longName, false, false, ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    Port::File::clearerror();
    const char* name = c.isNull ? nullptr : c.name.c_str();
    EXPECT_EQ(Port::File::exist(name), c.expected) << (c.isNull ? "(null)" : c.name);
    EXPECT_EQ(Port::File::exist_no_caching(name), c.expected) << (c.isNull ? "(null)" : c.name);
    // Read after both calls, so a name that is found must leave the cleared error at 0 through the
    // two of them.
    EXPECT_EQ(Port::File::geterror(), c.expected ? 0 : c.error) << (c.isNull ? "(null)" : c.name);
  }
}

TEST_F(FileTest, CanwriteProbesDirectoriesAndLeavesNothingBehind) {
  // Taken before any probe and compared at the end: a forgotten probe file, a remaining new.txt or
  // a deleted file.txt would each change the list.
  const std::vector<std::string> before = entries();
  struct Case {
    std::string name;
    bool expected;
    int error;
  };
  const Case cases[] = {
      {path(), true, 0},
      {path("sub") + "//", true, 0},
      {WithBackslashes(path("sub")), true, 0},
      {path("file.txt"), true, 0},
      {path("new.txt"), true, 0},  // could be created: made and removed again
      {path("missing/new.txt"), false, ENOENT},
      {"/proc", false, ENOENT},    // no file can be made there, not even by root
      {"C:\\TEMP", false, ENOENT},
      {std::string(261, 'b'), false, ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    Port::File::clearerror();
    EXPECT_EQ(Port::File::canwrite(c.name.c_str()), c.expected) << c.name;
    EXPECT_EQ(Port::File::geterror(), c.error) << c.name;
  }
  Port::File::clearerror();
  // Null needs its own check here, since Case stores its name as a std::string.
  EXPECT_FALSE(Port::File::canwrite(nullptr));
  EXPECT_EQ(Port::File::geterror(), ENOENT);

  EXPECT_EQ(entries(), before) << "a probe file was left or an existing file removed";
  std::ifstream in(path("file.txt"));
  std::string content;
  // The file was written without a line feed, so one getline reads it whole, and truncation or
  // text added to that line would show.
  std::getline(in, content);
  EXPECT_EQ(content, "content") << "canwrite changed an existing file";
}

TEST_F(FileTest, CanreadOpensFilesAndListsDirectories) {
  // A file with no bytes must still count as readable, so success may not depend on getting data
  // from it.
  std::ofstream(path("empty.txt")).close();
  std::ofstream(path("locked.txt")) << "x";
  fs::permissions(path("locked.txt"), fs::perms::none);
  // Permission bits do not stop root, so the EACCES check below applies only if this open fails.
  const bool root = std::ifstream(path("locked.txt")).good();  // root reads it anyway
  struct Case {
    std::string name;
    bool expected;
    int error;
  };
  const Case cases[] = {
      {path(), true, 0},
      {path("sub") + "/", true, 0},
      {path("file.txt"), true, 0},
      {path("empty.txt"), true, 0},
      {path("missing.txt"), false, ENOENT},
      {"C:\\TEMP", false, ENOENT},
      {std::string(261, 'b'), false, ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    Port::File::clearerror();
    EXPECT_EQ(Port::File::canread(c.name.c_str()), c.expected) << c.name;
    EXPECT_EQ(Port::File::geterror(), c.error) << c.name;
  }
  Port::File::clearerror();
  EXPECT_FALSE(Port::File::canread(nullptr));
  EXPECT_EQ(Port::File::geterror(), ENOENT);
  if (!root) {
    EXPECT_FALSE(Port::File::canread(path("locked.txt").c_str()));
    EXPECT_EQ(Port::File::geterror(), EACCES);
  }
  fs::permissions(path("locked.txt"), fs::perms::owner_all);
}

TEST_F(FileTest, CanwriteKeepsAFileThatAppearsUnderTheProbeName) {
  // A file already called like the probe is someone's: opened, not removed.
  char probe[64];
  // The name has to equal the one canwrite tries first, which is built from the process id and a
  // number. If that scheme changes, this string must change too, or the test no longer meets the
  // collision.
  std::snprintf(probe, sizeof probe, "vmr_%d_%d", ::getpid(), 16838);  // first Rand_r from 1
  std::ofstream(dir_ / probe) << "keep";
  EXPECT_TRUE(Port::File::canwrite(path().c_str()));
  EXPECT_TRUE(fs::exists(dir_ / probe));
}

TEST_F(FileTest, LongNamesAreReportedAsAWarning) {
  // Declared first and so destroyed last, after the dispatcher and the connection that depend on
  // it.
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  testing_msg::ScopedConnection connection(&dispatcher);
  const std::string longName(261, 'c');
  EXPECT_FALSE(Port::File::exist(longName.c_str()));
  const std::string expected = "issueWarningMsg(Portability,Port_File,";
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(log.last().rfind(expected, 0), 0U) << log.last();
  EXPECT_NE(log.last().find("The file path length of <" + longName +
                            "> exceeds the allowed maximum file path length [260]\n"),
            std::string::npos)
      << log.last();
  // Emptied so that the check below sees only what the call with the short name reports.
  log.clear();
  EXPECT_TRUE(Port::File::exist(path().c_str()));
  EXPECT_TRUE(log.entries().empty()) << "a name within the limit is not reported";
}

TEST_F(FileTest, ErrorsArePerThread) {
  Port::File::clearerror();
  EXPECT_FALSE(Port::File::exist(path("missing").c_str()));
  // Neither 0 nor an error code used here, so a thread that never stored its result is noticed.
  int other = -1;
  Port_ThrThread thread(
      [](void* out) -> void* {
        *static_cast<int*>(out) = Port::File::geterror();
        Port::File::exist("");
        return nullptr;
      },
      &other);
  // The join must come before other is read: it guarantees that the thread has written it and that
  // the two accesses do not race.
  thread.join();
  EXPECT_EQ(other, 0) << "a new thread starts clear";
  EXPECT_EQ(Port::File::geterror(), ENOENT);
  Port::File::clearerror();
  EXPECT_EQ(Port::File::geterror(), 0);
}

TEST_F(FileTest, TemporaryDirectoryIsChosenInOrder) {
  const std::string sub = path("sub");
  const std::string file = path("file.txt");
  const std::string missing = path("missing");  // could be created, but is no directory
  struct Case {
    std::vector<const char*> candidates;
    std::string expected;
  };
  const Case cases[] = {
      {{sub.c_str(), "/tmp"}, sub},
      {{nullptr, sub.c_str(), "/tmp"}, sub},  // TEMP unset, TMP set
      {{"/proc", nullptr, missing.c_str(), file.c_str(), sub.c_str()}, sub},
  };
  for (const Case& c : cases) {
    // The caller owns the returned array, which is released with delete[].
    const std::unique_ptr<char[]> chosen(Port::detail::ChooseTemporaryDirectory(c.candidates));
    EXPECT_EQ(chosen.get(), c.expected) << "first candidate " << (c.candidates[0] ? c.candidates[0] : "(unset)");
  }
}

TEST(FileInitTest, CandidatesComeFromTempTmpTmpdirThenTheFixedDirectories) {
  ::setenv("TEMP", "/t1", 1);
  ::unsetenv("TMP");
  ::setenv("TMPDIR", "/t3", 1);
  // An unset variable keeps its place as a null entry, so the list has five entries whatever is
  // set. The entries are checked before the variables are unset, as pointers into the environment
  // may not outlive that.
  const std::vector<const char*> got = Port::detail::TemporaryDirectoryCandidates();
  ASSERT_EQ(got.size(), 5U);
  EXPECT_STREQ(got[0], "/t1");
  EXPECT_EQ(got[1], nullptr);
  EXPECT_STREQ(got[2], "/t3");
  EXPECT_STREQ(got[3], "/tmp");
  EXPECT_STREQ(got[4], "/var/tmp");
  ::unsetenv("TEMP");
  ::unsetenv("TMPDIR");
}

TEST(FileInitTest, StartUpChoseAWritableDirectory) {
  const char* dir = Port::detail::TemporaryDirectory();
  ASSERT_NE(dir, nullptr);
  EXPECT_TRUE(Port::detail::IsWritableDirectory(dir)) << dir;
  EXPECT_GE(Port::FileInit::counter, 1);
}

TEST(FileInitDeathTest, NoWritableCandidateEndsTheProcessWith19) {
  // EXPECT_EXIT runs the call in a child process, so the exit with 19 does not end the test
  // program. The pattern is matched against the child's stderr, and its ^ and $ allow no other
  // output around the message.
  EXPECT_EXIT(Port::detail::ChooseTemporaryDirectory({nullptr, "/proc", "/no/such/dir", nullptr}),
              ::testing::ExitedWithCode(19),
              "^Environment variable 'TEMP' not defined or points at a non-existant directory or a "
              "non-writable directory.  Please define it to a directory location for temporary "
              "files.\n$");
}

}  // namespace
