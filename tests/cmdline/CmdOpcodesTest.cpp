#include "vexmar/cmdline/CmdOpcodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cmdline/CmdTestSupport.h"
#include "cmdline/FormattingDispatcher.h"

using testing_cmd::Captured;
using testing_cmd::capture;
using testing_cmd::program;

namespace {

// The base puts a recording dispatcher in place for the length of one test. Tests reach it as
// `dispatcher`, to read dumped lines or to have a fatal message printed before the process ends.
class CmdOpcodesTest : public ::testing::Test, protected testing_cmd::DispatcherFixture {};

// One format with the expected rendering of its switch program and its argument program. A quoted
// text or a '#' number stands for two cells, the opcode and its operand, so GROUP VAR 'a' ENDGROUP
// is five cells before the end cell.
struct CompileRow {
  const char* format;
  const char* sw;
  const char* arg;
};

TEST_F(CmdOpcodesTest, CompilesEachConstructIntoItsCells) {
  const CompileRow rows[] = {
      {"cmd", "GROUP ENDGROUP 0", "GROUP ENDGROUP 0"},
      {"cmd <a> <b>", "GROUP ENDGROUP 0", "GROUP VAR 'a' VAR 'b' ENDGROUP 0"},
      {"cmd (<a>) | (<b> <c>)", "GROUP ENDGROUP GROUP ENDGROUP 0",
       "GROUP VAR 'a' ENDGROUP GROUP VAR 'b' VAR 'c' ENDGROUP 0"},
      {"cmd (<a>)(<b>)", "GROUP ENDGROUP GROUP ENDGROUP 0", "GROUP VAR 'a' ENDGROUP GROUP VAR 'b' ENDGROUP 0"},
      {"cmd <n:-5,5>", "GROUP ENDGROUP 0", "GROUP VAR 'n' RANGE #-5 #5 ENDGROUP 0"},
      {"cmd <n:0,1234567890>", "GROUP ENDGROUP 0", "GROUP VAR 'n' RANGE #0 #1234567890 ENDGROUP 0"},
      {"cmd <n:-9999999999,9999999999>", "GROUP ENDGROUP 0",
       "GROUP VAR 'n' RANGE #-2147483648 #2147483647 ENDGROUP 0"},
      {"cmd <f[.dsn|.res]>", "GROUP ENDGROUP 0", "GROUP VAR 'f' SUFFIX '.dsn|.res' ENDGROUP 0"},
      {"cmd <f[&.dsn|.res]>", "GROUP ENDGROUP 0", "GROUP VAR 'f' SUFFIX '.dsn|.res' ENDGROUP 0"},
      {"cmd <f[&|.dsn|.res]>", "GROUP ENDGROUP 0", "GROUP VAR 'f' SUFFIX '.dsn|.res' ENDGROUP 0"},
      {"cmd <f<.dsn>>", "GROUP ENDGROUP 0", "GROUP VAR 'f' VARSUFFIX '<.dsn' ENDGROUP 0"},
      {"cmd a|&b|c", "GROUP ENDGROUP 0", "GROUP KEY 'a' SECRETARG 'b' 'c' ENDKEY ENDGROUP 0"},
      {"cmd &a|b", "GROUP ENDGROUP 0", "GROUP KEY SECRETARG 'a' 'b' ENDKEY ENDGROUP 0"},
      {"cmd 1|-2|x+y", "GROUP ENDGROUP 0", "GROUP KEY '1' '-2' 'x+y' ENDKEY ENDGROUP 0"},
      {"cmd a|b|", "GROUP ENDGROUP 0", "GROUP KEY 'a' 'b' ENDKEY ENDGROUP 0"},
      {"cmd <a+b.c/d&e>", "GROUP ENDGROUP 0", "GROUP VAR 'a+b.c/d&e' ENDGROUP 0"},
      {"cmd a\tb", "GROUP ENDGROUP 0", "GROUP KEY 'a\tb' ENDKEY ENDGROUP 0"},
      {"cmd [<a>] {<b>}", "GROUP ENDGROUP 0",
       "GROUP OPTION VAR 'a' ENDOPTION REPEAT VAR 'b' ENDREPEAT ENDGROUP 0"},
      {"cmd ([&<x>] {&<y>})", "GROUP ENDGROUP 0",
       "GROUP OPTION SECRETARG VAR 'x' ENDOPTION REPEAT SECRETARG VAR 'y' ENDREPEAT ENDGROUP 0"},
      {"cmd (&<x>)", "GROUP ENDGROUP 0", "GROUP SECRETARG VAR 'x' ENDGROUP 0"},
      {"cmd &<x> <in>", "GROUP ENDGROUP 0", "GROUP SECRETARG VAR 'x' VAR 'in' ENDGROUP 0"},
      {"cmd [--dbg]", "GROUP SECRETSW KEY '-dbg' ENDKEY ENDSWITCH ENDGROUP 0", "GROUP ENDGROUP 0"},
      {"cmd [+v] [-+w]", "GROUP SWITCH KEY '+v' ENDKEY ENDSWITCH SECRETSW KEY '+w' ENDKEY ENDSWITCH ENDGROUP 0",
       "GROUP ENDGROUP 0"},
      {"cmd [-F <x>]", "GROUP SWITCH KEY '-F' ENDKEY VAR 'x' ENDSWITCH ENDGROUP 0", "GROUP ENDGROUP 0"},
      {"cmd <a> [-o on|off]", "GROUP SWITCH KEY '-o' ENDKEY KEY 'on' 'off' ENDKEY ENDSWITCH ENDGROUP 0",
       "GROUP VAR 'a' ENDGROUP 0"},
      {"cmd [-a | -b] <in>", "GROUP SWITCH KEY '-a' '-b' ENDKEY ENDSWITCH ENDGROUP 0",
       "GROUP VAR 'in' ENDGROUP 0"},
      {"cmd {-i <f>} <in>", "GROUP SWITCH REPEAT KEY '-i' ENDKEY VAR 'f' ENDSWITCH ENDSWITCH ENDGROUP 0",
       "GROUP VAR 'in' ENDGROUP 0"},
      {"cmd [-x [-y <a>] <b>]",
       "GROUP SWITCH KEY '-x' ENDKEY OPTION SWITCH KEY '-y' ENDKEY VAR 'a' ENDSWITCH ENDOPTION VAR 'b' "
       "ENDSWITCH ENDGROUP 0",
       "GROUP ENDGROUP 0"},
      {"cmd [<a> [-v]]", "GROUP OPTION SWITCH KEY '-v' ENDKEY ENDSWITCH ENDOPTION ENDGROUP 0",
       "GROUP OPTION VAR 'a' ENDOPTION ENDGROUP 0"},
      {"cmd {-i [-x]}",
       "GROUP SWITCH REPEAT KEY '-i' ENDKEY OPTION SWITCH KEY '-x' ENDKEY ENDSWITCH ENDOPTION ENDSWITCH "
       "ENDSWITCH ENDGROUP 0",
       "GROUP ENDGROUP 0"},
      {"cmd [-o [<n:1,8>] {<f[.a]>}]",
       "GROUP SWITCH KEY '-o' ENDKEY OPTION VAR 'n' RANGE #1 #8 ENDOPTION REPEAT VAR 'f' SUFFIX '.a' "
       "ENDREPEAT ENDSWITCH ENDGROUP 0",
       "GROUP ENDGROUP 0"},
  };
  for (const CompileRow& row : rows) {
    Captured got;
    UT_CMDOPCODES ops(row.format, capture(got));
    ASSERT_FALSE(ops.iserror()) << row.format << ": " << (got.formatErrors.empty() ? "" : got.formatErrors[0]);
    EXPECT_EQ(program(ops.getinfo().swops), row.sw) << row.format;
    EXPECT_EQ(program(ops.getinfo().argops), row.arg) << row.format;
    EXPECT_STREQ(ops.getinfo().cmdname, "cmd") << row.format;
  }
}

// Offsets count cells, not opcodes. For (<a>) the argument program uses GROUP, VAR, OP_LITERAL,
// the text and ENDGROUP in cells 0 to 4, so the second group starts at 5. The same group has only
// GROUP and ENDGROUP in the switch program, so there the second group starts at 2.
TEST_F(CmdOpcodesTest, GroupOffsetsIndexEachGroupStart) {
  UT_CMDOPCODES two("cmd (<a>) | (<b> <c>)");
  ASSERT_EQ(two.getinfo().numgrps, 2);
  EXPECT_EQ(two.getinfo().arggrpoff[0], 0);
  EXPECT_EQ(two.getinfo().arggrpoff[1], 5);
  EXPECT_EQ(two.getinfo().swgrpoff[1], 2);

  // The switch in the first group shifts only the switch offsets. GROUP, SWITCH, KEY, OP_LITERAL,
  // '-v', ENDKEY, ENDSWITCH and ENDGROUP fill cells 0 to 7, so group two starts at 8 and, being
  // empty there, group three at 10. In the argument program the two variables of group two fill
  // cells 5 to 12, which puts group three at 13.
  UT_CMDOPCODES ops("cmd ([-v] <a>) | (<b> <c>) (x)");
  const UT_OPCODEINFO& info = ops.getinfo();
  ASSERT_EQ(info.numgrps, 3);
  EXPECT_EQ(info.arggrpoff[0], 0);
  EXPECT_EQ(info.arggrpoff[1], 5);
  EXPECT_EQ(info.arggrpoff[2], 13);
  EXPECT_EQ(info.swgrpoff[0], 0);
  EXPECT_EQ(info.swgrpoff[1], 8);
  EXPECT_EQ(info.swgrpoff[2], 10);
  // Ties the offsets to the cells themselves: each must land on an OP_GROUP in its own program.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(info.argops.data[info.arggrpoff[k]], OP_GROUP);
    EXPECT_EQ(info.swops.data[info.swgrpoff[k]], OP_GROUP);
  }
  // Literal texts are owned copies, and a number operand equal to an opcode
  // value is no group start.
  UT_CMDOPCODES numbers("cmd (<n:1,2>) | (<m:0,1>)");
  // The first group fills cells 0 to 9: GROUP, VAR, two cells for the name, RANGE, two cells for
  // each limit and ENDGROUP. The limit 1 in cell 6 has the same value as OP_GROUP, so a plain
  // search for that value would report 6 instead of 10.
  EXPECT_EQ(numbers.getinfo().arggrpoff[1], 10);
}

