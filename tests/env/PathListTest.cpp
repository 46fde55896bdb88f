#include "vexmar/env/PathList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "env/PathListImp.h"
#include "platform/Environment.h"

namespace {

using testing::HasSubstr;

// Roots a and b must exist in the fixtures and "missing" must not. The entries of a list are
// compared with these texts as they stand, so they have to be in cleaned form already: forward
// slashes and none at the end.
const std::string kRootA = PORT_FIXTURES_DIR "/roots/a";
const std::string kRootB = PORT_FIXTURES_DIR "/roots/b";
const std::string kMissing = PORT_FIXTURES_DIR "/roots/missing";

// Copies the texts out by walking the list, so one comparison checks order, number and content.
std::vector<std::string> Entries(const Port::PathList& list) {
  std::vector<std::string> entries;
  for (Port::PathListIterator it = list.begin(); it != list.end(); ++it)
    entries.push_back(it->GetBuffer());
  return entries;
}

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// One whole report line with its newline, so that the expected output for several directories is
// these texts joined in order.
std::string MissingText(const std::string& entry) {
  return "The VEXMAR directory \"" + entry + "\" does not exist.\n";
}

// No value removes the variable, while an empty string sets it to empty; the tests need both
// states.
void SetVariable(const char* name, const std::optional<std::string>& value) {
  if (value)
    Port::platform::setEnvironmentVariable(name, value->c_str());
  else
    Port::platform::unsetEnvironmentVariable(name);
}

// Every test starts with the four variables unset and both lists unbuilt,
// and leaves the environment and the lists as it found them.
class RootsTest : public testing::Test {
 protected:
  // saved_ is filled and read back by position in this array, so both loops must go through it in
  // the same order.
  static constexpr const char* kVariables[] = {"VEXMAR", "MYVEXMAR", "VMRENV", "MYVMRENV"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = Port::platform::getEnvironmentVariable(name);
      // The value is copied before the variable is unset, and a variable that was not set is kept
      // as nullopt so that TearDown unsets it again.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      Port::platform::unsetEnvironmentVariable(name);
    }
    // A list built before this test would otherwise be handed out again, whatever the variables
    // say now.
    Port::VexmarPath::Finalize();
    Port::VmrenvPath::Finalize();
  }

