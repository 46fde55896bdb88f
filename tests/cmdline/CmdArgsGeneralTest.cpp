// The general UT_CMDARGS constructors over fixture installations built per
// test: dropping the program name, command files, the installation, the
// help file (architecture, general, help functions, topics), the banner and
// the flags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cmdline/CmdHelpFile.h"
#include "cmdline/FormattingDispatcher.h"
#include "env/EnvTestSupport.h"
#include "support/InstallationFixture.h"
#include "vexmar/cmdline/CmdArgs.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing_env::ScopedVariables;
using testing_env::TempTree;
using Texts = std::vector<std::string>;

// The format declares --intstyle with two dashes; the tests give it with one, and the expected
// usage line leaves it out.
constexpr const char* kFormat = "tool.exe [--intstyle] [-o <out>] <in>";
const std::string kUsage = "Usage: tool.exe [-o <out>] <in>\n";
const std::string kBanner = "Release 7.2 - tool B.01 (lin64)\n";
const std::string kNotice = "Copyright (c) Vexmar. All rights reserved.\n";
// Starts with a space because the tests put "There is no " and the architecture word in front of
// it.
const std::string kNoArch = " architecture specific help available for tool.  The architecture independent help "
                            "is instead provided below.\n";

// The constructors take plain function pointers, so the help functions can record their calls only
// in globals. The GeneralArgsTest fixture resets both values for each test; NoInstallationTest
// resets the counter itself.
int gHelpCalls = 0;
std::string gTopic;
void CountHelp() { ++gHelpCalls; }
void TopicHelp(const char* topic) {
  ++gHelpCalls;
  gTopic = topic;
}

// An installation with a version, the general help of "tool" and the help
// of the architecture "archa".
class GeneralArgsTest : public testing::Test, protected testing_cmd::DispatcherFixture {
 protected:
  // The files are written before the installation is set up over the tree's root. The help for
  // "archb" lies only in its data directory, not under msgs/usenglish, so a test that finds it has
  // gone through that second place.
  GeneralArgsTest() {
    tree.File("fileset.txt", "Fri Jun 08 17:30:00 PDT 2012::version=7.2\n");
    tree.File("base/msgs/usenglish/tool.usg", "general help\nsecond line\n");
    tree.File("archa/msgs/usenglish/tool.usg", "archa help\n");
    tree.File("./archb/data/tool.usg", "archb help from data\n");
    installation = std::make_unique<test_support::ScopedInstallation>(tree.Path(""));
    gHelpCalls = 0;
    gTopic.clear();
  }
  ~GeneralArgsTest() override { installation.reset(); }

  Texts Status() const { return dispatcher.status; }

  TempTree tree;
  // Keeps a LANGUAGE value from the caller's environment out of the help look-up, since the
  // fixture's message files lie under usenglish.
  ScopedVariables language{{"LANGUAGE", nullptr}};
  std::unique_ptr<test_support::ScopedInstallation> installation;
};

// Literal words: the vector points at the literals.
std::vector<const char*> Argv(std::initializer_list<const char*> words) { return words; }

// The vector points into `words`, which must outlive it.
std::vector<const char*> Argv(const Texts& words) {
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  // No null cell ends the vector: the constructors are given the word count separately.
  return argv;
}

TEST_F(GeneralArgsTest, HelpPrintsUsageAndHelpFileButNoBanner) {
  const Texts words{"tool", "-help"};
  std::vector<const char*> argv = Argv(words);
  UT_CMDARGS args("tool", "B.01", 2, argv.data(), kFormat, &CountHelp, 0);
  EXPECT_FALSE(args.iserror());
  EXPECT_TRUE(args.gaveusage());
  // Every line of the help file arrives as its own status message, after a " \n" that separates it
  // from the usage line.
  EXPECT_EQ(Status(), (Texts{kBanner, kNotice, kUsage, " \n", "general help\n", "second line\n"}))
      << "the banner goes before the usage line, never after the help";
  // The help function is a fallback, and here tool.usg was found.
  EXPECT_EQ(gHelpCalls, 0);
}