// The name is kept as written, including the dot and what follows it.
TEST_F(CmdOpcodesTest, CommandNameIsTheFirstWord) {
  UT_CMDOPCODES ops("vmrutil.exe <a>");
  EXPECT_STREQ(ops.getinfo().cmdname, "vmrutil.exe");
  // Both programs grow ten cells at a time.
  EXPECT_EQ(ops.getinfo().argops.a_step(), 10);
  EXPECT_EQ(ops.getinfo().swops.a_step(), 10);
  // A cell has to be wide enough for a pointer, because the cell after OP_LITERAL holds the
  // address of its text.
  EXPECT_EQ(ops.getinfo().argops.a_elemsize(), 8);
}

// Holds strings, not pointers, because some formats are built at run time and must outlive the
// expression that made them.
struct ErrorRow {
  std::string format;
  std::string message;
};

std::vector<ErrorRow> grammarErrors() {
  std::string deep = "tool ";
  for (int i = 0; i < 65; ++i) deep += "[";
  std::string longProgram = "tool ";
  for (int i = 0; i < 12000; ++i) longProgram += "<a> ";
  return {
      {"", "The first word in the format string must be the cmd name."},
      {"<a>", "The first word in the format string must be the cmd name."},
      {"5 <a>", "The first word in the format string must be the cmd name."},
      {"tool (<a> (<b>))", "Cannot nest groups '()'."},
      {"tool <a> (<b>)", "Cannot nest groups '()'."},
      {"tool <a>)", "Unexpected ')' found."},
      {"tool (<a>))", "Unexpected ')' found."},
      {"tool (<a>", "Closing ')' expected."},
      {"tool >", "Unexpected endvar '>' found."},
      {"tool :", "Unexpected ':' found."},
      {"tool ,", "Unexpected ',' found."},
      {"tool -x", "Unexpected switch found.  Switches need to be enclosed by []s."},
      {"tool [<a> -x]", "Unexpected switch found.  Switches need to be enclosed by []s."},
      {"tool {<a> {<b>}}", "Cannot nest repeat {} clauses."},
      {"tool {<a> [<c> {<b>}]}", "Cannot nest repeat {} clauses."},
      {"tool }", "Unexpected '}' found."},
      {"tool [-a}", "Unexpected '}' found."},
      {"tool [-a <x>}", "Unexpected '}' found."},
      {"tool {<a>", "Closing '}' expected."},
      {"tool {<a>]", "Closing '}' expected."},
      {"tool [<a>", "Closing ']' expected."},
      {"tool [-x <a>", "Closing ']' expected."},
      {"tool ([<a>)", "Closing ']' expected."},
      {"tool [<a>}", "Unexpected '}' found."},
      {"tool {[<a>}", "Closing ']' expected."},
      {"tool [-a [<x>}]", "Closing ']' expected."},
      {"tool <>", "Literal expected inside of <>s."},
      {"tool <5>", "Literal expected inside of <>s."},
      {"tool <a b>", "Unknown token found inside of <>s."},
      {"tool <a", "Unknown token found inside of <>s."},
      {"tool <n:a,5>", "Number expected after ':'."},
      {"tool <n:12345678901,5>", "Number expected after ':'."},
      {"tool <n:1,x>", "Number expected after ':'."},
      {"tool <n:1 5>", "A range indicator ',' is expected."},
      {"tool <n:5,5>", "The min range must be less than the max range."},
      {"tool <n:6,-5>", "The min range must be less than the max range."},
      {"tool <n:1,5", "An endvar '>' is expected."},
      {"tool <n:1,5:", "An endvar '>' is expected."},
      {"tool <f[<]>", "Illegal token found inside of <>s."},
      {"tool <f[.a|]>", "Illegal token found inside of <>s."},
      {"tool <f<>>>", "Illegal token found inside of <>s."},
      {"tool <f[&.a]>", "Can't hide single literal argument."},
      {"tool <f[&|.a]>", "Can't hide single literal argument."},
      {"tool <f[&]>", "Can't hide single literal argument."},
      {"tool <f[&|]>", "Can't hide single literal argument."},
      {"tool <f[&", "Can't hide single literal argument."},
      {"tool <f[.a|&]>", "Illegal token found inside of <>s."},
      {"tool <f[&<]>", "Illegal token found inside of <>s."},
      {"tool <f<&>>", "Illegal token found inside of <>s."},
      {"tool <f[.a .b]>", "Expecting a closing ']'."},
      {"tool <f[.a]]", "Expecting a closing '>'."},
      {"tool <f<.a>", "Expecting a closing '>'."},
      {"tool <f<.a>]", "Expecting a closing '>'."},
      {"tool [&a|b]", "& can only hide literal or variable"},
      {"tool (&a)", "& can only hide literal or variable"},
      {"tool {&[<a>]}", "& can only hide literal or variable"},
      {"tool a|&b", "Unexpected '&' found."},
      {"tool <a> &", "Unexpected '&' found."},
      {"tool a|&<x>", "Unexpected '&' found."},
      {"tool &a", "Unexpected '&' found."},
      {"tool a&b", "The character '&' in keyword 'a&b' is not allowed."},
      {"tool [-a&b]", "The character '&' in keyword '-a&b' is not allowed."},
      {"tool {-a {-b}}", "Cannot nest repeating switches."},
      {"tool {-a [-c {-b}]}", "Cannot nest repeating switches."},
      {"tool [-]", "A switch name is expected."},
      {"tool [- a]", "A switch name is expected."},
      {"tool [-a|-]", "A switch name is expected."},
      {"tool [-h]", "The '-h' switch is reserved for help."},
      {"tool [-HELP]", "The '-HELP' switch is reserved for help."},
      {"tool [-Help|-x]", "The '-Help' switch is reserved for help."},
      {"tool [-?]", "The '-?' switch is reserved for help."},
      {"tool [--h]", "The '-h' switch is reserved for help."},
      {"tool [-f <x>]", "The '-f' switch is reserved for command files."},
      {"tool [-a|-b|x]", "Illegal term found.  Switch expected."},
      {"tool [-a|x]", "Unexpected '|' found in switch statement."},
      {"tool {-a ]", "Expecting a '}' to terminate switch."},
      {"tool {-a <x>", "Expecting a '}' to terminate switch."},
      {"tool <a>|<b>", "Unexpected '|' found."},
      {"tool <a> | b", "Unexpected '|' found."},
      {"tool (a) | <b>", "Unexpected '|' found."},
      {"tool (a) | | (b)", "Unexpected '|' found."},
      {"tool (a|<b>)", "Unexpected '|' found."},
      {"tool (a) <b>", "Unexpected token found outside of a group '()'."},
      {"tool ]", "Unexpected ']' found."},
      {"tool <" + std::string(122, 'x') + ">", "A word in the format string is longer than 121 characters."},
      {"tool [-" + std::string(122, 'x') + "]", "A word in the format string is longer than 121 characters."},
      {deep, "Brackets are nested too deeply."},
      {longProgram, "The format string is too long."},
  };
}