  void TearDown() override {
    Port::VexmarPath::Finalize();
    Port::VmrenvPath::Finalize();
    // The lists are already dropped at this point, so the next use builds them from the restored
    // values.
    for (std::size_t i = 0; i < saved_.size(); ++i) SetVariable(kVariables[i], saved_[i]);
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST(PathList, KeepsOrderAndWalksBothWays) {
  Port::PathList list;
  EXPECT_EQ(list.size(), 0u);
  // In an empty list begin, last and end are all the same position.
  EXPECT_TRUE(list.begin() == list.end());
  EXPECT_TRUE(list.last() == list.end());

  for (const char* dir : {"/one", "/two", "/three"}) list.push_back(Port::StringBase<char>(dir));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/one", "/two", "/three"}));
  EXPECT_STREQ((*list.last()).GetBuffer(), "/three");

  // Walks back from end to "/three". The postfix forms return the old position: it-- still gives
  // "/three" and leaves the iterator on "/two", and it++ gives "/two" and moves on to "/three",
  // from where one more step reaches end.
  Port::PathListIterator it = list.end();
  EXPECT_STREQ((*--it).GetBuffer(), "/three");
  EXPECT_STREQ((it--)->GetBuffer(), "/three");
  EXPECT_STREQ(it->GetBuffer(), "/two");
  EXPECT_STREQ((it++)->GetBuffer(), "/two");
  EXPECT_STREQ(it->GetBuffer(), "/three");
  EXPECT_TRUE(++it == list.end());
  // Iterators without a list equal each other and differ from a position in a real one.
  EXPECT_TRUE(Port::PathListIterator() == Port::PathListIterator());
  EXPECT_TRUE(Port::PathListIterator() != list.begin());
}

TEST(PathList, CopiesAreIndependent) {
  Port::PathList list;
  list.push_back(Port::StringBase<char>("/one"));
  Port::PathList copy(list);
  Port::PathList assigned;
  assigned.push_back(Port::StringBase<char>("/old"));
  // Assignment replaces the old content: "/old" must be gone. "/two" is added to the source only
  // afterwards, so neither copy may show it.
  assigned = list;
  list.push_back(Port::StringBase<char>("/two"));
  EXPECT_EQ(Entries(copy), std::vector<std::string>{"/one"});
  EXPECT_EQ(Entries(assigned), std::vector<std::string>{"/one"});
  // Assigning a list to itself must not empty it.
  assigned = assigned;
  EXPECT_EQ(Entries(assigned), std::vector<std::string>{"/one"});

  // A copied iterator has its own position: moving the second leaves the first on "/one", and
  // after the assignment moving it again leaves the first on "/two".
  Port::PathListIterator first = list.begin();
  Port::PathListIterator second = first;
  ++second;
  EXPECT_STREQ(first->GetBuffer(), "/one");
  EXPECT_STREQ(second->GetBuffer(), "/two");
  first = second;
  ++second;
  EXPECT_STREQ(first->GetBuffer(), "/two");
  EXPECT_TRUE(second == list.end());
}

TEST(PathListEntry, NormalisesSeparatorsBlanksAndTrailingSlashes) {
  const struct {
    const char* raw;
    const char* entry;
  } cases[] = {
      {"C:\\Tools\\ ", "C:/Tools"}, {" D:\\x", "D:/x"},     {"/a/b///", "/a/b"},
      {"\t/a/b \r\n", "/a/b"},       {"///", "/"},           {"C://", "C:/"},
      {"C:\\\\", "C:/"},             {"C:/", "C:"},          {"rel\\dir\\", "rel/dir"},
      {"", ""},                      {" \t\r\n", ""},        {"a b", "a b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Port::detail::NormalizeRootEntry(c.raw), c.entry) << "raw '" << c.raw << "'";
}

TEST_F(RootsTest, VexmarSkipsAndReportsMissingDirectories) {
  SetVariable("VEXMAR", kMissing + ";" + kRootA);
  // The report is written while the list is built, so capturing has to start before the first
  // GetInstance.
  testing::internal::CaptureStderr();
  const Port::PathList& roots = Port::VexmarPath::GetInstance();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), MissingText(kMissing));
  EXPECT_EQ(Entries(roots), std::vector<std::string>{kRootA});
}

TEST_F(RootsTest, PersonalRootComesFirstAndIsEnoughOnItsOwn) {
  // The blanks and the trailing slash are cleaned off, so the entry equals kRootB. As the list
  // then holds one directory, the process goes on although nothing in VEXMAR exists.
  SetVariable("MYVEXMAR", " " + kRootB + "/ ");
  // Both missing directories are reported in order; the empty piece between the two semicolons is
  // skipped without a report.
  SetVariable("VEXMAR", kMissing + ";;" + kMissing + "2");
  testing::internal::CaptureStderr();
  const Port::PathList& roots = Port::VexmarPath::GetInstance();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), MissingText(kMissing) + MissingText(kMissing + "2"));
  EXPECT_EQ(Entries(roots), std::vector<std::string>{kRootB});
}

TEST_F(RootsTest, VexmarAcceptsBackslashesBlanksAndTrailingSeparators) {
  // A personal root that does not exist is dropped without a word.
  SetVariable("MYVEXMAR", kMissing);
  // The first entry ends in a backslash and a blank, the second starts with a blank, and the last
  // semicolon adds no entry. Nothing is reported, since both directories are found once cleaned.
  SetVariable("VEXMAR", WithBackslashes(kRootA) + "\\ ; " + WithBackslashes(kRootB) + ";");
  testing::internal::CaptureStderr();
  const Port::PathList& roots = Port::VexmarPath::GetInstance();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Entries(roots), (std::vector<std::string>{kRootA, kRootB}));
}

TEST_F(RootsTest, BuiltOnceUntilFinalized) {
  SetVariable("VEXMAR", kRootA);
  const Port::PathList& first = Port::VexmarPath::GetInstance();
  SetVariable("VEXMAR", kRootB);
  // The same address and the old content show that the changed variable is not read again before
  // Finalize.
  EXPECT_EQ(&Port::VexmarPath::GetInstance(), &first);
  EXPECT_EQ(Entries(Port::VexmarPath::GetInstance()), std::vector<std::string>{kRootA});
  Port::VexmarPath::Finalize();
  EXPECT_EQ(Entries(Port::VexmarPath::GetInstance()), std::vector<std::string>{kRootB});
}