TEST_F(GeneralArgsTest, MissingRequiredArgumentGivesUsageAndHelpWithoutError) {
  const Texts words{"tool"};
  std::vector<const char*> argv = Argv(words);
  // This form takes no banner texts, so the usage line comes first. The program name is dropped,
  // which leaves the required <in> without a word; that asks for usage but does not count as an
  // error.
  UT_CMDARGS args(1, argv.data(), kFormat, &CountHelp, 0);
  EXPECT_FALSE(args.iserror());
  EXPECT_TRUE(args.gaveusage());
  EXPECT_EQ(Status(), (Texts{kUsage, " \n", "general help\n", "second line\n"}));
}

TEST_F(GeneralArgsTest, ArchitectureHelpComesFirstAndItsAbsenceIsSaid) {
  struct Row {
    std::string arch;
    Texts help;  // after the usage line
  };
  // "ARCHA" shows that case is ignored, and "archb" that the data directory is searched too. The
  // last three rows hold path parts and count as absent architectures: "./archa" is refused
  // although that directory exists in the tree. Where no architecture help is found, the notice
  // comes before the separator and the general help follows.
  const std::vector<Row> rows = {
      {"archa", {" \n", "archa help\n"}},
      {"ARCHA", {" \n", "archa help\n"}},
      {"archb", {" \n", "archb help from data\n"}},
      {"archz", {"There is no archz" + kNoArch, " \n", "general help\n", "second line\n"}},
      {"./archa", {"There is no ./archa" + kNoArch, " \n", "general help\n", "second line\n"}},
      {"..", {"There is no .." + kNoArch, " \n", "general help\n", "second line\n"}},
      {"base\\msgs", {"There is no base\\msgs" + kNoArch, " \n", "general help\n", "second line\n"}},
  };
  for (const Row& row : rows) {
    const Texts words{"tool", "-help", row.arch};
    std::vector<const char*> argv = Argv(words);
    // The dispatcher collects messages over the whole test, so each row must start from an empty
    // list.
    dispatcher.clear();
    UT_CMDARGS args(3, argv.data(), kFormat, &CountHelp, 0);
    Texts expected{kUsage};
    expected.insert(expected.end(), row.help.begin(), row.help.end());
    EXPECT_EQ(Status(), expected) << row.arch;
  }
}

TEST_F(GeneralArgsTest, ErrorsPrintBannerErrorUsageAndHelpButNoArchitectureNotice) {
  const Texts words{"tool", "-bad", "archz"};
  std::vector<const char*> argv = Argv(words);
  UT_CMDARGS args("tool", "B.01", 3, argv.data(), kFormat, &CountHelp, 0);
  EXPECT_TRUE(args.iserror());
  EXPECT_TRUE(args.gaveusage());
  // "archz" has no help of its own and would bring the notice after -help, but with a wrong switch
  // on the line only the general help is printed. The error text is collected in a list separate
  // from the status messages, so this comparison does not show where it falls between them.
  EXPECT_EQ(Status(), (Texts{kBanner, kNotice, kUsage, " \n", "general help\n", "second line\n"}));
  ASSERT_EQ(dispatcher.errors.size(), 1u);
  EXPECT_THAT(dispatcher.errors[0], HasSubstr("Command line error"));
}

TEST_F(GeneralArgsTest, ValidLineGetsTheBannerUnlessIntstyle) {
  struct Row {
    Texts words;
    Texts status;
  };
  // A valid line prints no usage, so the banner and the notice are all that is expected, and
  // -intstyle suppresses both.
  const std::vector<Row> rows = {
      {{"tool", "in"}, {kBanner, kNotice}},
      {{"tool", "-o", "x", "in"}, {kBanner, kNotice}},
      {{"tool", "-intstyle", "in"}, {}},
  };
  for (const Row& row : rows) {
    std::vector<const char*> argv = Argv(row.words);
    dispatcher.clear();
    UT_CMDARGS args("tool", "B.01", static_cast<int>(argv.size()), argv.data(), kFormat, &CountHelp, 0);
    EXPECT_FALSE(args.iserror()) << testing::PrintToString(row.words);
    EXPECT_EQ(Status(), row.status) << testing::PrintToString(row.words);
  }
  // Without banner texts there is never a banner.
  std::vector<const char*> argv = Argv({"tool", "in"});
  dispatcher.clear();
  UT_CMDARGS plain(2, argv.data(), kFormat, &CountHelp, 0);
  EXPECT_EQ(Status(), Texts{});
}