// Checks the state after a failure as well as the message: exactly one error is reported, both
// programs are empty, there are no groups, and the object can still be asked for its name and
// usage line.
TEST_F(CmdOpcodesTest, EveryGrammarErrorReachesTheHandler) {
  for (const ErrorRow& row : grammarErrors()) {
    Captured got;
    {
      // The inner scope ends the compilation object before `got`. The next check runs while `ops`
      // is still alive, so it shows that the handler is released by the end of construction and
      // not by the destructor.
      UT_CMDOPCODES ops(row.format.c_str(), capture(got));
      EXPECT_TRUE(got.destroyed) << row.format;  // owned by the compilation only
      EXPECT_TRUE(ops.iserror()) << row.format;
      // Only the first 60 characters of the format are printed, since the longest row has about
      // 48000.
      ASSERT_EQ(got.formatErrors.size(), 1u) << row.format.substr(0, 60);
      EXPECT_EQ(got.formatErrors[0], row.message) << row.format.substr(0, 60);
      const UT_OPCODEINFO& info = ops.getinfo();
      EXPECT_EQ(info.numgrps, 0) << row.format;
      EXPECT_EQ(info.argops.a_num(), 0) << row.format;
      EXPECT_EQ(info.swops.a_num(), 0) << row.format;
      EXPECT_EQ(info.error, 1) << row.format;
      // A format that fails after its first word keeps that word as the name. The three rows that
      // fail on the first word, "", "<a>" and "5 <a>", fall back to "cmd".
      const bool named = row.format.rfind("tool", 0) == 0;
      EXPECT_STREQ(info.cmdname, named ? "tool" : "cmd") << row.format;
      char* line = ops.usage();
      EXPECT_STREQ(line, named ? "Usage: tool " : "Usage: cmd ");
      // usage() hands over a new array that the caller must free with delete[].
      delete[] line;
    }
  }
}

