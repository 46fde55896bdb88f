// vmrutil run and halt: a watched child with its output, exit statuses, the
// time limit ending a whole tree, and a halt request that stops a run. Each
// case uses a halt table of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "VmrutilRun.h"
#include "platform/SharedMemory.h"
#include "process/ProcessTestSupport.h"
#include "vexmar/process/Process.h"

namespace {

using testing::HasSubstr;
using vmrutil_test::DemoRoot;
using vmrutil_test::RunTool;

// How many processes run `sleep <tag>`.
int SleepsTagged(const std::string& tag) {
  // Linux keeps a process's arguments in /proc/<pid>/cmdline, each ended by a zero byte, so two
  // reads up to that byte give the program and its first argument.
  int n = 0;
  // Entries that are no process have no such file; the open fails, both strings stay empty and
  // nothing is counted.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string line;
    std::getline(in, line, '\0');
    std::string arg;
    std::getline(in, arg, '\0');
    // A shell whose command text contains "sleep 27.3" is not counted, since its first argument is
    // sh.
    if (line == "sleep" && arg == tag) ++n;
  }
  return n;
}

class RunHaltCommandTest : public vmrutil_test::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // The base class may skip the test; no table name is made then.
    if (IsSkipped()) return;
    static std::atomic<int> counter{0};
    // The counter goes up with each SetUp, so two tests of one process never share a table, and
    // requests from one cannot reach a run of the other.
    table_ = "/vexmar-halt-tool-" + std::to_string(Port::Process::GetParentPID()) + "-" + std::to_string(counter++);
  }
  void TearDown() override { Port::platform::RemoveSharedBlock(table_.c_str()); }
  std::string Env() const { return "VEXMAR='" + DemoRoot() + "' VMR_HALT_TABLE=" + table_; }

  std::string table_;
};

TEST_F(RunHaltCommandTest, OutputAndExitStatuses) {
  const struct {
    const char* words;
    int code;
    // The words pass through a shell before the tool sees them, hence the layers of escapes; \$\$
    // keeps that shell from putting in its own process number. A child ended by a signal gives 128
    // plus the signal's number, so 137 for kill -9. An invalid command line gives 2, a program
    // that cannot be started 1.
    const char* output;
  } rows[] = {
      {"run \"printf 'pear\\napple\\n' | sort\"", 0, "apple\npear\n"},
      {"run \"sh -c \\\"echo out; exit 3\\\"\"", 3, "out\n"},
      {"run \"sh -c \\\"kill -9 \\$\\$\\\"\"", 128 + 9, ""},
      {"run printf %s%s one two", 0, "onetwo"},
      {"run ''", 2, "The command line is not valid."},
      {"run /nonexistent/tool17", 1, "The command could not be started: /nonexistent/tool17: No such file or directory"},
  };
  for (const auto& row : rows) {
    const vmrutil_test::ToolRun run = RunTool(Env(), row.words);
    EXPECT_EQ(run.status, row.code) << row.words << "\n" << run.out;
    EXPECT_THAT(run.out, HasSubstr(row.output)) << row.words;
  }
}

TEST_F(RunHaltCommandTest, TimeLimitEndsTheWholeTree) {
  // The shell starts one sleep in the background and waits for a second, so ending the shell alone
  // would leave sleeps running.
  const vmrutil_test::ToolRun run =
      RunTool(Env(), "run -timeout 1 \"sh -c \\\"sleep 27.3 & sleep 27.3; wait\\\"\"");
  EXPECT_EQ(run.status, 199) << run.out;
  EXPECT_THAT(run.out, HasSubstr("The time limit of 1 seconds ended the command and its processes."));
  // Polled, because a killed process can stay visible in /proc for a moment after the tool has
  // returned.
  EXPECT_TRUE(process_test::Eventually([] { return SleepsTagged("27.3") == 0; })) << "no sleep left behind";
}

TEST_F(RunHaltCommandTest, ListShowsTheProcessItself) {
  // The listing tool enters itself in the table, so the list has a row even with nothing else
  // running.
  const vmrutil_test::ToolRun run = RunTool(Env(), "halt list");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("slot  pid      program          pending  code  state"));
  EXPECT_THAT(run.out, HasSubstr("this process"));
  const vmrutil_test::ToolRun none = RunTool(Env(), "halt send no_such_tool_17");
  EXPECT_EQ(none.status, 1);
  EXPECT_THAT(none.out, HasSubstr("No other process of the suite is named no_such_tool_17."));
}

TEST_F(RunHaltCommandTest, HaltSendStopsABackgroundRun) {
  // The background run is started directly and not through RunTool, so it takes the installation
  // and the table from this process's environment. The table must be the one Env() names, or halt
  // send would not find the run.
  process_test::ScopedEnv root("VEXMAR", DemoRoot());
  process_test::ScopedEnv table("VMR_HALT_TABLE", table_);
  // Three arguments and the closing null, which the count passed to Run leaves out.
  const char* argv[] = {PORT_VMRUTIL, "run", "sleep 26.9", nullptr};
  auto record = std::make_shared<process_test::Record>();
  Port::Process background(20000);
  ASSERT_EQ(background.Run(3, argv, process_test::CollectInto(record), 5, false, true, false), Port::Process::Running);
  const std::string pid = std::to_string(background.GetChildPID());
  // Waits until the command really runs; a request sent earlier would not test the ending of a
  // running child.
  ASSERT_TRUE(process_test::Eventually([&] { return SleepsTagged("26.9") == 1; }));
  // The run must have entered itself in the table before a request can be addressed to its process
  // number.
  ASSERT_THAT(RunTool(Env(), "halt list").out, HasSubstr(pid));

  const vmrutil_test::ToolRun send = RunTool(Env(), "halt send " + pid);
  EXPECT_EQ(send.status, 0) << send.out;
  EXPECT_THAT(send.out, HasSubstr("Process " + pid + " (vmrutil) took the halt request."));
  // The return code is read after the run has ended, so this wait has to come first.
  ASSERT_TRUE(process_test::Eventually([&] { return background.ChildProcStatus() != Port::Process::Running; }));
  // The same status as for a time limit; the message in the output tells the two apart.
  EXPECT_EQ(background.GetChildRetcode(), 199);
  EXPECT_THAT(record->snapshot(), HasSubstr("A halt request ended the command and its processes."));
  EXPECT_TRUE(process_test::Eventually([] { return SleepsTagged("26.9") == 0; }));
}

}  // namespace