TEST_F(RootsTest, ConcurrentFirstCallsBuildOnce) {
  SetVariable("VEXMAR", kMissing + ";" + kRootA);
  SetVariable("VMRENV", kRootB);
  constexpr int kThreads = 8;
  // Each thread counts this down and then spins until it reaches 0, so the eight first calls start
  // as close together as possible.
  std::atomic<int> waiting{kThreads};
  // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
  // needed.
  std::vector<const Port::PathList*> vexmar(kThreads), vmrenv(kThreads);
  std::vector<std::thread> threads;
  testing::internal::CaptureStderr();
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      vexmar[i] = &Port::VexmarPath::GetInstance();
      vmrenv[i] = &Port::VmrenvPath::GetInstance();
    });
  }
  for (std::thread& t : threads) t.join();
  // The missing directory is there to count builds: a second build would report it twice.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), MissingText(kMissing));
  for (int i = 1; i < kThreads; ++i) {
    EXPECT_EQ(vexmar[i], vexmar[0]) << "thread " << i;
    EXPECT_EQ(vmrenv[i], vmrenv[0]) << "thread " << i;
  }
  EXPECT_EQ(Entries(*vexmar[0]), std::vector<std::string>{kRootA});
  EXPECT_EQ(Entries(*vmrenv[0]), std::vector<std::string>{kRootB});
}

TEST_F(RootsTest, MissingOrUnusableVexmarEndsTheProcess) {
  // In this style the child process runs the test program afresh up to the statement, instead of
  // going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string unset = "The VEXMAR environment variable is not set or is empty.\n";
  // Exit code 11 means that VEXMAR is unset or empty; 13 means that it has a value but gives no
  // directory.
  EXPECT_EXIT(Port::VexmarPath::GetInstance(), testing::ExitedWithCode(11), unset);

  SetVariable("VEXMAR", "");
  EXPECT_EXIT(Port::VexmarPath::GetInstance(), testing::ExitedWithCode(11), unset);

  // A usable personal root does not replace the installation.
  SetVariable("MYVEXMAR", kRootA);
  SetVariable("VEXMAR", "");
  EXPECT_EXIT(Port::VexmarPath::GetInstance(), testing::ExitedWithCode(11), unset);

  SetVariable("MYVEXMAR", kMissing);
  // Three pieces: the missing directory, a single blank and an empty end. The blank is cleaned to
  // nothing and reported as "", the empty end is skipped, and the missing personal root is not
  // mentioned. The final message quotes the setting uncleaned, with its leading blank.
  SetVariable("VEXMAR", " " + kMissing + "; ;");
  EXPECT_EXIT(Port::VexmarPath::GetInstance(), testing::ExitedWithCode(13),
              testing::StrEq(MissingText(kMissing) + MissingText("") +
                             "The VEXMAR environment variable does not point to any "
                             "directories.  Current setting is VEXMAR=\" " +
                             kMissing + "; ;\"\n"));

  // The variable is not empty, so the code is 13, but with only empty pieces no single directory
  // is reported.
  SetVariable("VEXMAR", ";;");
  EXPECT_EXIT(Port::VexmarPath::GetInstance(), testing::ExitedWithCode(13),
              testing::StrEq("The VEXMAR environment variable does not point to any "
                             "directories.  Current setting is VEXMAR=\";;\"\n"));
}

TEST_F(RootsTest, ConcurrentFirstCallsExitOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threads start inside the statement and so exist only in the child. StrEq demands the
  // message exactly once, so a second thread that also reported would fail the test.
  EXPECT_EXIT(
      {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) threads.emplace_back([] { Port::VexmarPath::GetInstance(); });
        for (std::thread& t : threads) t.join();
      },
      testing::ExitedWithCode(11),
      testing::StrEq("The VEXMAR environment variable is not set or is empty.\n"));
}

TEST_F(RootsTest, TryGetInstanceNeverExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Unusable: nothing is said or built, so GetInstance still exits.
  SetVariable("MYVEXMAR", kRootA);
  testing::internal::CaptureStderr();
  // With VEXMAR unset the personal root is returned alone. This result is not kept, so the next
  // call sees the changed variables and gives an empty list.
  EXPECT_EQ(Entries(Port::VexmarPath::TryGetInstance()), std::vector<std::string>{kRootA});
  SetVariable("MYVEXMAR", std::nullopt);
  SetVariable("VEXMAR", kMissing);
  EXPECT_EQ(Entries(Port::VexmarPath::TryGetInstance()), std::vector<std::string>{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The first call must not leave its empty list behind as the built one, or GetInstance would
  // return it instead of exiting with 13.
  EXPECT_EXIT(
      {
        Port::VexmarPath::TryGetInstance();
        Port::VexmarPath::GetInstance();
      },
      testing::ExitedWithCode(13), HasSubstr(MissingText(kMissing)));

  // Usable: the same list GetInstance gives, reported once.
  SetVariable("VEXMAR", kRootA + ";" + kMissing);
  testing::internal::CaptureStderr();
  // With one usable directory this call builds the lasting list and reports the missing one;
  // GetInstance then reuses it, so the report appears once.
  const Port::PathList tried = Port::VexmarPath::TryGetInstance();
  const Port::PathList& built = Port::VexmarPath::GetInstance();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), MissingText(kMissing));
  EXPECT_EQ(Entries(tried), std::vector<std::string>{kRootA});
  EXPECT_EQ(Entries(built), std::vector<std::string>{kRootA});
  EXPECT_EQ(Entries(Port::VexmarPath::TryGetInstance()), std::vector<std::string>{kRootA});
}