// The accepted side of two limits whose other side is in grammarErrors(): a name of 121 characters
// where 122 fails, and 64 nested brackets where 65 fail.
TEST_F(CmdOpcodesTest, WordsOfTheLimitAndTenDigitsCompile) {
  Captured got;
  UT_CMDOPCODES word(("tool <" + std::string(121, 'x') + ">").c_str(), capture(got));
  EXPECT_FALSE(word.iserror());
  UT_CMDOPCODES deep(("tool " + std::string(64, '[') + std::string(64, ']')).c_str(), capture(got));
  EXPECT_FALSE(deep.iserror());
  EXPECT_TRUE(got.formatErrors.empty());
}

using CmdOpcodesDeathTest = CmdOpcodesTest;

// With no handler, an error becomes a fatal message with code 19, which is also the exit status.
// The message adds the index and text of the token where compilation stopped.
TEST_F(CmdOpcodesDeathTest, GrammarErrorWithoutHandlerIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Counting from 0, the second 5 of "tool <n:5,5>" is at index 10. The range is rejected at its
  // upper limit, once both numbers are known.
  EXPECT_EXIT(UT_CMDOPCODES("tool <n:5,5>"), ::testing::ExitedWithCode(19),
              "fatal\\(19,basutcmdopcodes\\):The min range must be less than the max range\\.  Error at "
              "fmtstr\\[10\\]=\"5\"\\.  fmtstr = \"tool <n:5,5>\"");
  EXPECT_EXIT(UT_CMDOPCODES("tool [-h]"), ::testing::ExitedWithCode(19),
              "The '-h' switch is reserved for help\\.  Error at fmtstr\\[7\\]=\"h\"\\.  fmtstr = \"tool \\[-h\\]\"");
  // An empty format has no token to show, so the message gives index 0 and a single blank.
  EXPECT_EXIT(UT_CMDOPCODES(""), ::testing::ExitedWithCode(19),
              "must be the cmd name\\.  Error at fmtstr\\[0\\]=\" \"\\.  fmtstr = \"\"");
  // An explicit null handler acts like an omitted one. The missing ']' is reported at the last
  // token read, the '>' at index 11.
  EXPECT_EXIT(UT_CMDOPCODES("tool [-x <a>", nullptr), ::testing::ExitedWithCode(19),
              "Closing '\\]' expected\\.  Error at fmtstr\\[11\\]=\">\"");
}

