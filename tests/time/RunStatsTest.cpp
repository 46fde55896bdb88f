// Port::RunStats: reports reach a stand-in component with the program name;
// they are off with "VEXMAR_RUNSTATS_OFF" (nothing loaded) and off without
// the component. The decision is made once per process, so each case runs
// in a child process of its own.
#include "vexmar/time/RunStats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Environment.h"

namespace {

const std::string kWithComponent = PORT_RUNSTATS_FIXTURE_DIR;
const std::string kWithoutComponent = PORT_FIXTURES_DIR "/roots/a";

std::string LogPath(const char* name) { return testing::TempDir() + "runstats_" + name + ".log"; }

// Read back what the component logged; "(none)" when it never wrote.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "(none)";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child's environment: the installation root, the log, and the switch.
void Prepare(const std::string& root, const std::string& log, bool off) {
  Port::platform::unsetEnvironmentVariable("MYVEXMAR");
  Port::platform::setEnvironmentVariable("VEXMAR", root.c_str());
  Port::platform::setEnvironmentVariable("VMR_TEST_RUNSTATS_LOG", log.c_str());
  if (off)
    Port::platform::setEnvironmentVariable("VEXMAR_RUNSTATS_OFF", "");  // set, even to nothing
  else
    Port::platform::unsetEnvironmentVariable("VEXMAR_RUNSTATS_OFF");
}

// Runs the three reports; the exit code tells whether reports were on.
[[noreturn]] void ReportAndExit() {
  Port::RunStats::Start();
  Port::RunStats::Record();
  Port::RunStats::RecordWithError(SvcI::RunStatsUsageError);
  std::exit(Port::RunStats::IsReporting() ? 3 : 4);
}

TEST(RunStatsDeathTest, ReportsReachTheComponentWithTheProgramName) {
  const std::string log = LogPath("on");
  std::remove(log.c_str());
  EXPECT_EXIT(
      {
        Prepare(kWithComponent, log, false);
        ReportAndExit();
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadLog(log), "load\nstart test_time\nrecord test_time\nerror 2 test_time\n");
  std::remove(log.c_str());
}

TEST(RunStatsDeathTest, TheVariableSwitchesReportsOffWithoutLoading) {
  const std::string log = LogPath("off");
  std::remove(log.c_str());
  EXPECT_EXIT(
      {
        Prepare(kWithComponent, log, true);
        ReportAndExit();
      },
      testing::ExitedWithCode(4), "");
  EXPECT_EQ(ReadLog(log), "(none)");
}

TEST(RunStatsDeathTest, WithoutTheComponentReportsAreOff) {
  EXPECT_EXIT(
      {
        Prepare(kWithoutComponent, LogPath("missing"), false);
        ReportAndExit();
      },
      testing::ExitedWithCode(4), "");
}

// Threads that report at once agree on one decision and every report
// arrives, the component loaded once.
TEST(RunStatsDeathTest, ThreadsReportTogether) {
  const std::string log = LogPath("threads");
  std::remove(log.c_str());
  EXPECT_EXIT(
      {
        Prepare(kWithComponent, log, false);
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i) threads.emplace_back([] { Port::RunStats::Record(); });
        for (auto& t : threads) t.join();
        std::exit(Port::RunStats::IsReporting() ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadLog(log), "load\n" + [] {
    std::string lines;
    for (int i = 0; i < 6; ++i) lines += "record test_time\n";
    return lines;
  }());
  std::remove(log.c_str());
}

TEST(RunStats, NotReportingBeforeTheFirstReport) { EXPECT_FALSE(Port::RunStats::IsReporting()); }

}  // namespace