TEST_F(RootsTest, TryGetInstanceGivesTheTextsGetInstanceWouldPrint) {
  struct Row {
    std::optional<std::string> vexmar;
    std::string problem;
  };
  const std::vector<Row> rows = {
      {std::nullopt, "The VEXMAR environment variable is not set or is empty.\n"},
      {"", "The VEXMAR environment variable is not set or is empty.\n"},
      {kMissing, MissingText(kMissing) +
                     "The VEXMAR environment variable does not point to any directories.  Current setting is "
                     "VEXMAR=\"" + kMissing + "\"\n"},
      {kMissing + ";" + kRootA, ""},
  };
  for (const Row& row : rows) {
    SetVariable("VEXMAR", row.vexmar);
    Port::VexmarPath::Finalize();
    Port::StringBase<char> problem("stale");
    testing::internal::CaptureStderr();
    Port::VexmarPath::TryGetInstance(problem);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(problem.GetBuffer()), row.problem) << row.vexmar.value_or("(unset)");
    EXPECT_EQ(printed, row.problem.empty() ? MissingText(kMissing) : "") << row.vexmar.value_or("(unset)");
  }
}

TEST_F(RootsTest, VmrenvKeepsExistingDirectoriesSilently) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Port::VmrenvPath::GetInstance().size(), 0u);
  // The call above has built a list, though an empty one, and it must be dropped before the new
  // variables can count.
  Port::VmrenvPath::Finalize();

  SetVariable("MYVMRENV", WithBackslashes(kRootB) + "\\");
  // The missing directory and the empty piece disappear, and the blanks around root a are cut.
  // Root b stays although it is already there as the personal root: duplicates are kept.
  SetVariable("VMRENV", kMissing + "; " + kRootA + " ;;" + kRootB);
  const Port::PathList& roots = Port::VmrenvPath::GetInstance();
  EXPECT_EQ(Entries(roots), (std::vector<std::string>{kRootB, kRootA, kRootB}));
  SetVariable("VMRENV", kRootA);
  EXPECT_EQ(&Port::VmrenvPath::GetInstance(), &roots);

  SetVariable("MYVMRENV", kMissing);
  SetVariable("VMRENV", kMissing);
  Port::VmrenvPath::Finalize();
  EXPECT_EQ(Port::VmrenvPath::GetInstance().size(), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(RootsTest, LastInitObjectFinalizesBothLists) {
  // This unit's own Init object keeps the count above zero.
  EXPECT_GE(Port::PathListInit::counter, 1);
  SetVariable("VEXMAR", kRootA);
  SetVariable("VMRENV", kRootA);
  Port::VexmarPath::GetInstance();
  Port::VmrenvPath::GetInstance();
  const int count = Port::PathListInit::counter;
  {
    // A further Init object raises the count and lowers it again at the end of the block. The
    // count does not reach zero, so nothing is finalized.
    Port::PathListInit another;
    EXPECT_EQ(Port::PathListInit::counter, count + 1);
  }
  EXPECT_EQ(Port::PathListInit::counter, count);

  // Not the last one: the lists stay as built.
  SetVariable("VEXMAR", kRootB);
  SetVariable("VMRENV", kRootB);
  // VEXMAR already names root b, so root a can only come from the list built earlier.
  EXPECT_EQ(Entries(Port::VexmarPath::GetInstance()), std::vector<std::string>{kRootA});

  // Standing in for the last one destroys both; the next use rebuilds them.
  Port::PathListInit::counter = 0;
  { Port::PathListInit last; }
  EXPECT_EQ(Port::PathListInit::counter, 0);
  // The object above took the count from 0 to 1 and back. The real count is put back so that the
  // Init objects still alive are counted correctly when they are destroyed.
  Port::PathListInit::counter = count;
  // Root b appears only if both lists were destroyed and built again from the current variables.
  EXPECT_EQ(Entries(Port::VexmarPath::GetInstance()), std::vector<std::string>{kRootB});
  EXPECT_EQ(Entries(Port::VmrenvPath::GetInstance()), std::vector<std::string>{kRootB});
}

}  // namespace