struct UsageRow {
  const char* format;
  const char* usage;
};

// The line follows the compiled form and not the original spelling: spaces around '|' inside a
// switch disappear, and [<a> [-v]] comes out as [-v] [<a>] because switches are written before
// arguments. Hidden parts are left out along with their brackets and their own arguments, so
// [--dbg <x>] leaves no trace. Parentheses appear only when there is more than one group, and a
// line with no positional arguments ends in a blank.
TEST_F(CmdOpcodesTest, UsageLineRendersEachConstruct) {
  const UsageRow rows[] = {
      {"cmd [-o <out[.res]>] <in[.dsn]>", "Usage: cmd [-o <out[.res]>] <in[.dsn]>"},
      {"cmd", "Usage: cmd "},
      {"cmd <in>", "Usage: cmd <in>"},
      {"cmd {-i <f>} <in>", "Usage: cmd {-i <f>} <in>"},
      {"cmd [-a | -b] <in>", "Usage: cmd [-a|-b] <in>"},
      {"cmd [--dbg] <in>", "Usage: cmd <in>"},
      {"cmd [-v] [--dbg <x>] [-q] <in>", "Usage: cmd [-v] [-q] <in>"},
      {"cmd a|&b|c", "Usage: cmd a|c"},
      {"cmd &a|b|c", "Usage: cmd b|c"},
      {"cmd ([&<x>] <in>)", "Usage: cmd <in>"},
      {"cmd (&<x> <in>)", "Usage: cmd <in>"},
      {"cmd <n:-5,5> <f<.dsn>>", "Usage: cmd <n:-5,5> <f<.dsn>>"},
      {"cmd [-x [-y <a>] <b>]", "Usage: cmd [-x [-y <a>] <b>] "},
      {"cmd {<f>}", "Usage: cmd {<f>}"},
      {"cmd ({&<f>} <g>)", "Usage: cmd <g>"},
      {"cmd [-o on|off] <in>", "Usage: cmd [-o on|off] <in>"},
      {"cmd [<a> [-v]]", "Usage: cmd [-v] [<a>]"},
      {"cmd {-i [-x]} <a>", "Usage: cmd {-i [-x]} <a>"},
      {"cmd (<a>) | (<b> <c>)", "Usage: cmd  ( <a>) | ( <b> <c>) "},
      {"tool ([-v] <in>) | (info)", "Usage: tool  ([-v] <in>) | ( info) "},
  };
  for (const UsageRow& row : rows) {
    // No handler is passed, so a row that stopped compiling would end the test process instead of
    // giving a wrong line.
    UT_CMDOPCODES ops(row.format);
    char* line = ops.usage();
    EXPECT_STREQ(line, row.usage) << row.format;
    delete[] line;
  }
}

