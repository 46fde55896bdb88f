// vmrutil grep: matching lines of files and standard input, names with
// several files, line numbers, counts, case folding, errors that let the
// search go on, and the exit status.
#include <gtest/gtest.h>

#include <string>

#include "VmrutilRun.h"

namespace vmrutil_test {
namespace {

// Runs grep as a child process over small files made afresh for each test, and compares standard
// output, standard error and exit status with exact expected values. The shared grep() helper adds
// the sub-command name and a wide message line, so a test supplies just the arguments and, where
// needed, the standard input. The expected statuses follow one scheme: 0 when a line matched, 1
// when none did, 2 when a file or the pattern could not be used. The last test builds a file of
// several megabytes instead, together with the output it must give.
class GrepCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last line has no line feed, yet the rows below expect it to be matched, numbered 5 and
    // printed with one.
    WriteFile(dir_.file("a.log"), "ERROR 12: disk full\nok line\nerror 7: lower\nvalue42=x\nlast ERROR 3:");
    WriteFile(dir_.file("b.log"), "nothing here\nERROR 99: again\n");
    // Five lines, the last of them empty: that is the one '^$' has to find. The literal ^ and $
    // are there for the rows that escape those signs.
    WriteFile(dir_.file("lines.txt"), "abc\nxyz\n^caret\nend$\n\n");
  }
  ToolRun grep(const std::string& arguments, const std::string& input = "") {
    return RunVmrutil(dir_.path(), "grep " + arguments, "VMR_MAXLINEWIDTH=200", input);  // messages on one line
  }
  TempDir dir_;
};

TEST_F(GrepCommand, PrintsMatchingLinesWithNamesNumbersAndCounts) {
  struct Row {
    const char* arguments;
    const char* input;
    const char* out;
    int status;
  };
  // The file holds c, line feed, x, but neither 'c.x' nor 'c\012x' may match, since a match stays
  // within one line. 'z*' matches the empty text and so selects each line. 'E[a-z]*[0-9]+:' counts
  // 0 because a blank stands between the letters and the digits in a.log. A count of 0 is still
  // printed, with status 1.
  const Row rows[] = {
      {"'ERROR [0-9]+:' a.log", "", "ERROR 12: disk full\nlast ERROR 3:\n", 0},
      {"'ERROR [0-9]+:' a.log b.log", "", "a.log:ERROR 12: disk full\na.log:last ERROR 3:\nb.log:ERROR 99: again\n", 0},
      {"-n 'ERROR [0-9]+:' a.log", "", "1:ERROR 12: disk full\n5:last ERROR 3:\n", 0},
      {"-n 'ERROR [0-9]+:' a.log b.log", "", "a.log:1:ERROR 12: disk full\na.log:5:last ERROR 3:\nb.log:2:ERROR 99: again\n", 0},
      {"-c 'ERROR [0-9]+:' a.log", "", "2\n", 0},
      {"-c 'ERROR [0-9]+:' a.log b.log", "", "a.log:2\nb.log:1\n", 0},
      {"-c -i 'error [0-9]+:' a.log", "", "3\n", 0},
      {"-i 'ERROR 7' a.log", "", "error 7: lower\n", 0},
      {"-n '[a-z]*[0-9]+=' a.log", "", "4:value42=x\n", 0},
      {"'^ok' a.log", "", "ok line\n", 0},
      {"'full$' a.log", "", "ERROR 12: disk full\n", 0},
      {"'^$' lines.txt", "", "\n", 0},
      {"'c.x' lines.txt", "", "", 1},
      {"'\\^caret' lines.txt", "", "^caret\n", 0},
      {"'d\\$' lines.txt", "", "end$\n", 0},
      {"'c\\012x' lines.txt", "", "", 1},
      {"'z*' lines.txt", "", "abc\nxyz\n^caret\nend$\n\n", 0},
      {"'[]^]ca' lines.txt", "", "^caret\n", 0},                 // ']' first in a class is a member
      {"-c '[a-z]*[0-9]+:' a.log b.log", "", "a.log:3\nb.log:1\n", 0},
      {"-c -i 'E[a-z]*[0-9]+:' a.log", "", "0\n", 1},
      {"-c nomatch a.log b.log", "", "a.log:0\nb.log:0\n", 1},
      {"'ERROR'", "one\nERROR two\nthree ERROR", "ERROR two\nthree ERROR\n", 0},
      {"-c -n 'e'", "e\nf\ne\n", "2\n", 0},
  };
  for (const Row& row : rows) {
    const ToolRun run = grep(row.arguments, row.input);
    EXPECT_EQ(run.out, row.out) << row.arguments;
    // Finding nothing is no error: the rows with status 1 must leave standard error empty too.
    EXPECT_EQ(run.err, "") << row.arguments;
    EXPECT_EQ(run.status, row.status) << row.arguments;
  }
}