TEST_F(GeneralArgsTest, FlagsKeepTheFirstWordAndSkipCommandFiles) {
  const std::string opts = tree.File("opts.txt", "-o out.x\n");
  {
    std::vector<const char*> argv = Argv({"in"});
    // The only word is kept as the argument and fills <in>. Without the flag it would be dropped
    // as the program name and the required argument would be missing.
    UT_CMDARGS args(1, argv.data(), kFormat, &CountHelp, UT_CMDARGS::kNoProgramName);
    ASSERT_FALSE(args.iserror());
    EXPECT_STREQ(args.getarg(0)->getargtxt(), "in");
  }
  {
    const Texts words{"tool", "-f", opts, "in"};
    std::vector<const char*> argv = Argv(words);
    // The pair "-f" and file name is replaced by the file's words, so the parsed line has -o with
    // "out.x". The original command line still shows the words as they were given.
    UT_CMDARGS args(4, argv.data(), kFormat, &CountHelp, 0);
    ASSERT_FALSE(args.iserror());
    ASSERT_TRUE(args.findsw("-o"));
    EXPECT_STREQ(args.getsw("-o", 0)->getargtxt(0), "out.x");
    EXPECT_STREQ(args.getorigcmdline(), ("tool -f " + opts + " in").c_str());
  }
  {
    const Texts words{"tool", "-f", opts, "in"};
    std::vector<const char*> argv = Argv(words);
    dispatcher.clear();
    // With the flag, "-f" stays on the line as an ordinary word and is checked against the format
    // like any other switch.
    UT_CMDARGS args(4, argv.data(), kFormat, &CountHelp, UT_CMDARGS::kNoCommandFiles);
    EXPECT_TRUE(args.iserror()) << "-f is not a switch of the format";
  }
}

TEST_F(GeneralArgsTest, AnyFailedCommandFileMakesTheLineWrong) {
  const std::string ok = tree.File("ok.txt", "in\n");
  const std::string missing = tree.Path("missing.txt");
  struct Row {
    Texts words;
    bool error;
  };
  // In each failing row <in> is still supplied, by ok.txt or by the line itself, so the missing
  // file alone accounts for the error. The second and third rows put the failure before and after
  // a good file: a later success must not hide an earlier failure.
  const std::vector<Row> rows = {
      {{"tool", "-f", ok}, false},
      {{"tool", "-f", missing, "-f", ok}, true},
      {{"tool", "-f", ok, "-f", missing}, true},
      {{"tool", "-f", missing, "in"}, true},
  };
  for (const Row& row : rows) {
    std::vector<const char*> argv = Argv(row.words);
    UT_CMDARGS args(static_cast<int>(argv.size()), argv.data(), kFormat, &CountHelp, 0);
    EXPECT_EQ(args.iserror(), row.error ? 1 : 0) << testing::PrintToString(row.words);
  }
}

TEST_F(GeneralArgsTest, CommandFilesPastTheWordLimitAreAnError) {
  std::string text;
  // Two words a line make 80000 words, well over the 32767 that the error must name.
  for (int i = 0; i < 40000; ++i) text += "-o x\n";
  const std::string many = tree.File("many.txt", text);
  const Texts words{"tool", "-f", many, "in"};
  std::vector<const char*> argv = Argv(words);
  UT_CMDARGS args(4, argv.data(), "tool {[-o <out>]} <in>", &CountHelp, 0);
  EXPECT_TRUE(args.iserror());
  ASSERT_EQ(dispatcher.errors.size(), 1u);
  EXPECT_THAT(dispatcher.errors[0], HasSubstr("32767"));
}