// Each cell is issued as its own status message, so OP_LITERAL and OP_NUMBER are each followed by
// a separate line for their operand. The end cell of a program gets no line.
TEST_F(CmdOpcodesTest, DumpListsBothProgramsAndOffsets) {
  UT_CMDOPCODES ops("cmd [-o <n:1,5>] <in>");
  // Drops anything recorded so far, so that the exact comparison below sees only the dump.
  dispatcher.clear();
  ops.dumpops();
  const std::vector<std::string> want = {
      "Switch OPs are:\n", "OP_GROUP\n", "OP_SWITCH\n", "OP_KEY\n", "OP_LITERAL\n", "-o\n",
      "OP_ENDKEY\n", "OP_VAR\n", "OP_LITERAL\n", "n\n", "OP_RANGE\n", "OP_NUMBER\n", "1\n",
      "OP_NUMBER\n", "5\n", "OP_ENDSWITCH\n", "OP_ENDGROUP\n", "Arg OPs are:\n", "OP_GROUP\n",
      "OP_VAR\n", "OP_LITERAL\n", "in\n", "OP_ENDGROUP\n", "Number of grps = 1\n",
      "Grp arg and sw offsets are:\n", "arggrpoff[0]=0     swgrpoff[0]=0\n"};
  EXPECT_EQ(dispatcher.status, want);
}

