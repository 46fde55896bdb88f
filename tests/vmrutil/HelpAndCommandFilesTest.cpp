// vmrutil's help files, topics, command files and banner, run as a child
// process on the demo installation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VmrutilRun.h"
#include "env/EnvTestSupport.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using vmrutil_test::DemoRoot;
using vmrutil_test::Occurrences;
using vmrutil_test::RunTool;

// Starts the tool with chosen environments and looks for pieces of text in what it prints. The
// help test takes the sub-command names from the tool's own unknown-topic error, so a command
// added to that list is checked for its help without a change here. The banner tests tell a run
// with the banner from one without it by the word Release. Command files are written to a
// temporary tree and handed over as an @ argument.
const std::string kBanner = "Release 7.2.1 - vmrutil U.01 (lin64)";

class ToolHelpTest : public vmrutil_test::ToolTest {};

// The sub-commands as the unknown-topic error lists them.
std::vector<std::string> SubCommands(const std::string& output) {
  const std::string lead = "the sub-commands are ";
  const std::size_t at = output.find(lead);
  std::vector<std::string> names;
  // Without the lead the result is empty, which the caller's check on the number of names turns
  // into a failure.
  if (at == std::string::npos) return names;
  // Cuts out the text between the lead and the first full stop at a line end. If there is no such
  // stop, the length stays larger than what is left and substr takes everything to the end.
  std::stringstream list(output.substr(at + lead.size(), output.find(".\n", at) - at - lead.size()));
  std::string name;
  while (std::getline(list, name, ',')) names.push_back(name.substr(name.find_first_not_of(' ')));
  return names;
}

TEST_F(ToolHelpTest, HelpPrintsUsageAndTheToolsHelpFile) {
  const auto run = RunTool(Demo(), "-help");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("Usage: vmrutil"));
  EXPECT_THAT(run.out, HasSubstr("vmrutil is the suite's utility program"));
  EXPECT_THAT(run.out, Not(HasSubstr("intstyle]"))) << "the hidden switch stays out of the usage line";

  // The same switch with another LANGUAGE must give the translated text, so the help file is
  // chosen by language.
  const auto japanese = RunTool(Demo() + " LANGUAGE=japanese", "-help");
  EXPECT_EQ(japanese.status, 0) << japanese.out;
  EXPECT_THAT(japanese.out, HasSubstr("vmrutil はスイートのユーティリティプログラムです"));
}

TEST_F(ToolHelpTest, EverySubCommandShipsItsHelpFileInBothSpellings) {
  // A topic that does not exist is asked for on purpose, because the error lists the names the
  // loop below needs.
  const auto unknown = RunTool(Demo(), "-help nope");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_THAT(unknown.out, HasSubstr("Unknown help topic 'nope'; the sub-commands are "));
  const std::vector<std::string> names = SubCommands(unknown.out);
  // Keeps the test from passing with an empty loop when the list could not be read from the
  // output.
  ASSERT_GE(names.size(), 3u) << unknown.out;
  for (const std::string& name : names) {
    // For a command such as say these are "-help say" and "say -help"; both must succeed and print
    // a text that names the command.
    for (const std::string& words : {"-help " + name, name + " -help"}) {
      const auto run = RunTool(Demo(), words);
      EXPECT_EQ(run.status, 0) << words << "\n" << run.out;
      EXPECT_THAT(run.out, HasSubstr("vmrutil " + name)) << words;
      EXPECT_THAT(run.out, Not(HasSubstr("There is no help file"))) << words;
    }
  }
}

TEST_F(ToolHelpTest, BannerOnSuccessUnlessIntstyle) {
  const auto plain = RunTool(Demo(), "say info hello");
  EXPECT_EQ(plain.status, 0);
  // The banner has to be the very first output, ahead of the message itself.
  EXPECT_THAT(plain.out, StartsWith(kBanner)) << plain.out;
  const auto quiet = RunTool(Demo(), "say info hello -intstyle");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_THAT(quiet.out, Not(HasSubstr("Release"))) << quiet.out;
  // The switch works before the sub-command as well as after its arguments.
  const auto first = RunTool(Demo(), "-intstyle say info hello");
  EXPECT_THAT(first.out, Not(HasSubstr("Release"))) << first.out;
  // VEXMAR is taken out of the environment here; say must still succeed without it.
  const auto noRoots = RunTool("-u VEXMAR", "say info hello");
  EXPECT_EQ(noRoots.status, 0) << noRoots.out;
  EXPECT_THAT(noRoots.out, Not(HasSubstr("Release"))) << "no banner without an installation";
}

TEST_F(ToolHelpTest, AtFileReadsACommandFile) {
  testing_env::TempTree tree;
  // The quotes keep two words together as one argument, # drops the rest of its line, and the
  // second line adds one more argument to the same command.
  const std::string cmd = tree.File("words.cmd", "say info \"two words\"  # the rest is a comment\n-intstyle\n");
  const auto run = RunTool(Demo(), "'@" + cmd + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("INFO:vmrutil - two words\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("comment")));
  // Shows that -intstyle on the second line of the file was applied.
  EXPECT_THAT(run.out, Not(HasSubstr("Release")));

  // The command before the @ argument is complete in itself, so this shows that the files are
  // opened before anything is run.
  const auto missing = RunTool(Demo(), "say info x '@" + tree.Path("none.cmd") + "'");
  EXPECT_EQ(missing.status, 2) << missing.out;
  EXPECT_THAT(missing.out, HasSubstr("Unable to open command file \"" + tree.Path("none.cmd") + "\""));
  EXPECT_THAT(missing.out, Not(HasSubstr("INFO:vmrutil - x"))) << "a failed command file stops the run";
}

}  // namespace
