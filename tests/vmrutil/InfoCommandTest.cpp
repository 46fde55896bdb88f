// vmrutil info: the diagnostic command on usable and unusable installations,
// and its look-ups with override notices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "VmrutilRun.h"
#include "env/EnvTestSupport.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using vmrutil_test::DemoRoot;
using vmrutil_test::Occurrences;
using vmrutil_test::RunTool;

// Runs the info command against installations that are missing, complete or overlaid by a personal
// tree, and checks the lines of its report. Plain info is a diagnosis and ends with 0 even when it
// finds no usable roots, while info -find needs them and ends with 1. The personal trees are
// temporary and reach the tool through MYVEXMAR, with a data/colors.txt that stands in front of
// the installation's own file.
class InfoCommandTest : public vmrutil_test::ToolTest {};

TEST_F(InfoCommandTest, UnusableInstallationIsNamedAndTheCommandStillSucceeds) {
  struct Row {
    std::string environment;
    std::string problem;
  };
  // A variable that is absent and one that is empty share one message; a path that does not exist
  // has its own, which repeats the path.
  const Row rows[] = {
      {"-u VEXMAR", "The VEXMAR environment variable is not set or is empty."},
      {"VEXMAR=", "The VEXMAR environment variable is not set or is empty."},
      {"VEXMAR=/nonexistent/vexmar", "The VEXMAR directory \"/nonexistent/vexmar\" does not exist."},
  };
  for (const Row& row : rows) {
    const vmrutil_test::ToolRun run = RunTool(row.environment, "info");
    EXPECT_EQ(run.status, 0) << row.environment << "\n" << run.out;
    EXPECT_THAT(run.out, HasSubstr("Installation roots    unusable: " + row.problem)) << row.environment;
    // Messages must work without an installation, otherwise the tool could not report the problem.
    EXPECT_THAT(run.out, HasSubstr("Message dispatcher    connected")) << row.environment;
    EXPECT_THAT(run.out, Not(HasSubstr("fileset.txt"))) << "no version query without roots";
  }
}

TEST_F(InfoCommandTest, ShowsReleaseRootsLanguageAndModes) {
  // A second root for the tool, which must list it marked as personal next to the demo root.
  testing_env::TempTree personal;
  personal.File("data/colors.txt");
  const vmrutil_test::ToolRun run =
      RunTool(Demo() + " MYVEXMAR='" + personal.Path("") + "' VMR_TEST=yes VEXMAR_VERBOSE_OVERRIDES=all", "info");
  ASSERT_EQ(run.status, 0) << run.out;
  // The report prints a root without the final character of Path(""), so that character is cut off
  // before comparing. The line feed after DemoRoot() makes sure that no "(personal)" follows that
  // root.
  for (const std::string& line :
       {std::string("Banner                Release 7.2.1 vmrutil U.01 (lin64)"),
        std::string("Version               7.2.1 (major 7, minor 2, patch 1)"),
        std::string("Version history       7.2.1, 7.1"), std::string("First installed       7.1"),
        std::string("Machine type          8"), std::string("Platform directory    lin64"),
        "Installation root     " + personal.Path("").substr(0, personal.Path("").size() - 1) + " (personal)",
        "Installation root     " + DemoRoot() + "\n", std::string("Language              usenglish"),
        std::string("Test mode             yes"), std::string("Override notices      all")})
    EXPECT_THAT(run.out, HasSubstr(line));

  // LANGUAGE may be a list: with de:jp the report has to show japanese, the language of the second
  // entry.
  const vmrutil_test::ToolRun japanese = RunTool(Demo() + " LANGUAGE=de:jp", "info");
  EXPECT_EQ(japanese.status, 0);
  EXPECT_THAT(japanese.out, HasSubstr("japanese"));
}

TEST_F(InfoCommandTest, FindSplitsEachResultAndTheOverrideNoticeFollowsTheMode) {
  testing_env::TempTree personal;
  personal.File("data/colors.txt");
  const std::string env = Demo() + " MYVEXMAR='" + personal.Path("") + "'";
  const vmrutil_test::ToolRun run = RunTool(env, "info -find colors.txt");
  ASSERT_EQ(run.status, 0) << run.out;
  // The command looks the name up in several ways, yet the notice for the overridden file may
  // appear just once.
  EXPECT_EQ(Occurrences(run.out, "Overriding Vexmar file <colors.txt>"), 1) << run.out;
  EXPECT_THAT(run.out, HasSubstr("tail colors.txt, base"));
  // An exact count: a change to the set of look-ups that -find makes can alter it.
  EXPECT_EQ(Occurrences(run.out, "not found"), 4) << run.out;

  // The mode silences the notice alone; the look-up itself still succeeds.
  const vmrutil_test::ToolRun quiet = RunTool(env + " VEXMAR_VERBOSE_OVERRIDES=none", "info -find colors.txt");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(Occurrences(quiet.out, "Overriding"), 0) << quiet.out;

  // Unlike plain info, a look-up has no result to give without roots, so the status is 1.
  const vmrutil_test::ToolRun noRoots = RunTool("-u VEXMAR", "info -find colors.txt");
  EXPECT_EQ(noRoots.status, 1) << noRoots.out;
  EXPECT_THAT(noRoots.out, HasSubstr("Nothing can be looked up without a usable installation"));
}

}  // namespace
