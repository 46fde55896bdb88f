// vmrutil info: the diagnostic command on usable and unusable installations,
// and its look-ups with override notices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "VmrutilTestSupport.h"
#include "env/EnvTestSupport.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing_vmrutil::DemoRoot;
using testing_vmrutil::Occurrences;
using testing_vmrutil::RunTool;

class InfoCommandTest : public testing::Test {
 protected:
  void SetUp() override {
#ifndef PORT_VMRUTIL
    GTEST_SKIP() << "vmrutil is not built";
#endif
  }
  std::string Demo() const { return "VEXMAR='" + DemoRoot() + "'"; }
};

TEST_F(InfoCommandTest, UnusableInstallationIsNamedAndTheCommandStillSucceeds) {
  struct Row {
    std::string environment;
    std::string problem;
  };
  const Row rows[] = {
      {"-u VEXMAR", "The VEXMAR environment variable is not set or is empty."},
      {"VEXMAR=", "The VEXMAR environment variable is not set or is empty."},
      {"VEXMAR=/nonexistent/vexmar", "The VEXMAR directory \"/nonexistent/vexmar\" does not exist."},
  };
  for (const Row& row : rows) {
    const testing_vmrutil::ToolRun run = RunTool(row.environment, "info");
    EXPECT_EQ(run.code, 0) << row.environment << "\n" << run.output;
    EXPECT_THAT(run.output, HasSubstr("Installation roots    unusable: " + row.problem)) << row.environment;
    EXPECT_THAT(run.output, HasSubstr("Message dispatcher    connected")) << row.environment;
    EXPECT_THAT(run.output, Not(HasSubstr("fileset.txt"))) << "no version query without roots";
  }
}

TEST_F(InfoCommandTest, ShowsReleaseRootsLanguageAndModes) {
  testing_env::TempTree personal;
  personal.File("data/colors.txt");
  const testing_vmrutil::ToolRun run =
      RunTool(Demo() + " MYVEXMAR='" + personal.Path("") + "' VMR_TEST=yes VEXMAR_VERBOSE_OVERRIDES=all", "info");
  ASSERT_EQ(run.code, 0) << run.output;
  for (const std::string& line :
       {std::string("Banner                Release 7.2.1 vmrutil U.01 (lin64)"),
        std::string("Version               7.2.1 (major 7, minor 2, patch 1)"),
        std::string("Version history       7.2.1, 7.1"), std::string("First installed       7.1"),
        std::string("Machine type          8"), std::string("Platform directory    lin64"),
        "Installation root     " + personal.Path("").substr(0, personal.Path("").size() - 1) + " (personal)",
        "Installation root     " + DemoRoot() + "\n", std::string("Language              usenglish"),
        std::string("Test mode             yes"), std::string("Override notices      all")})
    EXPECT_THAT(run.output, HasSubstr(line));

  const testing_vmrutil::ToolRun japanese = RunTool(Demo() + " LANGUAGE=de:jp", "info");
  EXPECT_EQ(japanese.code, 0);
  EXPECT_THAT(japanese.output, HasSubstr("japanese"));
}

TEST_F(InfoCommandTest, FindSplitsEachResultAndTheOverrideNoticeFollowsTheMode) {
  testing_env::TempTree personal;
  personal.File("data/colors.txt");
  const std::string env = Demo() + " MYVEXMAR='" + personal.Path("") + "'";
  const testing_vmrutil::ToolRun run = RunTool(env, "info -find colors.txt");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(Occurrences(run.output, "Overriding Vexmar file <colors.txt>"), 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("tail colors.txt, base"));
  EXPECT_EQ(Occurrences(run.output, "not found"), 4) << run.output;

  const testing_vmrutil::ToolRun quiet = RunTool(env + " VEXMAR_VERBOSE_OVERRIDES=none", "info -find colors.txt");
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(Occurrences(quiet.output, "Overriding"), 0) << quiet.output;

  const testing_vmrutil::ToolRun noRoots = RunTool("-u VEXMAR", "info -find colors.txt");
  EXPECT_EQ(noRoots.code, 1) << noRoots.output;
  EXPECT_THAT(noRoots.output, HasSubstr("Nothing can be looked up without a usable installation"));
}

}  // namespace