TEST_F(GeneralArgsTest, HelpFunctionWhenThereIsNoHelpFile) {
  const Texts words{"other", "-help"};
  std::vector<const char*> argv = Argv(words);
  // The tree has no other.usg, so the help function is called instead, once. The usage line is
  // still printed, since it is made from the format and needs no file.
  UT_CMDARGS args(2, argv.data(), "other <in>", &CountHelp, 0);
  EXPECT_TRUE(args.gaveusage());
  EXPECT_EQ(gHelpCalls, 1);
  EXPECT_EQ(Status(), Texts{"Usage: other <in>\n"});
}

TEST_F(GeneralArgsTest, HandlerReceivesTheCommandLineError) {
  testing_cmd::Captured captured;
  const Texts words{"tool", "-bad"};
  std::vector<const char*> argv = Argv(words);
  // The handler takes the command line error in place of the dispatcher, whose error list must
  // stay empty. The constructor also ends the handler's life, so what it records is kept in
  // `captured`, which is declared before it.
  UT_CMDARGS args(2, argv.data(), kFormat, testing_cmd::capture(captured), &CountHelp, 0);
  EXPECT_TRUE(args.iserror());
  EXPECT_EQ(captured.lineErrors.size(), 1u);
  EXPECT_TRUE(captured.destroyed) << "the handler is destroyed by the constructor";
  EXPECT_TRUE(dispatcher.errors.empty());
}

TEST_F(GeneralArgsTest, TopicVariant) {
  {
    std::vector<const char*> argv = Argv({"tool", "-help"});
    // This form puts the count and the words before the banner texts. Without a topic after -help
    // it prints the help file, as the other forms do.
    UT_CMDARGS args(2, argv.data(), "tool", "B.01", kFormat, &TopicHelp, 0);
    EXPECT_EQ(Status(), (Texts{kBanner, kNotice, kUsage, " \n", "general help\n", "second line\n"}));
    EXPECT_EQ(gHelpCalls, 0);
  }
  {
    dispatcher.clear();
    std::vector<const char*> argv = Argv({"tool", "-help", "archa"});
    // Here the word after -help is a topic and goes to the help function. The tree does hold help
    // for "archa", but it is not printed.
    UT_CMDARGS args(3, argv.data(), "tool", "B.01", kFormat, &TopicHelp, 0);
    EXPECT_EQ(Status(), (Texts{kBanner, kNotice, kUsage})) << "a topic searches no file";
    EXPECT_EQ(gHelpCalls, 1);
    EXPECT_EQ(gTopic, "archa");
  }
  {
    dispatcher.clear();
    std::vector<const char*> argv = Argv({"other", "-help"});
    // Null banner texts mean no banner. There is neither a help file for "other" nor a topic, so
    // the usage line stands alone and the call count stays at the 1 left by the block above.
    UT_CMDARGS args(2, argv.data(), nullptr, nullptr, "other <in>", &TopicHelp, 0);
    EXPECT_EQ(Status(), Texts{"Usage: other <in>\n"});
    EXPECT_EQ(gHelpCalls, 1) << "no help function without a topic";
  }
}

TEST_F(GeneralArgsTest, HelpFilesArePrintedInPiecesOfAtMost511) {
  const std::string longLine(1200, 'y');
  // The length 13 is spelled out because a string built from the literal alone would end at the
  // NUL byte: 3 + 1 + 4 + 1 + 4 characters.
  tree.File("base/msgs/usenglish/long.usg", longLine + "\n\n" + std::string("nul\0byte\nlast", 13));
  std::vector<const char*> argv = Argv({"long", "-help"});
  UT_CMDARGS args(2, argv.data(), "long <in>", &CountHelp, 0);
  // The 1200 characters split into 511 + 511 + 178, each piece with its own newline. The empty
  // line is kept, the NUL byte becomes a space, and the last line gets the newline it lacks in the
  // file.
  EXPECT_EQ(Status(), (Texts{"Usage: long <in>\n", " \n", std::string(511, 'y') + "\n", std::string(511, 'y') + "\n",
                             std::string(178, 'y') + "\n", "\n", "nul byte\n", "last\n"}));
}

