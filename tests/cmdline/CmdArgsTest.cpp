/*
 * Tests the parsed command line: opcodes compiled from a format string and a word vector go into
 * UT_CMDARGS, whose tables of switches and positional arguments are then read by index, by name
 * and through the shift cursors. The rebuilt line, the dump and the error state left by unusable
 * opcodes or words are checked as well. Messages land in the fixture's dispatcher, so what a test
 * issues before it compares a whole list matters.
 */
#include "vexmar/cmdline/CmdArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/CmdTestSupport.h"
#include "cmdline/FormattingDispatcher.h"
#include "vexmar/cmdline/CmdOpcodes.h"

using testing_cmd::Captured;
using testing_cmd::capture;
using testing_cmd::tables;

namespace {

class CmdArgsTest : public ::testing::Test, protected testing_cmd::DispatcherFixture {
 protected:
  // Mixes an optional switch, a repeating switch whose argument takes a default extension, a flag
  // and repeating positional words, so one vector can fill both tables with the words interleaved.
  static constexpr const char* kFormat = "tool [-o <out>] {-i <f[.v]>} [-q] {<in>}";
};

TEST_F(CmdArgsTest, AccessorsByIndexAndByName) {
  UT_CMDOPCODES ops(kFormat);
  const char* words[] = {"a", "-i", "x", "-o", "7", "-i", "y.v", "b", "-q"};
  UT_CMDARGS args(9, words, &ops);
  ASSERT_FALSE(args.iserror());
  EXPECT_FALSE(args.gaveusage());
  // Indexes are places in the word vector, not in a table: -o at 3 owns the word at 4. The "x"
  // after -i gains ".v", and "7" also carries a number although <out> asks for none.
  EXPECT_EQ(tables(args), "-i@1(x.v:f@2) -o@3(7:out@4#7) -i@5(y.v:f@6) -q@8 | a:in@0 b:in@7");
  EXPECT_EQ(args.getnumsw(), 4);
  EXPECT_EQ(args.getnumargs(), 2);

  // With a name the index counts only arguments of that name, and a miss gives null; the form with
  // an index alone is fatal when out of range.
  EXPECT_STREQ(args.getarg("in", 1)->getargtxt(), "b");
  EXPECT_EQ(args.getarg("in", 2), nullptr);
  EXPECT_EQ(args.getarg("out", 0), nullptr);  // switch arguments are no positional ones
  EXPECT_EQ(args.getarg(nullptr, 0), nullptr);
  EXPECT_EQ(args.getarg("in", -1), nullptr);

  const UT_CMDSWINFO* second = args.getsw("-i", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getargvindex(), 5);
  EXPECT_EQ(args.getsw("-i", 2), nullptr);
  EXPECT_EQ(args.getsw(nullptr, 0), nullptr);
  EXPECT_TRUE(args.findsw("-q"));
  EXPECT_FALSE(args.findsw("-Q"));
  EXPECT_FALSE(args.findsw("q"));

  const UT_CMDSWINFO* o = args.getsw("-o", 0);
  EXPECT_STREQ(o->getswname(), "-o");
  EXPECT_TRUE(o->hasargs());
  EXPECT_EQ(o->getnumargs(), 1);
  EXPECT_STREQ(o->getargtxt(0), "7");
  EXPECT_EQ(o->getargtxt(1), nullptr);
  EXPECT_EQ(o->getargtxt(-1), nullptr);
  EXPECT_EQ(o->getargnum(0), 7);
  // A switch argument that does not exist reads as 0, so 0 alone does not tell a missing value
  // from a real one.
  EXPECT_EQ(o->getargnum(3), 0);
  EXPECT_EQ(o->getargnum32(0), 7);
  EXPECT_EQ(o->getargnum32(3), 0);
  EXPECT_EQ(o->getarg(1), nullptr);
  EXPECT_EQ(o->getarg("out", 0), o->getarg(0));
  EXPECT_EQ(o->getarg("out", 1), nullptr);
  EXPECT_EQ(o->getarg(nullptr, 0), nullptr);
  const UT_CMDARGINFO* seven = o->getarg(0);
  EXPECT_STREQ(seven->getargname(), "out");
  EXPECT_TRUE(seven->isnum());
  EXPECT_EQ(seven->getargnum(), 7);
  EXPECT_EQ(seven->getargvindex(), 4);

  const UT_CMDSWINFO* q = args.getsw("-q", 0);
  EXPECT_FALSE(q->hasargs());
  EXPECT_EQ(q->getnumargs(), 0);
  EXPECT_EQ(q->getarg(0), nullptr);

  const UT_CMDARGINFO* a = args.getarg(0);
  EXPECT_STREQ(a->getargtxt(), "a");
  EXPECT_FALSE(a->isnum());
  EXPECT_EQ(a->getargnum32(), 0);
}

TEST_F(CmdArgsTest, CursorsHideTheShiftedEntries) {
  UT_CMDOPCODES ops(kFormat);
  const char* words[] = {"a", "b", "c", "-q", "-o", "x"};
  UT_CMDARGS args(6, words, &ops);
  ASSERT_EQ(args.getnumargs(), 3);
  const UT_CMDARGINFO* before = args.getarg(1);
  args.shift();
  EXPECT_EQ(args.getnumargs(), 2);
  // The same address as before the shift: the cursor moves over the entries and does not rebuild
  // them.
  EXPECT_EQ(args.getarg(0), before);
  EXPECT_EQ(args.getarg("in", 0)->getargtxt(), std::string("b"));
  args.shift();
  args.shift();
  args.shift();  // beyond the last: nothing changes
  EXPECT_EQ(args.getnumargs(), 0);
  args.reset();
  EXPECT_EQ(args.getnumargs(), 3);
  EXPECT_STREQ(args.getarg(0)->getargtxt(), "a");

  ASSERT_EQ(args.getnumsw(), 2);
  args.shiftsw();
  EXPECT_EQ(args.getnumsw(), 1);
  EXPECT_STREQ(args.getsw(0)->getswname(), "-o");
  EXPECT_EQ(args.getsw("-q", 0), nullptr);
  EXPECT_FALSE(args.findsw("-q"));
  args.shiftsw();
  args.shiftsw();
  EXPECT_EQ(args.getnumsw(), 0);
  args.resetsw();
  EXPECT_EQ(args.getnumsw(), 2);
}

TEST_F(CmdArgsTest, CommandLinesQuoteTheirTexts) {
  UT_CMDOPCODES ops(kFormat);
  const char* words[] = {"a \"b\" c", "-o", "x\ty", "plain", "-i", "q\"t", "-q"};
  UT_CMDARGS args(7, words, &ops);
  ASSERT_FALSE(args.iserror());
  // The original line: words holding white space enclosed in quotes, nothing escaped.
  EXPECT_STREQ(args.getorigcmdline(), "\"a \"b\" c\" -o \"x\ty\" plain -i q\"t -q");
  // The caller owns the rebuilt line and frees it with delete[].
  char* line = args.getcmdline();
  // Switches come first and positional words last, with a blank after each. Embedded quotes are
  // doubled, so q"t with its extension gives q""t.v; the word with spaces is enclosed in quotes,
  // the one with only a tab is not.
  EXPECT_STREQ(line, "-o x\ty -i q\"\"t.v -q \"a \"\"b\"\" c\" plain ");
  delete[] line;
  args.shift();
  args.shiftsw();
  line = args.getcmdline();
  EXPECT_STREQ(line, "-i q\"\"t.v -q plain ");
  delete[] line;
}

TEST_F(CmdArgsTest, SetargtxtReplacesTheTextAndClearsTheNumber) {
  UT_CMDOPCODES ops("tool <n:0,9> <s>");
  const char* words[] = {"5", "x"};
  UT_CMDARGS args(2, words, &ops);
  UT_CMDARGINFO* n = const_cast<UT_CMDARGINFO*>(args.getarg(0));
  ASSERT_TRUE(n->isnum());
  std::string text = "five";
  n->setargtxt(text.c_str());
  text.assign("gone");  // the entry holds its own copy
  EXPECT_STREQ(n->getargtxt(), "five");
  EXPECT_FALSE(n->isnum());
  n->setargtxt(nullptr);
  EXPECT_STREQ(n->getargtxt(), "");
}

TEST_F(CmdArgsTest, BundleGivesOneEntryPerLetterAtOneIndex) {
  UT_CMDOPCODES ops("tool [-a] [-b] <x>");
  const char* words[] = {"x", "-ab"};
  UT_CMDARGS args(2, words, &ops);
  EXPECT_EQ(tables(args), "-a@1 -b@1 | x:x@0");
}

TEST_F(CmdArgsTest, NullOrFailedOpcodesLeaveTheObjectInError) {
  const char* words[] = {"x"};
  UT_CMDARGS none(1, words, nullptr);
  EXPECT_TRUE(none.iserror());
  EXPECT_EQ(none.getnumargs(), 0);
  // The original line is kept even though there were no opcodes to match it against.
  EXPECT_STREQ(none.getorigcmdline(), "x");
  Captured got;
  UT_CMDOPCODES broken("tool <", capture(got));
  UT_CMDARGS failed(1, words, &broken);
  EXPECT_TRUE(failed.iserror());
  UT_CMDOPCODES ops("tool <a>");
  const char* two[] = {"x", "y"};
  UT_CMDARGS wrong(2, two, &ops);
  EXPECT_TRUE(wrong.iserror());
  EXPECT_TRUE(wrong.gaveusage());
  // The list holds just this one message, so the two objects built before it issued none here. The
  // word at index 1 is reported as argument 2.
  EXPECT_EQ(dispatcher.errors, std::vector<std::string>{"Command line error: Unexpected argument[2] \"y\" found.\n\n"});
}

TEST_F(CmdArgsTest, DumpListsTheVisibleTables) {
  UT_CMDOPCODES ops(kFormat);
  const char* words[] = {"a", "-o", "x", "b", "-q"};
  UT_CMDARGS args(5, words, &ops);
  dispatcher.clear();
  // Shifting first makes the dump start at "b": one argument is counted, while both switches
  // remain.
  args.shift();
  args.dump();
  const std::vector<std::string> want = {
      "Dump of UT_CMDARGSIMP object:\n", "Number of switches = 2 \n", "Number of args     = 1 \n",
      "sw[0]: name=-o \n", "swarg[0]: \n", "swarg=x \n", "\n", "sw[1]: name=-q \n", "\n",
      "arg[0]: \n", "val=b \n", "\n"};
  EXPECT_EQ(dispatcher.status, want);
}

using CmdArgsDeathTest = CmdArgsTest;

TEST_F(CmdArgsDeathTest, OutOfBoundsAndWideNumbersAreFatal) {
  // In this style the child process runs the test again from its start, so each fatal call sees
  // the same args, including the shift made before the last one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  UT_CMDOPCODES ops("tool [-n <m:0,50000>] <n:-50000,50000>");
  const char* words[] = {"-n", "40000", "-40000"};
  UT_CMDARGS args(3, words, &ops);
  ASSERT_FALSE(args.iserror());
  EXPECT_EQ(args.getarg(0)->getargnum32(), -40000);
  EXPECT_EQ(args.getsw(0)->getargnum32(0), 40000);
  // 40000 and -40000 fit the 32-bit accessor only; the narrower one ends the process instead of
  // cutting them off.
  EXPECT_EXIT(args.getarg(0)->getargnum(), ::testing::ExitedWithCode(19), "getargnum: value out of bounds");
  EXPECT_EXIT(args.getsw(0)->getargnum(0), ::testing::ExitedWithCode(19), "getargnum: value out of bounds");
  EXPECT_EXIT(args.getarg(1), ::testing::ExitedWithCode(19), "getarg: Arg index out of bounds\\.");
  EXPECT_EXIT(args.getarg(-1), ::testing::ExitedWithCode(19), "getarg: Arg index out of bounds\\.");
  EXPECT_EXIT(args.getsw(1), ::testing::ExitedWithCode(19), "getsw: Switch index out of bounds\\.");
  args.shift();
  EXPECT_EXIT(args.getarg(0), ::testing::ExitedWithCode(19), "getarg: Arg index out of bounds\\.");

  // The two ends of the signed 16-bit range still pass.
  const char* edge[] = {"-n", "32767", "-32768"};
  UT_CMDARGS fits(3, edge, &ops);
  EXPECT_EQ(fits.getarg(0)->getargnum(), -32768);
  EXPECT_EQ(fits.getsw(0)->getargnum(0), 32767);
}

}  // namespace
