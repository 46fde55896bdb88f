// The text rules of child commands: splitting, joining, shell detection,
// the shell text of a vector and the failure texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "process/ChildRun.h"
#include "process/CmdLine.h"
#include "process/SpawnImp.h"
#include "support/NoDispatcher.h"

namespace {

using Args = std::vector<std::string>;

// One row of a splitter table. The expected arguments keep their quotes and backslashes, since
// splitting only finds the borders, and they count only when ok is true.
struct SplitCase {
  const char* text;
  bool ok;
  Args args;
};

TEST(CmdLineSplit, ProcessSplitterTable) {
  // A quote may open in the middle of a word, and blanks inside it do not split: x"a b"y stays one
  // argument. A quote after a backslash neither opens nor closes, so a\"b is a plain word, and a
  // text whose last quote is escaped counts as unterminated.
  const SplitCase cases[] = {
      {"", true, {}},
      {"   \t ", true, {}},
      {"prog", true, {"prog"}},
      {"  prog   a\tb  ", true, {"prog", "a", "b"}},
      {"prog \"a b\" c", true, {"prog", "\"a b\"", "c"}},
      {"\"my prog\" x", true, {"\"my prog\"", "x"}},
      {"prog x\"a b\"y", true, {"prog", "x\"a b\"y"}},
      {"prog \"say \\\"hi there\\\"\" z", true, {"prog", "\"say \\\"hi there\\\"\"", "z"}},
      {"prog a\\\"b", true, {"prog", "a\\\"b"}},
      {"prog \"unterminated", false, {}},
      {"prog \"ends with escaped quote\\\"", false, {}},
  };
  for (const SplitCase& c : cases) {
    Args args;
    EXPECT_EQ(Port::SplitCommandText(c.text, args), c.ok) << c.text;
    // What a failed split leaves in args is not fixed by this test.
    if (c.ok) {
      EXPECT_EQ(args, c.args) << c.text;
    }
  }
}

TEST(CmdLineSplit, SpawnSplitterTable) {
  // The same borders except for the backslash: in "a\" b the second quote closes the argument,
  // which gives "a\" and b. The rule of the table above would find that text unterminated.
  const SplitCase cases[] = {
      {"", true, {}},
      {"prog", true, {"prog"}},
      {" prog  a  b ", true, {"prog", "a", "b"}},
      {"prog \"a  b\" c", true, {"prog", "\"a  b\"", "c"}},
      // No escape character: the backslash does not keep the quote open.
      {"prog \"a\\\" b", true, {"prog", "\"a\\\"", "b"}},
      {"prog x\"y z\"w", true, {"prog", "x\"y z\"w"}},
      {"prog \"open", false, {}},
  };
  for (const SplitCase& c : cases) {
    Args args;
    EXPECT_EQ(Port::detail::SplitSpawnCommand(c.text, args), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(args, c.args) << c.text;
    }
  }
}

TEST(CmdLineShell, DetectionTable) {
  // Quotes hide < and > from the detection but not | or *, so "a>b" runs directly while "a|b" goes
  // to the shell. An unclosed quote hides the rest of the text.
  const struct {
    const char* text;
    bool shell;
  } cases[] = {
      {"prog a b", false},       {"ls *.c", true},          {"prog ?", true},
      {"a | b", true},           {"echo %PATH%", true},     {"prog > out", true},
      {"prog < in", true},       {"prog \"a>b\"", false},   {"prog 'a<b'", false},
      {"prog \"a|b\"", true},    {"prog \"a*\"", true},     {"prog 'x' > y", true},
      {"prog \"unclosed >", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Port::NeedsShell(c.text), c.shell) << c.text;
}

TEST(CmdLineJoin, NonEmptyArgumentsEachFollowedByABlank) {
  // The empty argument vanishes and "a b" gets no quotes, so the joined text cannot be split back
  // into the same vector.
  const char* argv[] = {"prog", "", "a b", "c", nullptr};
  EXPECT_EQ(Port::JoinArguments(4, argv), "prog a b c ");
  EXPECT_EQ(Port::JoinArguments(0, argv), "");
}

TEST(CmdLineShell, VectorArgumentsAreQuotedExceptOperators) {
  // Elements that are operators as a whole stay bare, and the others get single quotes, in which
  // the shell expands nothing. A single quote inside closes the string, adds an escaped quote and
  // opens it again: it's becomes 'it'\''s'.
  const char* argv[] = {"echo", "$(rm -rf x)", "it's", "|", "tr", "a", "b", ">", "out file", "2>&1"};
  EXPECT_EQ(Port::ShellCommandFor(10, argv),
            "'echo' '$(rm -rf x)' 'it'\\''s' | 'tr' 'a' 'b' > 'out file' 2>&1");
}

TEST(CmdLineUnquote, QuotesRemovedEscapedQuotesKept) {
  // Plain quotes go wherever they stand in the argument, while an escaped one loses its backslash
  // and stays as a character.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"plain", "plain"}, {"\"a b\"", "a b"}, {"x\"a b\"y", "xa by"}, {"\"say \\\"hi\\\"\"", "say \"hi\""}};
  for (const auto& c : cases) EXPECT_EQ(Port::UnquoteArgument(c.in), c.out) << c.in;
}

TEST(CmdLine, ValidityAndDeepCopies) {
  Port::CmdLine empty("");
  EXPECT_FALSE(empty.isValid());
  Port::CmdLine broken("prog \"open");
  EXPECT_FALSE(broken.isValid());
  EXPECT_EQ(broken.argv(), nullptr);
  Port::CmdLine none(0, nullptr);
  EXPECT_FALSE(none.isValid());

  Port::CmdLine text("  prog  one two");
  ASSERT_TRUE(text.isValid());
  EXPECT_EQ(text.argc(), 3);
  EXPECT_STREQ(text.program(), "prog");
  Port::CmdLine copy(text);
  // The original is overwritten after the copy was made, so a copy that shared its strings would
  // show the new command or freed memory.
  text = Port::CmdLine("other");
  EXPECT_STREQ(copy.argv()[2], "two");
  EXPECT_STREQ(copy.text(), "  prog  one two");
  EXPECT_STREQ(text.program(), "other");

  const char* argv[] = {"tool", "-x", nullptr};
  // No count is given, so the null pointer marks the end of the vector. The blank at the end of
  // the text comes from the joining rule.
  Port::CmdLine vector(argv);
  ASSERT_TRUE(vector.isValid());
  EXPECT_STREQ(vector.text(), "tool -x ");
  EXPECT_EQ(vector.argv()[2], nullptr);
}

TEST(CmdLine, ChildArgumentsOfEachForm) {
  Port::CmdLine shellText("ls *.c | wc -l");
  // The shell gets the whole text as one argument after -c, unsplit.
  EXPECT_EQ(Port::detail::ChildArguments(shellText, true), (Args{"/bin/sh", "-c", "ls *.c | wc -l"}));
  Port::CmdLine quoted("sub\\dir\\prog \"a b\"");
  // Without a shell the text is split, quotes are removed and backslashes in the program path
  // become slashes.
  EXPECT_EQ(Port::detail::ChildArguments(quoted, true), (Args{"sub/dir/prog", "a b"}));
  const char* vec[] = {"grep", "x*", "|", "wc"};
  Port::CmdLine shellVector(4, vec);
  // The bare | asks for the shell, yet x* reaches grep unexpanded because it is quoted.
  EXPECT_EQ(Port::detail::ChildArguments(shellVector, true),
            (Args{"/bin/sh", "-c", "'grep' 'x*' | 'wc'"}));
  const char* plain[] = {"prog", "\"kept\"", ""};
  Port::CmdLine plainVector(3, plain);
  // Arguments given as a vector are passed on as they are, with quotes and empty strings kept,
  // unlike those split from a text.
  EXPECT_EQ(Port::detail::ChildArguments(plainVector, true), (Args{"prog", "\"kept\"", ""}));
}

TEST(CmdLine, CarriageReturnRules) {
  // The second rule removes one carriage return, the one directly before a line feed: "\r\r\n"
  // becomes "\r\n", while the first rule leaves "\n".
  const struct {
    const char* in;
    const char* all;
    const char* beforeLf;
  } cases[] = {{"a\r\nb", "a\nb", "a\nb"}, {"a\rb\r", "ab\r", "a\rb\r"}, {"\r\r\n", "\n", "\r\n"}, {"", "", ""}};
  for (const auto& c : cases) {
    // Both functions change their string in place, so each needs its own copy.
    std::string all = c.in, lf = c.in;
    Port::detail::RemoveCarriageReturns(all);
    Port::detail::RemoveCarriageReturnsBeforeLineFeeds(lf);
    EXPECT_EQ(all, c.all) << c.in;
    EXPECT_EQ(lf, c.beforeLf) << c.in;
  }
}

// The caller owns the returned array, hence the unique_ptr with delete[]. A null result becomes
// "(none)" so that it fits in the table.
std::wstring Errmsg(Port::CmdLine* command, unsigned long error) {
  std::unique_ptr<wchar_t[]> text(Port::detail::BuildProcessErrmsg(command, error));
  return text ? std::wstring(text.get()) : std::wstring(L"(none)");
}

TEST(ProcessErrmsg, TextTable) {
  Port::CmdLine invalid("");
  Port::CmdLine prog("tool -x");
  // An invalid command wins over the error number. For a valid one the text depends on the number:
  // a known one gives the system's text, an unknown one is printed as a number, and zero gives the
  // fixed wording.
  const struct {
    Port::CmdLine* command;
    unsigned long error;
    const wchar_t* text;
  } cases[] = {
      {nullptr, 0, L"(none)"},
      {&invalid, ENOENT, L"Invalid command line."},
      {&prog, ENOENT, L"tool: No such file or directory"},
      {&prog, EACCES, L"tool: Permission denied"},
      {&prog, 987654, L"tool: Error code 987654."},
      {&prog, 0, L"tool: unknown error occurred."},
  };
  for (const auto& c : cases) EXPECT_EQ(Errmsg(c.command, c.error), c.text) << c.error;
  // The same texts without the dispatcher component.
  test_support::NoDispatcher none;
  EXPECT_EQ(Errmsg(&prog, ENOENT), L"tool: No such file or directory");
  EXPECT_EQ(Errmsg(&invalid, 0), L"Invalid command line.");
}

}  // namespace