TEST_F(GeneralArgsTest, PrintHelpFileStaysInsideTheRoots) {
  EXPECT_EQ(UT_CMDARGS::printhelpfile("tool.usg"), 1);
  EXPECT_EQ(Status(), (Texts{" \n", "general help\n", "second line\n"}));
  // Names with a parent step or a backslash, the dot names, the empty name and null are all
  // refused with 0. The null needs its cast because the elements of the braced list must deduce to
  // one type.
  for (const char* bad : {static_cast<const char*>("../tool.usg"), "", ".", "..", "a\\b", static_cast<const char*>(nullptr)}) EXPECT_EQ(UT_CMDARGS::printhelpfile(bad), 0);
  // A well-formed name without a file also gives 0, so the result does not tell the two cases
  // apart.
  EXPECT_EQ(UT_CMDARGS::printhelpfile("none.usg"), 0);
}

TEST(HelpFileName, FirstWordCutAtExe) {
  // The name is the format's first word, cut where ".exe" begins, even when more follows:
  // "a.exe.b" gives "a". An empty or null format leaves just the extension.
  const std::pair<const char*, const char*> rows[] = {{"tool.exe [-o <x>]", "tool.usg"}, {"tool", "tool.usg"},
                                                      {"a.exe.b x", "a.usg"},           {"", ".usg"},
                                                      {nullptr, ".usg"}};
  for (const auto& [format, name] : rows) EXPECT_EQ(Port::detail::HelpFileName(format), name) << (format ? format : "null");
}

// Without a usable installation.
class NoInstallationTest : public testing::Test, protected testing_cmd::DispatcherFixture {
 protected:
  // With both variables unset, no installation root comes from the environment.
  ScopedVariables vars{{"VEXMAR", nullptr}, {"MYVEXMAR", nullptr}};
};

TEST_F(NoInstallationTest, FlagFourTestsWithoutExitingAndSkipsHelpAndBanner) {
  gHelpCalls = 0;
  for (const Texts& words : {Texts{"tool", "-help"}, Texts{"tool", "in"}, Texts{"tool", "-bad"}}) {
    std::vector<const char*> argv = Argv(words);
    dispatcher.clear();
    // Without the flag, this constructor would end the process for want of an installation, as the
    // death test below shows.
    UT_CMDARGS args("tool", "B.01", static_cast<int>(argv.size()), argv.data(), kFormat, &CountHelp,
                    UT_CMDARGS::kNoInstallation);
    for (const std::string& s : dispatcher.status) EXPECT_THAT(s, testing::Not(HasSubstr("Release"))) << words[1];
    EXPECT_TRUE(dispatcher.errors.empty() || dispatcher.errors[0].find("fileset") == std::string::npos);
  }
  // The count runs over all three lines: "-help" and the wrong "-bad" each call the function, the
  // valid "in" does not.
  EXPECT_EQ(gHelpCalls, 2) << "with no help file found the help function is called";
}

TEST(GeneralArgsDeathTest, UnusableInstallationAndFormatErrorsEndTheProcess) {
  // The threadsafe style runs the test program anew for the child process instead of continuing
  // from a bare fork, which is unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedVariables vars{{"VEXMAR", nullptr}, {"MYVEXMAR", nullptr}};
  const char* argv[] = {"tool", "in"};
  EXPECT_EXIT(UT_CMDARGS(2, argv, kFormat, &CountHelp, 0), testing::ExitedWithCode(11),
              "The VEXMAR environment variable is not set or is empty.");
  // Gives the second case a usable root, so that the process gets past the installation check and
  // dies of the format, whose bracket is never closed.
  ScopedVariables root{{"VEXMAR", PORT_FIXTURES_DIR "/roots/a"}};
  EXPECT_DEATH(UT_CMDARGS(2, argv, "tool [-o <out>", &CountHelp, 0), "");
}

}  // namespace
