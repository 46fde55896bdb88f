// vmrutil watch: one status message per change on the console and in the
// log, until interrupted; files that cannot be watched or logged to.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "VmrutilRun.h"

namespace {

using vmrutil_test::DemoRoot;

// Runs a shell script with $tool set to vmrutil and VEXMAR to the demo
// installation; gives its exit code and output.
vmrutil_test::ToolRun RunScript(const std::string& script) {
#ifdef PORT_VMRUTIL
  return vmrutil_test::RunCommand("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG VEXMAR='" + DemoRoot() +
                                     "' VMR_MAXLINEWIDTH=400 tool='" PORT_VMRUTIL "' sh -c '" + script +
                                     "' 2>&1");
#else
  (void)script;
  return vmrutil_test::ToolRun();
#endif
}

class WatchCommandTest : public vmrutil_test::ToolTest {
 protected:
  vmrutil_test::TempDir dir_;
};

// Each step waits for the message its change brings (a guard of 20 seconds
// against a hang), so the whole output is exactly one message per change.
TEST_F(WatchCommandTest, OneMessagePerChangeOnTheConsoleAndInTheLog) {
  const std::string file = dir_.file("notes.txt");
  const std::string log = dir_.file("watch.log");
  const std::string out = dir_.file("console.txt");
  vmrutil_test::WriteFile(file, "first\n");
  const std::string await =
      "await() { i=0; until [ \"$(grep -c \"$1\" " + out + ")\" -ge \"$2\" ]; do "
      "i=$((i+1)); [ $i -gt 1000 ] && exit 3; sleep 0.02; done; }; ";
  const std::string script = await + "\"$tool\" -intstyle watch -log " + log + " " + file + " >" + out +
                             " 2>&1 & pid=$!; await Watching 1; "
                             "echo second >>" + file + "; await changed 1; "
                             "chmod 600 " + file + "; await changed 2; "
                             "rm " + file + "; await gone 1; "
                             "kill -INT $pid; wait $pid";
  const vmrutil_test::ToolRun run = RunScript(script);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string console = vmrutil_test::ReadFile(out);
  const std::string expected_head = "Watching " + file + "; interrupt to stop.\n" + file +
                                    " changed: 13 bytes, modified ";
  EXPECT_EQ(console.rfind(expected_head, 0), 0u) << console;
  EXPECT_EQ(vmrutil_test::Occurrences(console, " changed: 13 bytes, modified "), 2) << console;
  EXPECT_NE(console.find(file + " is gone.\nStopped watching " + file + ".\n"), std::string::npos)
      << console;
  EXPECT_EQ(vmrutil_test::Occurrences(console, "\n"), 5) << console;
  EXPECT_EQ(vmrutil_test::ReadFile(log), console);
}

TEST_F(WatchCommandTest, FilesThatCannotBeWatchedOrLoggedTo) {
  const std::string file = dir_.file("notes.txt");
  vmrutil_test::WriteFile(file, "x");
  struct Row {
    std::string words;
    std::string message;
  };
  const Row rows[] = {
      {"watch " + dir_.file("missing.txt"), "The data of " + dir_.file("missing.txt") + " cannot be read."},
      {"watch -log " + dir_.file("no/such/dir/log") + " " + file,
       "The log file " + dir_.file("no/such/dir/log") + " cannot be written."},
  };
  for (const Row& row : rows) {
    const vmrutil_test::ToolRun run = RunScript("\"$tool\" " + row.words);
    EXPECT_EQ(run.status, 1) << row.words << "\n" << run.out;
    EXPECT_NE(run.out.find(row.message), std::string::npos) << row.words << "\n" << run.out;
  }
}

}  // namespace
