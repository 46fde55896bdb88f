/*
 * Runs command lines through UT_CMDCHK and checks the outcome in its two forms: a new UT_CMDARGS
 * the caller must delete, or a UT_ARGINFO filled beside a bool result. A format string is first
 * compiled into UT_CMDOPCODES, which can serve several runs. The bulk of the matching rules sits
 * in one table of formats, word vectors and expected texts; the other tests cover messages, usage,
 * help, quiet mode and odd vectors. Errors reach either a handler that records into a Captured or,
 * without one, the fixture's dispatcher.
 */
#include "vexmar/cmdline/CmdChk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cmdline/CmdTestSupport.h"
#include "cmdline/FormattingDispatcher.h"
#include "vexmar/cmdline/CmdArgs.h"

using testing_cmd::Captured;
using testing_cmd::capture;
using testing_cmd::program;
using testing_cmd::tables;

namespace {

class CmdChkTest : public ::testing::Test, protected testing_cmd::DispatcherFixture {};

// Common tail of the extension errors, for an argument and for a switch alike; rows append it to
// the part that names the word and the valid list.
const char* const kExt =
    "  If your file name has more than one \".\" in it you must explicitly enter the full file name "
    "with its extension.\n";

struct MatchRow {
  const char* format;
  std::vector<const char*> words;
  std::string want;  // the tables, or the error text when `error` is set
  bool error = false;
};

// ok and bad differ only in the error flag, which decides whether the expected text is compared
// with the tables or with the handler's first message.
MatchRow ok(const char* f, std::vector<const char*> w, std::string t) { return {f, std::move(w), std::move(t), false}; }
MatchRow bad(const char* f, std::vector<const char*> w, std::string e) { return {f, std::move(w), std::move(e), true}; }

// Names the failing row in a message, as in 'cmd <n:0,10>' with (x). Each word becomes a
// std::string, so a row must not hold a null word.
std::string describe(const MatchRow& row) {
  std::string out = std::string("'") + row.format + "' with (";
  for (std::size_t i = 0; i < row.words.size(); ++i) out += (i > 0 ? ", " : "") + std::string(row.words[i]);
  return out + ")";
}

// When a format has groups, the first that fits wins; if none fits, the error comes from the one
// that got furthest. For (<a>) | (<a> <b> <c>) with 1 2 3 4 the first group stops at the second
// word and the other at the fourth, so argument 4 is reported.
TEST_F(CmdChkTest, MatchesVectorsIntoTablesOrTheErrorOfTheBestGroup) {
  // In the expected tables "-n@0(3:n@1#3) |" reads as switch -n at index 0, holding the word 3 for
  // argument n at index 1, with the number 3. Positional entries follow the bar in the same
  // notation, and a keyword has no name, as in "b@0". Indexes start at 0 but the messages count
  // words from 1: given x y for a single <in>, the surplus y at index 1 is reported as
  // argument[2].
  const std::vector<MatchRow> rows = {
      // Switches with arguments, in any position.
      ok("cmd [-o <out>] <in>", {"in.x", "-o", "out.y"}, "-o@1(out.y:out@2) | in.x:in@0"),
      ok("cmd [-o <out>] <in>", {"-o", "out.y", "in.x"}, "-o@0(out.y:out@1) | in.x:in@2"),
      bad("cmd [-o <out>] <in>", {"-o"}, "Argument <out> must be specified for the switch \"-o\".\n"),
      bad("cmd [-o <out>] <in>", {"-o", "-o"}, "Argument <out> must be specified for the switch \"-o\".\n"),
      bad("cmd [-o <out>] <in>", {"-p", "in.x"}, "Switch \"-p\" is not allowed.\n"),
      bad("cmd [-o <out>] <in>", {"x", "y"}, "Unexpected argument[2] \"y\" found.\n"),
      bad("cmd [-o <out>] <in> <more>", {"x"}, "Argument <more> must be specified.\n"),
      // The once-only rule and repeating switches.
      bad("cmd [-a | -b] <in>", {"-a", "-b", "x"}, "Switch \"-b\" is excluded or already used.\n"),
      bad("cmd [-a | -b] <in>", {"-a", "-a", "x"}, "Switch \"-a\" is excluded or already used.\n"),
      ok("cmd [-a | -b] <in>", {"-b", "x"}, "-b@0 | x:in@1"),
      ok("cmd {-i <f>} <in>", {"-i", "a", "x", "-i", "b"}, "-i@0(a:f@1) -i@3(b:f@4) | x:in@2"),
      ok("cmd [--dbg] <in>", {"x", "-dbg"}, "-dbg@1 | x:in@0"),
      // Bundles of one-letter switches.
      ok("cmd [-a] [-b] [-c]", {"-abc"}, "-a@0 -b@0 -c@0 |"),
      ok("cmd [-a] [-b] [-c]", {"-cb", "-a"}, "-c@0 -b@0 -a@1 |"),
      bad("cmd [-a <x>] [-b]", {"-ab"}, "Switch \"-ab\" is not allowed.\n"),
      bad("cmd [-a] [-b]", {"-ax"}, "Switch \"-ax\" is not allowed.\n"),
      bad("cmd [-a] [-b]", {"-aa"}, "Switch \"-aa\" is not allowed.\n"),
      ok("cmd {-v} [-q]", {"-vvq"}, "-v@0 -v@0 -q@0 |"),
      bad("cmd <a>", {"-"}, "Switch \"-\" is not allowed.\n"),
      // Numbers are never switches.
      ok("cmd <n:-10,10>", {"-5"}, " | -5:n@0#-5"),
      ok("cmd <n:-10,10>", {"+7"}, " | +7:n@0#7"),
      bad("cmd <n:0,10>", {"-5"}, "Argument[1] <n> is not in range.  It must be between 0 and 10.\n"),
      bad("cmd <n:0,10>", {"x"}, "Expecting an integer value for argument[1] <n> .  \"x\" is invalid.\n"),
      bad("cmd <n:0,10>", {"12345678901"}, "Expecting an integer value for argument[1] <n> .  \"12345678901\" is invalid.\n"),
      bad("cmd <n:0,2147483647>", {"9999999999"}, "Argument[1] <n> is not in range.  It must be between 0 and 2147483647.\n"),
      ok("cmd <a> <n:0,100>", {"x", "100"}, " | x:a@0 100:n@1#100"),
      // Extensions.
      ok("cmd <f[.dsn|.res]>", {"design"}, " | design.dsn:f@0"),
      ok("cmd <f[.dsn|.res]>", {"design.RES"}, " | design.RES:f@0"),
      bad("cmd <f[.dsn|.res]>", {"design.txt"},
          std::string("Argument \"design.txt\" has an invalid extension.  The valid extension is \".dsn|.res\".") + kExt),
      bad("cmd <f[.dsn|.res]>", {"a.r"},
          std::string("Argument \"a.r\" has an invalid extension.  The valid extension is \".dsn|.res\".") + kExt),
      ok("cmd <f[.dsn|.res]>", {"a.b/design"}, " | a.b/design.dsn:f@0"),
      ok("cmd <f[.dsn|.res]>", {"a.b\\design"}, " | a.b\\design.dsn:f@0"),
      ok("cmd <f[.gz|.tar.gz]>", {"x.tar.GZ"}, " | x.tar.GZ:f@0"),
      ok("cmd <f<.dsn>>", {"design"}, " | design.dsn:f@0"),
      ok("cmd <f<.dsn>>", {"my.design"}, " | my.design:f@0"),
      // Keywords.
      ok("cmd a|&b|c", {"b"}, " | b@0"),
      ok("cmd <x> on|off", {"1", "off"}, " | 1:x@0 off@1"),
      bad("cmd <x> on|off", {"1", "maybe"}, "Argument[2] \"maybe\" needs to match one of these keywords: \"on|off\".\n"),
      bad("cmd <x> on|off", {"1"}, "Missing a keyword argument.  You must specify: \"on|off\".\n"),
      bad("cmd <x> on|&x|off", {"1"}, "Missing a keyword argument.  You must specify: \"on|x|off\".\n"),
      ok("cmd [-o on|off]", {"-o", "on"}, "-o@0(on@1) |"),
      bad("cmd [-o on|off]", {"-o", "maybe"},
          "Switch \"-o\" has invalid value. Argument[2] \"maybe\" needs to match one of these keywords: \"on|off\".\n"),
      bad("cmd [-o on|off <v>]", {"-o", "maybe"},
          "Argument[2] \"maybe\" needs to match one of these keywords: \"on|off\".\n"),
      // Switch arguments: numbers, ranges, extensions, the switch-named forms.
      ok("cmd [-o <v>]", {"-o", "42"}, "-o@0(42:v@1#42) |"),
      ok("cmd [-n <n:1,5>]", {"-n", "3"}, "-n@0(3:n@1#3) |"),
      bad("cmd [-n <n:1,5>]", {"-n", "9"},
          "Argument[2] <n> is not in range for the switch \"-n\". It must be between 1 and 5.\n"),
      bad("cmd [-n <n:1,5>]", {"-n", "x"},
          "Expecting an integer value for argument[2] <n> of the switch \"-n\".  \"x\" is invalid.\n"),
      ok("cmd [-o <out[.res]>]", {"-o", "a"}, "-o@0(a.res:out@1) |"),
      bad("cmd [-o <out[.res]>]", {"-o", "a.txt"},
          std::string("Argument \"a.txt\" has an invalid extension for the switch \"-o\". The valid extension is \".res\".") + kExt),
      bad("cmd [-m on|off <v>]", {"-m", "on"}, "Argument <v> must be specified.\n"),
      // Nested optional switches, in any order.
      ok("cmd [-x [-a] [-b <v>]] <in>", {"-x", "-b", "1", "-a", "in"}, "-x@0 -b@1(1:v@2#1) -a@3 | in:in@4"),
      ok("cmd [-x [-a] [-b <v>]] <in>", {"-x", "-a", "-b", "1", "in"}, "-x@0 -a@1 -b@2(1:v@3#1) | in:in@4"),
      ok("cmd [-x [-a] [-b <v>]] <in>", {"in", "-x"}, "-x@1 | in:in@0"),
      bad("cmd [-x [-a] [-b <v>]] <in>", {"-a", "in"}, "Switch \"-a\" is not allowed.\n"),
      bad("cmd [-x [-a] [-b <v>]] <in>", {"-x", "-b"}, "Argument <v> must be specified for the switch \"-b\".\n"),
      ok("cmd [-x [-a] {-r}]", {"-x", "-r", "-a"}, "-x@0 -r@1 -a@2 |"),
      ok("cmd [-x <a> [-y <b>]]", {"-x", "1", "-y", "2"}, "-x@0(1:a@1#1) -y@2(2:b@3#2) |"),
      // Repeats; in a switch they end at the next switch.
      ok("cmd {<f>}", {"a", "b", "c"}, " | a:f@0 b:f@1 c:f@2"),
      ok("cmd [<f>]", {}, " |"),
      ok("cmd [-i {<f>}] [-v]", {"-i", "a", "b", "-v"}, "-i@0(a:f@1 b:f@2) -v@3 |"),
      ok("cmd [-i {<f>}] <out>", {"x", "-i", "a", "b"}, "-i@1(a:f@2 b:f@3) | x:out@0"),
      bad("cmd [-i {<f>}] <out>", {"-i", "a", "b"}, "Argument <out> must be specified.\n"),
      bad("cmd {<n:1,5>}", {"3", "x"}, "Expecting an integer value for argument[2] <n> .  \"x\" is invalid.\n"),
      // A repeat whose contents can take nothing ends instead of looping.
      bad("cmd {[<n:1,5>]}", {"x"}, "Unexpected argument[1] \"x\" found.\n"),
      ok("cmd {[<n:1,5>]}", {"1", "2"}, " | 1:n@0#1 2:n@1#2"),
      ok("cmd {[<n:1,5>]} <f>", {"2", "x"}, " | 2:n@0#2 x:f@1"),
      bad("cmd [-s {[<n:1,5>]}]", {"-s", "x"}, "Unexpected argument[2] \"x\" found.\n"),
      // Hidden variables and options.
      ok("cmd <y> [&<x>]", {"1", "2"}, " | 1:y@0 2:x@1"),
      // Groups: the first that fits, else the error of the one that got furthest.
      ok("cmd (<a>) | (<a> <b> <c>)", {"1", "2", "3"}, " | 1:a@0 2:b@1 3:c@2"),
      bad("cmd (<a>) | (<a> <b> <c>)", {"1", "2", "3", "4"}, "Unexpected argument[4] \"4\" found.\n"),
      bad("cmd (<a> <b>) | (<c> <d>)", {"1"}, "Argument <b> must be specified.\n"),
      bad("cmd ([-v] <a>) | (info)", {"-v"}, "Argument <a> must be specified.\n"),
      ok("cmd (info) | (grep [-i] <pattern> {<file>})", {"grep", "-i", "x", "f1", "f2"},
         "-i@1 | grep@0 x:pattern@2 f1:file@3 f2:file@4"),
      // A help word later in the vector is an ordinary word.
      bad("cmd <a> [-v]", {"x", "-HELP"}, "Switch \"-HELP\" is not allowed.\n"),
  };
  // Each row gets its own opcodes, recorder and checker, so nothing carries over from one to the
  // next.
  for (const MatchRow& row : rows) {
    UT_CMDOPCODES ops(row.format);
    // Declared before the checker, which owns the handler writing into it; destruction runs in
    // reverse, so the recorder is still there when the handler goes.
    Captured got;
    UT_CMDCHK chk(capture(got));
    // The row is const; the copy gives data() as a plain const char**, the type the word arrays of
    // the other tests also decay to.
    std::vector<const char*> words = row.words;
    // An object comes back on failure too; iserror() tells the two outcomes apart.
    UT_CMDARGS* args = chk.chkargs(static_cast<int>(words.size()), words.data(), ops, 0);
    if (row.error) {
      EXPECT_TRUE(args->iserror()) << describe(row);
      ASSERT_EQ(got.lineErrors.size(), 1u) << describe(row);
      EXPECT_EQ(got.lineErrors[0], row.want) << describe(row);
      EXPECT_TRUE(args->gaveusage()) << describe(row);
    } else {
      EXPECT_FALSE(args->iserror()) << describe(row) << ": " << (got.lineErrors.empty() ? "" : got.lineErrors[0]);
      EXPECT_EQ(tables(*args), row.want) << describe(row);
      EXPECT_FALSE(args->gaveusage()) << describe(row);
    }
    // The used-name marks never outlive a run.
    EXPECT_EQ(program(ops.getinfo().swops).find("USED"), std::string::npos) << describe(row);
    // Released last, because the checks above still read it.
    delete args;
  }
}

TEST_F(CmdChkTest, ErrorsAreTranslatedUnderThePortabilityModule) {
  UT_CMDOPCODES ops("cmd [-o <out>] <in>");
  UT_CMDCHK chk;
  const char* words[] = {"-p", "in.x"};
  UT_ARGINFO info;
  EXPECT_FALSE(chk.chkargs(2, words, ops, info, 0));
  EXPECT_TRUE(info.iserror());
  EXPECT_TRUE(info.gaveusage());
  ASSERT_FALSE(dispatcher.translated.empty());
  // The format is looked up before the switch name is filled in, with its module in front; the %s
  // is still there.
  EXPECT_EQ(dispatcher.translated.back(), "Portability:Switch \"%s\" is not allowed.\n");
  ASSERT_EQ(dispatcher.errors.size(), 1u);
  // The dispatcher path adds a prefix and a second newline that a handler does not receive.
  EXPECT_EQ(dispatcher.errors[0], "Command line error: Switch \"-p\" is not allowed.\n\n");
  EXPECT_EQ(dispatcher.status, std::vector<std::string>{"Usage: cmd [-o <out>] <in>\n"});
}

TEST_F(CmdChkTest, NoUsageFlagAndQuietChecker) {
  UT_CMDOPCODES ops("cmd <in>");
  const char* words[] = {"a", "b"};
  UT_ARGINFO info;
  UT_CMDCHK loud;
  // The last argument, 1, holds back the usage text only: the error is still issued, and
  // gaveusage() is set although nothing was printed.
  EXPECT_FALSE(loud.chkargs(2, words, ops, info, 1));
  EXPECT_EQ(dispatcher.errors.size(), 1u);
  EXPECT_TRUE(dispatcher.status.empty());
  EXPECT_TRUE(info.gaveusage());

  dispatcher.clear();
  // A quiet checker prints neither error nor usage, and after a bad line gaveusage() stays clear;
  // the result and iserror() are the only signs.
  UT_CMDCHK quiet(static_cast<unsigned char>(1));
  EXPECT_TRUE(quiet.isquiet());
  EXPECT_FALSE(quiet.chkargs(2, words, ops, info, 0));
  EXPECT_TRUE(info.iserror());
  EXPECT_FALSE(info.gaveusage());
  EXPECT_TRUE(dispatcher.errors.empty());
  EXPECT_TRUE(dispatcher.status.empty());

  // A valid vector after an invalid one: the info is cleared for each run.
  EXPECT_TRUE(quiet.chkargs(1, words, ops, info, 0));
  EXPECT_FALSE(info.iserror());
  EXPECT_EQ(info.numargs, 1);
}

TEST_F(CmdChkTest, HelpWordFirstOrMissingRequiredWordPrintsUsageOnly) {
  UT_CMDOPCODES ops("cmd <in> [-v]");
  // Letter case does not matter, and -h and -? serve as well.
  for (const char* help : {"-HELP", "-h", "-?", "-Help"}) {
    dispatcher.clear();
    UT_CMDCHK chk;
    // The switch after the help word is unknown to the format, yet no error comes: with a help
    // word in front nothing is matched.
    const char* words[] = {help, "-bogus"};
    UT_ARGINFO info;
    // Help counts as success, so a caller has to ask gaveusage() before relying on the tables,
    // which are empty.
    EXPECT_TRUE(chk.chkargs(2, words, ops, info, 0)) << help;
    EXPECT_TRUE(info.gaveusage()) << help;
    EXPECT_FALSE(info.iserror()) << help;
    EXPECT_EQ(info.numsw + info.numargs, 0) << help;
    EXPECT_EQ(dispatcher.status, std::vector<std::string>{"Usage: cmd [-v] <in>\n"}) << help;
    EXPECT_TRUE(dispatcher.errors.empty()) << help;
  }
  // An empty vector where every group needs a word asks for help; one where
  // some group needs none is matched.
  dispatcher.clear();
  UT_CMDCHK chk;
  UT_ARGINFO info;
  EXPECT_TRUE(chk.chkargs(0, nullptr, ops, info, 0));
  EXPECT_TRUE(info.gaveusage());
  EXPECT_EQ(dispatcher.status.size(), 1u);
  // The first group can do without words, so the empty line is matched against it and is no
  // request for help.
  UT_CMDOPCODES optional("cmd ([<in>]) | (<a> <b>)");
  EXPECT_TRUE(chk.chkargs(0, nullptr, optional, info, 0));
  EXPECT_FALSE(info.gaveusage());
  // Both groups need a word here, a keyword in one and at least <b> in the other, so the empty
  // line asks for help again.
  UT_CMDOPCODES keyed("cmd (on|off) | ([-v] {<a>} <b>)");
  dispatcher.clear();
  EXPECT_TRUE(chk.chkargs(0, nullptr, keyed, info, 0));
  EXPECT_TRUE(info.gaveusage());
  // A quiet checker prints nothing but still reports that help was asked for.
  dispatcher.clear();
  UT_CMDCHK quiet(static_cast<unsigned char>(1));
  const char* help[] = {"-help"};
  EXPECT_TRUE(quiet.chkargs(1, help, ops, info, 0));
  // Unlike after an error, a quiet checker does set the flag for help.
  EXPECT_TRUE(info.gaveusage());
  EXPECT_TRUE(dispatcher.status.empty());
}

TEST_F(CmdChkTest, ConfigurationOfTheConstructors) {
  UT_CMDCHK plain;
  // Without banner texts the accessors give empty strings, not null.
  EXPECT_STREQ(plain.bannerName(), "");
  EXPECT_STREQ(plain.bannerRelease(), "");
  EXPECT_FALSE(plain.isquiet());
  UT_CMDCHK banner("Tool", "R1.2");
  EXPECT_STREQ(banner.bannerName(), "Tool");
  EXPECT_STREQ(banner.bannerRelease(), "R1.2");
  Captured got;
  {
    // The inner scope ends the checker before the last check: the handler belongs to it and is
    // destroyed with it.
    UT_CMDCHK handled(capture(got));
    EXPECT_FALSE(got.destroyed);
  }
  EXPECT_TRUE(got.destroyed);
}

TEST_F(CmdChkTest, OpcodesInErrorGiveAnInvalidLineWithoutMessages) {
  Captured got;
  // This handler takes the complaint about the unclosed <a, so the empty dispatcher list below
  // shows that chkargs adds no message of its own.
  UT_CMDOPCODES ops("cmd <a", capture(got));
  ASSERT_TRUE(ops.iserror());
  UT_CMDCHK chk;
  const char* words[] = {"x"};
  UT_ARGINFO info;
  EXPECT_FALSE(chk.chkargs(1, words, ops, info, 0));
  EXPECT_TRUE(info.iserror());
  EXPECT_TRUE(dispatcher.errors.empty());
}

TEST_F(CmdChkTest, BadVectorsAreRefusedWithoutReadingPastThem) {
  UT_CMDOPCODES ops("cmd {<f>}");
  Captured got;
  UT_CMDCHK chk(capture(got));
  UT_ARGINFO info;
  // Null words read as empty words.
  const char* withNull[] = {"a", nullptr};
  EXPECT_TRUE(chk.chkargs(2, withNull, ops, info, 0));
  EXPECT_EQ(info.numargs, 2);
  // A negative count is an empty vector.
  EXPECT_TRUE(chk.chkargs(-3, withNull, ops, info, 0));
  // The format needs no word, so the empty line is valid and leaves no arguments.
  EXPECT_EQ(info.numargs, 0);
  // More words than 16-bit indexes can hold.
  std::vector<const char*> many(32768, "w");
  EXPECT_FALSE(chk.chkargs(static_cast<int>(many.size()), many.data(), ops, info, 0));
  // One message in all, so the two runs before were silent in this handler.
  ASSERT_EQ(got.lineErrors.size(), 1u);
  EXPECT_EQ(got.lineErrors[0], "The command line holds more than 32767 words.\n");
  // One word fewer is the largest accepted count, 32767, with indexes up to 32766.
  many.pop_back();
  EXPECT_TRUE(chk.chkargs(static_cast<int>(many.size()), many.data(), ops, info, 0));
  EXPECT_EQ(info.numargs, 32767);
}

TEST_F(CmdChkTest, ChkargsIntoANewParsedLine) {
  UT_CMDOPCODES ops("cmd [-o <out>] <in>");
  UT_CMDCHK chk;
  const char* words[] = {"-o", "a b", "c"};
  UT_CMDARGS* args = chk.chkargs(3, words, ops, 0);
  ASSERT_NE(args, nullptr);
  EXPECT_FALSE(args->iserror());
  EXPECT_STREQ(args->getorigcmdline(), "-o \"a b\" c");
  EXPECT_EQ(tables(*args), "-o@0(a b:out@1) | c:in@2");
  delete args;
}

// A plain TEST, since the fixture would bring a dispatcher. With none in place the checker still
// calls its handler once, for the surplus "b", but with no text; the recorder notes that as
// "(null)".
TEST(CmdChkNoDispatcher, HandlerReceivesANullTextWhenNothingTranslates) {
  test_support::NoDispatcher none;
  UT_CMDOPCODES ops("cmd <in>");
  Captured got;
  UT_CMDCHK chk(capture(got));
  const char* words[] = {"a", "b"};
  UT_ARGINFO info;
  EXPECT_FALSE(chk.chkargs(2, words, ops, info, 1));
  EXPECT_EQ(got.lineErrors, std::vector<std::string>{"(null)"});
}

}  // namespace
