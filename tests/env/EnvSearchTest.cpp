// Port_Env: the searches through the installation roots, the override
// notices, GetFileName and the per-thread results, over installation trees
// built in a temporary folder: a personal root and two installation roots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "EnvTestSupport.h"
#include "cmdline/FormattingDispatcher.h"
#include "env/EnvImp.h"
#include "vexmar/env/Env.h"

namespace {

using testing_env::ScopedVariables;
using testing_env::TempTree;

// A null pointer becomes the text "(null)", because building a std::string from null is undefined.
// Null results can then be compared and printed like other results.
std::string Str(const char* s) { return s != nullptr ? s : "(null)"; }

// mine (MYVEXMAR) before first;second (VEXMAR). Files:
//   data/shared.txt in mine and second, data/both.txt in first and second,
//   data/first.txt in first only; bin/lin64/tool in second; help maps of
//   "topic" in usenglish under second and in japanese under first; doc pdf
//   and txt of "guide" in first.
class InstallationTree {
 public:
  // The placement decides what each test can see. shared.txt is missing from first, so the
  // personal copy in mine covers the one in second. both.txt is missing from mine, so the order of
  // the two installation roots decides. The map of jtopic exists in both languages under different
  // roots, while topic has only an English one.
  InstallationTree() {
    mine = tree.Dir("mine");
    first = tree.Dir("first");
    second = tree.Dir("second");
    tree.File("mine/data/shared.txt");
    tree.File("second/data/shared.txt");
    tree.File("first/data/both.txt");
    tree.File("second/data/both.txt");
    tree.File("first/data/first.txt");
    tree.File("second/bin/lin64/tool");
    tree.File("second/doc/usenglish/help/topic/topic.map");
    tree.File("first/doc/japanese/help/jtopic/jtopic.map");
    tree.File("second/doc/usenglish/help/jtopic/jtopic.map");
    tree.File("first/doc/usenglish/ozqhelp/guide.pdf");
    tree.File("first/doc/usenglish/ozqhelp/guide.txt");
  }
  // The string is returned by value, so a pointer taken with c_str() in a variable list is valid
  // only until that full expression ends.
  std::string Roots() const { return first + ";" + second; }

  // The three roots are paths inside this tree, and the tests build their expected results from
  // them.
  TempTree tree;
  std::string mine, first, second;
};

// The dispatcher fixture is a base class, so it exists before the members and before a search can
// issue a message. The installation must stay declared ahead of vars_, whose initialiser reads its
// paths; on destruction the variables go first and the folders after them.
class EnvSearchTest : public testing::Test, protected testing_cmd::DispatcherFixture {
 protected:
  EnvSearchTest()
      : vars_{{"MYVEXMAR", installation.mine.c_str()},
              {"VEXMAR", installation.Roots().c_str()},
              {"LANGUAGE", nullptr}} {}

  // Matching on a substring also catches notices that start with a prefix, as in "pre --
  // Overriding ...". Other status messages are left out.
  std::vector<std::string> OverrideNotices() const {
    std::vector<std::string> notices;
    for (const std::string& s : dispatcher.status)
      if (s.find("Overriding") != std::string::npos) notices.push_back(s);
    return notices;
  }

  InstallationTree installation;

