// vmrutil's help files, topics, command files and banner, run as a child
// process on the demo installation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VmrutilTestSupport.h"
#include "env/EnvTestSupport.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testing_vmrutil::DemoRoot;
using testing_vmrutil::Occurrences;
using testing_vmrutil::RunTool;

const std::string kBanner = "Release 7.2.1 - vmrutil U.01 (lin64)";

class ToolHelpTest : public testing::Test {
 protected:
  void SetUp() override {
#ifndef PORT_VMRUTIL
    GTEST_SKIP() << "vmrutil is not built";
#endif
  }
  std::string Demo() const { return "VEXMAR='" + DemoRoot() + "'"; }
};

// The sub-commands as the unknown-topic error lists them.
std::vector<std::string> SubCommands(const std::string& output) {
  const std::string lead = "the sub-commands are ";
  const std::size_t at = output.find(lead);
  std::vector<std::string> names;
  if (at == std::string::npos) return names;
  std::stringstream list(output.substr(at + lead.size(), output.find(".\n", at) - at - lead.size()));
  std::string name;
  while (std::getline(list, name, ',')) names.push_back(name.substr(name.find_first_not_of(' ')));
  return names;
}

TEST_F(ToolHelpTest, HelpPrintsUsageAndTheToolsHelpFile) {
  const auto run = RunTool(Demo(), "-help");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Usage: vmrutil"));
  EXPECT_THAT(run.output, HasSubstr("vmrutil is the suite's utility program"));
  EXPECT_THAT(run.output, Not(HasSubstr("intstyle]"))) << "the hidden switch stays out of the usage line";

  const auto japanese = RunTool(Demo() + " LANGUAGE=japanese", "-help");
  EXPECT_EQ(japanese.code, 0) << japanese.output;
  EXPECT_THAT(japanese.output, HasSubstr("vmrutil はスイートのユーティリティプログラムです"));
}

TEST_F(ToolHelpTest, EverySubCommandShipsItsHelpFileInBothSpellings) {
  const auto unknown = RunTool(Demo(), "-help nope");
  EXPECT_EQ(unknown.code, 2);
  EXPECT_THAT(unknown.output, HasSubstr("Unknown help topic 'nope'; the sub-commands are "));
  const std::vector<std::string> names = SubCommands(unknown.output);
  ASSERT_GE(names.size(), 3u) << unknown.output;
  for (const std::string& name : names) {
    for (const std::string& words : {"-help " + name, name + " -help"}) {
      const auto run = RunTool(Demo(), words);
      EXPECT_EQ(run.code, 0) << words << "\n" << run.output;
      EXPECT_THAT(run.output, HasSubstr("vmrutil " + name)) << words;
      EXPECT_THAT(run.output, Not(HasSubstr("There is no help file"))) << words;
    }
  }
}

TEST_F(ToolHelpTest, BannerOnSuccessUnlessIntstyle) {
  const auto plain = RunTool(Demo(), "say info hello");
  EXPECT_EQ(plain.code, 0);
  EXPECT_THAT(plain.output, StartsWith(kBanner)) << plain.output;
  const auto quiet = RunTool(Demo(), "say info hello -intstyle");
  EXPECT_EQ(quiet.code, 0);
  EXPECT_THAT(quiet.output, Not(HasSubstr("Release"))) << quiet.output;
  const auto first = RunTool(Demo(), "-intstyle say info hello");
  EXPECT_THAT(first.output, Not(HasSubstr("Release"))) << first.output;
  const auto noRoots = RunTool("-u VEXMAR", "say info hello");
  EXPECT_EQ(noRoots.code, 0) << noRoots.output;
  EXPECT_THAT(noRoots.output, Not(HasSubstr("Release"))) << "no banner without an installation";
}

TEST_F(ToolHelpTest, AtFileReadsACommandFile) {
  testing_env::TempTree tree;
  const std::string cmd = tree.File("words.cmd", "say info \"two words\"  # the rest is a comment\n-intstyle\n");
  const auto run = RunTool(Demo(), "'@" + cmd + "'");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("INFO:vmrutil - two words\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("comment")));
  EXPECT_THAT(run.output, Not(HasSubstr("Release")));

  const auto missing = RunTool(Demo(), "say info x '@" + tree.Path("none.cmd") + "'");
  EXPECT_EQ(missing.code, 2) << missing.output;
  EXPECT_THAT(missing.output, HasSubstr("Unable to open command file \"" + tree.Path("none.cmd") + "\""));
  EXPECT_THAT(missing.output, Not(HasSubstr("INFO:vmrutil - x"))) << "a failed command file stops the run";
}

}  // namespace