// Overwrites compiled cells to reach branches that the formats above do not produce. "cmd <a>" has
// GROUP, VAR, OP_LITERAL, the text and ENDGROUP in cells 0 to 4, and cells 1 to 3 are replaced. An
// unknown value must be named by its number without stopping the dump.
TEST_F(CmdOpcodesTest, DumpNamesUnexpectedCells) {
  UT_CMDOPCODES ops("cmd <a>");
  *static_cast<UT_CMDOPS*>(ops.getinfo().argops.getaddr(1)) = 99;  // replaces OP_VAR
  *static_cast<UT_CMDOPS*>(ops.getinfo().argops.getaddr(2)) = OP_OR;  // and its literal's cell
  // Cell 2 no longer marks cell 3 as a text, and the assignment below removes the last pointer to
  // it, so the text has to be freed here first.
  const char* literal = reinterpret_cast<const char*>(ops.getinfo().argops.data[3]);
  delete[] literal;
  ops.getinfo().argops.data[3] = OP_BIND;
  dispatcher.clear();
  ops.dumpops();
  const std::string all = dispatcher.statusText();
  EXPECT_NE(all.find("OP_GROUP\nUnexpected op 99\nOP_OR\nOP_BIND\nOP_ENDGROUP\n"), std::string::npos) << all;
}

}  // namespace