 private:
  ScopedVariables vars_;
};

// The roots are tried in the order mine, first, second. both.txt therefore comes from first
// although second holds it too. When no root has the file, mustExist 0 still yields a path, built
// on the last root, while mustExist 1 yields null.
TEST_F(EnvSearchTest, FirstRootHoldingTheFileWinsMissingFilesFollowMustExist) {
  struct Row {
    const char* name;
    unsigned char mustExist;
    std::string expected;  // empty: null
  };
  const InstallationTree& t = installation;
  const std::vector<Row> rows = {
      {"shared.txt", 1, t.mine + "/data/shared.txt"},  {"both.txt", 1, t.first + "/data/both.txt"},
      {"first.txt", 0, t.first + "/data/first.txt"},   {"missing.txt", 0, t.second + "/data/missing.txt"},
      {"missing.txt", 1, ""},                           {"sub/../first.txt", 1, ""},
  };
  for (const Row& row : rows) {
    const char* found = Port_Env::GetDataFileName(row.name, row.mustExist);
    // An empty expectation stands for null and is compared as "(null)", the text Str gives for a
    // null result.
    EXPECT_EQ(Str(found), row.expected.empty() ? "(null)" : row.expected)
        << row.name << " mustExist " << int(row.mustExist);
  }
  // A null name gives null even with mustExist 0, where a merely missing file would still get a
  // path.
  EXPECT_EQ(Port_Env::GetDataFileName(nullptr, 0), nullptr);
}

// Programs lie under bin/lin64, help maps in a folder named after their topic, and documents under
// ozqhelp with .pdf as the default extension. With mustExist 0 the answer for an absent file lies
// under second, the last root, for all three searches.
TEST_F(EnvSearchTest, EachSearchHasItsPattern) {
  const InstallationTree& t = installation;
  EXPECT_EQ(Str(Port_Env::GetExecFileName("tool", 1)), t.second + "/bin/lin64/tool");
  EXPECT_EQ(Str(Port_Env::GetExecFileName("absent", 0)), t.second + "/bin/lin64/absent");
  EXPECT_EQ(Port_Env::GetExecFileName("absent", 1), nullptr);
  EXPECT_EQ(Str(Port_Env::GetHelpFileName("topic", 1)), t.second + "/doc/usenglish/help/topic/topic.map");
  EXPECT_EQ(Str(Port_Env::GetHelpFileName("nohelp", 0)), t.second + "/doc/usenglish/help/nohelp/nohelp.map");
  EXPECT_EQ(Str(Port_Env::GetDocFileName("guide", 1)), t.first + "/doc/usenglish/ozqhelp/guide.pdf");
  EXPECT_EQ(Str(Port_Env::GetDocFileName("guide", ".txt", 1)), t.first + "/doc/usenglish/ozqhelp/guide.txt");
  EXPECT_EQ(Port_Env::GetDocFileName("guide", ".html", 1), nullptr);
  EXPECT_EQ(Str(Port_Env::GetDocFileName("guide", ".html", 0)), t.second + "/doc/usenglish/ozqhelp/guide.html");
}

TEST_F(EnvSearchTest, ResultsBelongToTheirSearchAndThread) {
  const InstallationTree& t = installation;
  // Both pointers are kept without copying the text, so the later checks read whatever the result
  // buffers hold by then. That is how an overwrite by another search or thread would show.
  const char* data = Port_Env::GetDataFileName("both.txt", 1);
  const char* exec = Port_Env::GetExecFileName("tool", 1);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(exec, nullptr);
  std::string other;
  std::thread([&] {
    const char* mine = Port_Env::GetDataFileName("shared.txt", 1);
    // The text is copied at once, since the next data search on this thread may replace it and the
    // pointer should not be used after the thread ends.
    other = Str(mine);
    // The same search on this thread leaves the first thread's text alone.
    Port_Env::GetDataFileName("first.txt", 1);
  }).join();
  EXPECT_EQ(other, t.mine + "/data/shared.txt");
  EXPECT_EQ(Str(data), t.first + "/data/both.txt") << "another thread's search changed this thread's result";
  EXPECT_EQ(Str(exec), t.second + "/bin/lin64/tool") << "another search changed this one's result";
  // This repeats the data search on the first thread, so the text behind data may be replaced
  // here. The checks on data have to come before it.
  EXPECT_EQ(Str(Port_Env::GetDataFileName("first.txt", 1)), t.first + "/data/first.txt");
  // The thread's previous result may be the name of the next search.
  const char* previous = Port_Env::GetDataFileName("first.txt", 1);
  // The argument points at this thread's own earlier result, so name and result buffer may share
  // memory. A full path matches no data file below the roots, hence null.
  EXPECT_EQ(Port_Env::GetDataFileName(previous, 1), nullptr);
}

// Each thread writes only its own element of records and results, so the vectors need no lock.
TEST_F(EnvSearchTest, RecordsAreMadeOncePerThreadEvenWhenThreadsStartTogether) {
  std::vector<Port_EnvTsd*> records(8, nullptr);
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  // Every thread starts together and stays until all have their record, so
  // that no record is freed and its memory reused meanwhile.
  std::latch start(8), stay(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      records[i] = Port::detail::EnvThreadRecord();
      results[i] = Str(Port_Env::GetDataFileName("both.txt", 1));
      // The second call has to return the same record. A mismatch is stored as null, which the
      // main thread then reports through its null check.
      if (Port::detail::EnvThreadRecord() != records[i]) records[i] = nullptr;
      stay.arrive_and_wait();
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_NE(records[i], nullptr) << "thread " << i;
    // Each pair is compared once. Only the addresses are compared; the records are not read after
    // their threads have ended.
    for (int j = 0; j < i; ++j) EXPECT_NE(records[i], records[j]) << i << " " << j;
    EXPECT_EQ(results[i], installation.first + "/data/both.txt");
  }
}

// The root and the name are joined by a backslash, and separators inside the name stay as given,
// so data/shared.txt yields the mine root followed by "\data/shared.txt". Folders count as found,
// as bin shows. A missing file or a null name gives an empty string, not null.
TEST_F(EnvSearchTest, GetFileNameJoinsRootSeparatorAndName) {
  const InstallationTree& t = installation;
  EXPECT_STREQ(Port_Env::GetFileName("data/shared.txt").GetBuffer(), (t.mine + "\\data/shared.txt").c_str());
  EXPECT_STREQ(Port_Env::GetFileName("data\\both.txt").GetBuffer(), (t.first + "\\data\\both.txt").c_str());
  EXPECT_STREQ(Port_Env::GetFileName("bin").GetBuffer(), (t.second + "\\bin").c_str());
  EXPECT_STREQ(Port_Env::GetFileName("data/none.txt").GetBuffer(), "");
  EXPECT_STREQ(Port_Env::GetFileName(nullptr).GetBuffer(), "");
  EXPECT_TRUE(OverrideNotices().empty()) << "GetFileName gives no override notice";
}

// Earlier searches in this process may already have used up the single first notice, so the test
// accepts any number of notices and checks only their wording. A null prefix also drops the " --
// ".
TEST_F(EnvSearchTest, OverrideNoticeText) {
  Port_Env::IssueOverrideMessage("a.txt", "/mine/a.txt", "pre");
  Port_Env::IssueOverrideMessage("b.txt", "/mine/b.txt", nullptr);
  // The mode of this process decides how many print; whichever do, read so.
  for (const std::string& n : OverrideNotices())
    EXPECT_THAT(n, testing::AnyOf("pre -- Overriding Vexmar file <a.txt> with local file </mine/a.txt>\n",
                                  "Overriding Vexmar file <b.txt> with local file </mine/b.txt>\n"));
}

// The override mode and the first-notice flag hold for the whole process:
// each row runs in a child process, which counts the notices of four
// searches that find overridden files (two of them the same file) and of
// one that does not.
TEST(EnvOverrideChildTest, NoticesFollowTheMode) {
  // In this style the child runs the test program again from its start, so the mode and the
  // first-notice flag are fresh. The child also builds its own installation tree.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  InstallationTree installation;
  struct Row {
    const char* mode;
    int notices;
    bool unrecognised;
  };
  // Case does not matter. NO means the same as an unset variable, one notice, and only NONE
  // silences them. An unknown word such as "often" also gives one notice, plus a message about the
  // value.
  const Row rows[] = {
      {nullptr, 1, false}, {"NO", 1, false},   {"One", 1, false},    {"NONE", 0, false},
      {"none", 0, false},  {"YES", 4, false},  {"all", 4, false},    {"often", 1, true},
  };
  for (const Row& row : rows) {
    ScopedVariables vars{{"MYVEXMAR", installation.mine.c_str()},
                         {"VEXMAR", installation.Roots().c_str()},
                         {"VEXMAR_VERBOSE_OVERRIDES", row.mode}};
    // The child reports through its exit code, ten times the notices plus the unrecognised
    // messages: YES gives 40 and "often" gives 11. The four notices of YES come from shared.txt
    // and both.txt, each searched twice; first.txt and topic exist in one root only. Code 99 means
    // a notice had the wrong form.
    EXPECT_EXIT(
        {
          testing_cmd::DispatcherFixture messages;
          Port_Env::GetDataFileName("first.txt", 1);
          Port_Env::GetDataFileName("shared.txt", 1);
          Port_Env::GetDataFileName("both.txt", 0);
          Port_Env::GetDataFileName("shared.txt", 1);
          Port_Env::GetHelpFileName("topic", 1);
          Port_Env::GetDataFileName("both.txt", 1);
          int notices = 0;
          int unrecognised = 0;
          bool textsRight = true;
          for (const std::string& s : messages.dispatcher.status) {
            if (s.find("Overriding") != std::string::npos) {
              ++notices;
              textsRight = textsRight && s.rfind("Overriding Vexmar file <", 0) == 0 && s.back() == '\n';
            }
            if (s == std::string("Unrecognized value ") + Str(row.mode) +
                         " for environment variable VEXMAR_VERBOSE_OVERRIDES\n")
              ++unrecognised;
          }
          std::exit(textsRight ? notices * 10 + unrecognised : 99);
        },
        testing::ExitedWithCode(row.notices * 10 + (row.unrecognised ? 1 : 0)), "")
        << "VEXMAR_VERBOSE_OVERRIDES=" << Str(row.mode);
  }
}

TEST(EnvOverrideChildTest, FirstNoticeNamesTheFileAndTheLocalCopy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  InstallationTree installation;
  ScopedVariables vars{{"MYVEXMAR", installation.mine.c_str()},
                       {"VEXMAR", installation.Roots().c_str()},
                       {"VEXMAR_VERBOSE_OVERRIDES", nullptr}};
  // The child runs this line too, so the expected text names the child's own temporary folder.
  // Comparing the whole status list also rules out extra messages.
  const std::string expected =
      "Overriding Vexmar file <shared.txt> with local file <" + installation.mine + "/data/shared.txt>\n";
  EXPECT_EXIT(
      {
        testing_cmd::DispatcherFixture messages;
        Port_Env::GetDataFileName("shared.txt", 1);
        std::exit(messages.dispatcher.status == std::vector<std::string>{expected} ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A Japanese user finds the Japanese help map, and the English one where no
// Japanese map exists; the override check follows the pattern that found it.
TEST(EnvHelpChildTest, JapaneseHelpFallsBackToEnglish) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  InstallationTree installation;
  const InstallationTree& t = installation;
  // Without a personal root only first and second are searched. Mode ALL makes a wrongly detected
  // override visible as a status message.
  ScopedVariables vars{{"MYVEXMAR", nullptr},
                       {"VEXMAR", installation.Roots().c_str()},
                       {"LANGUAGE", "japanese"},
                       {"VEXMAR_VERBOSE_OVERRIDES", "ALL"}};
  // jtopic has a Japanese map in first and an English one in second, yet no notice may appear,
  // because they belong to different patterns. For a map that exists nowhere, mustExist 0 answers
  // with the English path under the last root. The guide exists only in English and comes back
  // null, so documents have no such fallback.
  EXPECT_EXIT(
      {
        testing_cmd::DispatcherFixture messages;
        const bool japanese = Str(Port_Env::GetHelpFileName("jtopic", 1)) ==
                              t.first + "/doc/japanese/help/jtopic/jtopic.map";
        const bool english =
            Str(Port_Env::GetHelpFileName("topic", 1)) == t.second + "/doc/usenglish/help/topic/topic.map";
        const bool missing = Str(Port_Env::GetHelpFileName("none", 0)) ==
                             t.second + "/doc/usenglish/help/none/none.map";
        const bool docs = Port_Env::GetDocFileName("guide", 1) == nullptr;
        std::exit(japanese && english && missing && docs && messages.dispatcher.status.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(EnvSearchDeathTest, WithoutAnInstallationTheSearchesEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With both variables absent there is no root to build a path from, so even mustExist 0 ends the
  // process.
  ScopedVariables vars{{"MYVEXMAR", nullptr}, {"VEXMAR", nullptr}};
  EXPECT_EXIT(Port_Env::GetDataFileName("x", 0), testing::ExitedWithCode(11),
              "The VEXMAR environment variable is not set or is empty.");
}

}  // namespace
