// The command line through the real message dispatcher component: errors and
// the usage line are translated and written by the default manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdOpcodes.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace {

// Matches a vector with a word too many and ends the process with 3 when the
// line was found invalid.
void matchTooManyWords() {
  UT_CMDOPCODES ops("tool <a>");
  const char* words[] = {"x", "y"};
  UT_CMDARGS args(2, words, &ops);
  std::fflush(nullptr);
  std::exit(args.iserror() ? 3 : 0);
}

TEST(CmdLineEndToEndDeathTest, ErrorsAndFormatFailuresReachTheConsole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(Port_MsgDispatcherIsAlive());
  Port_MsgDispatcher::setMaxLineWidth(1000);
  EXPECT_EXIT(matchTooManyWords(), ::testing::ExitedWithCode(3), "Command line error: Unexpected argument\\[2\\] \"y\" found\\.");
  EXPECT_EXIT(UT_CMDOPCODES("tool <n:5,5>"), ::testing::ExitedWithCode(19),
              "The min range must be less than the max range\\.  Error at fmtstr\\[10\\]=\"5\"\\.  "
              "fmtstr = \"tool <n:5,5>\"");
}

TEST(CmdLineEndToEnd, HelpPrintsTheUsageLineOnStandardOutput) {
  ASSERT_TRUE(Port_MsgDispatcherIsAlive());
  UT_CMDOPCODES ops("tool [-o <out[.res]>] <in[.dsn]>");
  const char* words[] = {"-help"};
  ::testing::internal::CaptureStdout();
  UT_CMDARGS args(1, words, &ops);
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(args.gaveusage());
  EXPECT_FALSE(args.iserror());
  EXPECT_NE(out.find("Usage: tool [-o <out[.res]>] <in[.dsn]>"), std::string::npos) << out;
}

}  // namespace
