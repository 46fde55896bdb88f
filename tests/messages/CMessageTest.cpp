/*
 * Drives the C entry points of the message API through the c_issue functions and checks what
 * arrives at the connected component. The fixture connects a RecordingDispatcher that writes its
 * calls as text into a shared CallLog, so a test issues a message and compares the entries. The
 * fatal kinds end the process and therefore run in death tests, which compare exit status and
 * error output. Two more tests run under NoDispatcher, where no component is there to receive a
 * message.
 */
#include "vexmar/messages/CMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"

extern "C" {
// The definitions are compiled as C, so these declarations need C linkage or the link fails. C
// names carry no signature, so a changed parameter list has to be changed by hand in both places.
void c_issue_status(void);
void c_issue_info(void);
void c_issue_warning(void);
void c_issue_error(void);
void c_issue_internal(void);
void c_issue_debug(void);
void c_issue_fatal(int code);
void c_issue_user_fatal(int code);
void c_issue_debug_stub(void);
void c_issue_without_record(void);
}

using testing_msg::Banner;
using testing_msg::CallLog;
using testing_msg::RecordingDispatcher;
using testing_msg::ScopedConnection;

namespace {

class CMessageTest : public ::testing::Test {
 protected:
  CMessageTest() : dispatcher_(log_), connection_(&dispatcher_) {}
  // Declaration order matters: the dispatcher takes the log and the connection takes the
  // dispatcher's address, so the connection is also the first to be destroyed.
  CallLog log_;
  RecordingDispatcher dispatcher_;
  ScopedConnection connection_;
};

TEST_F(CMessageTest, EachKindReachesItsDispatcherOperation) {
  const std::string r = "$Revision: 1.2 $";
  const std::vector<std::pair<void (*)(), std::string>> rows = {
      {&c_issue_status, "issueStatusMsg(CTool,tool.c,10," + r + ",status 1)"},
      {&c_issue_info, "issueInfoMsg(CTool,tool.c,11," + r + ",info i)"},
      {&c_issue_warning, "issueWarningMsg(CTool,tool.c,12," + r + ",warning)"},
      {&c_issue_error, "issueErrorMsg(CTool,tool.c,13," + r + ",error e)"},
      {&c_issue_internal, "issueInternalMsg(CTool,tool.c,14," + r + ",internal)"},
      {&c_issue_debug, "issueDebugMsg(CTool,tool.c,15," + r + ",debug 9%)"},
      {&c_issue_without_record, "issueErrorMsg((null),(null),0,(null),no place)"},
  };
  for (const auto& [issue, expected] : rows) {
    log_.clear();
    issue();
    EXPECT_EQ(log_.entries(), std::vector<std::string>{expected}) << expected;
  }
  log_.clear();
  c_issue_debug_stub();
  EXPECT_TRUE(log_.entries().empty());
}

TEST_F(CMessageTest, ExceptionsStopAtTheCBoundary) {
  dispatcher_.setThrowing(true);
  EXPECT_NO_THROW(c_issue_error());
  EXPECT_NO_THROW(c_issue_status());
  // Two entries prove that both calls reached the throwing dispatcher, so the exceptions were
  // stopped on the way back to C.
  EXPECT_EQ(log_.entries().size(), 2u);
}

TEST_F(CMessageTest, FatalKindsEndTheProcessWithTheirCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string r = "$Revision: 1.2 $";
  EXPECT_EXIT(c_issue_fatal(69), ::testing::ExitedWithCode(69),
              ::testing::Eq("issueFatalMsg(CTool,tool.c,16," + r + ",69,fatal 69)\n"
                            "setExitVal(69)\nabort\n"));
  // The user-fatal message is shown as an error.
  EXPECT_EXIT(c_issue_user_fatal(3), ::testing::ExitedWithCode(3),
              ::testing::Eq("issueErrorMsg(CTool,tool.c,17," + r + ",user 3)\n"
                            "setExitVal(3)\nabort\n"));
}

TEST(CMessageAbsent, RecordsFreedWithoutComponent) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  c_issue_status();
  c_issue_info();
  c_issue_warning();
  c_issue_error();
  c_issue_internal();
  c_issue_debug();
  c_issue_debug_stub();
  SUCCEED();  // the leak check of the address sanitizer watches the records
}

TEST(CMessageAbsentDeathTest, StubIsSilentAndFatalEndsWithMinusOne) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT({ c_issue_debug_stub(); std::exit(0); }, ::testing::ExitedWithCode(0),
              ::testing::Eq(""));
  // The code 3 is not used without a component: the status is -1, of which POSIX keeps the low
  // eight bits, 255.
  EXPECT_EXIT(c_issue_user_fatal(3), ::testing::ExitedWithCode(255), ::testing::Eq(Banner()));
}

}  // namespace