TEST_F(GrepCommand, AnUnreadableFileIsAnErrorAndTheSearchGoesOn) {
  // A directory given as a file must fail like a missing one, with the same message.
  std::filesystem::create_directories(dir_.file("folder"));
  const ToolRun run = grep("-c ERROR missing.log a.log folder b.log");
  // Unreadable names get no count line, not even a 0, and the files after them are still searched.
  EXPECT_EQ(run.out, "a.log:2\nb.log:1\n");
  EXPECT_EQ(run.err,
            "ERROR:vmrutil:631 - Cannot open missing.log for reading.\n"
            "ERROR:vmrutil:631 - Cannot open folder for reading.\n");
  // The errors outweigh the matches found: without them this search would end with 0.
  EXPECT_EQ(run.status, 2);
}

TEST_F(GrepCommand, APatternThatDoesNotCompileIsAUsageErrorNamingItsStatus) {
  struct Row {
    const char* pattern;
    const char* status;
  };
  // An open class and a repeat with nothing before it are both reported as incomplete, an unknown
  // escape as invalid.
  const Row rows[] = {{"[a-z", "incomplete"}, {"*x", "incomplete"}, {"a\\q", "invalid"}};
  for (const Row& row : rows) {
    const ToolRun run = grep(Quoted(row.pattern) + " a.log");
    EXPECT_EQ(run.out, "") << row.pattern;
    EXPECT_EQ(run.err, "ERROR:vmrutil:630 - The pattern '" + std::string(row.pattern) +
                           "' cannot be compiled: its status is " + row.status + ".\n")
        << row.pattern;
    EXPECT_EQ(run.status, 2) << row.pattern;
  }
}

// Lines that straddle the pieces the file is read in keep their numbers
// and are found whole.
TEST_F(GrepCommand, LinesAcrossReadPiecesAreFoundWhole) {
  std::string big;
  std::string expected;
  // The size is tested before each line is added, so the text ends at or just past 3 MiB.
  for (int i = 1; big.size() < 3u * 1024 * 1024; ++i) {
    std::string line = "line " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 97), 'x');
    if (i % 1000 == 0) {
      // The blank before MARK cuts it off from the x run, so 'x*MARK[0-9]+' matches with no x at
      // all and selects the same lines as the literal pattern.
      line += " MARK" + std::to_string(i);
      expected += std::to_string(i) + ":" + line + "\n";
    }
    big += line + "\n";
  }
  WriteFile(dir_.file("big.txt"), big);
  // A literal start, and a pattern searched only on lines holding the
  // character every match needs ('M').
  for (const char* pattern : {"'MARK[0-9]+'", "'x*MARK[0-9]+'"}) {
    const ToolRun run = grep(std::string("-n ") + pattern + " big.txt");
    EXPECT_EQ(run.status, 0) << pattern << ": " << run.err;
    EXPECT_EQ(run.out, expected) << pattern;
  }
}

}  // namespace
}  // namespace vmrutil_test
