// The exit path: the exit value (19 until set), abort running the abort
// function and ending with the exit value, exit with a code, VMR_DROPCORE,
// and the fatal issuing records that end the process through the component.
#include <gmock/gmock.h>

#include <cstdlib>

#include "DispatcherTestSupport.h"
#include "vexmar/messages/MsgManData.h"

namespace dispatcher_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs each ending of the process as a death test: the statement runs in a child process, and the
// parent checks the exit code and what the child wrote to stderr. The small hooks below write a
// line each, so the output shows which steps ran. The exit value and the abort function are state
// of the whole process, so a test that changes them outside a death test puts them back.
constexpr const char* kModule = "Portability";

class ExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In this style the child starts the test program anew and runs the fixture's SetUp again
    // before it reaches the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EnsureConnected();
  }
  ScopedEnv vexmar_{"VEXMAR", nullptr};
  ScopedEnv dropCore_{"VMR_DROPCORE", nullptr};
};

void hook() {
  std::fputs("abort function ran\n", stderr);
  std::fflush(stderr);
}

void abortingHook() {
  std::fputs("hook aborts again\n", stderr);
  Port_MsgDispatcher::abort();
}

void atExitNote() { std::fputs("exit handlers ran\n", stderr); }

TEST_F(ExitTest, ExitValueIsNineteenUntilSet) {
  EXPECT_EQ(Port_MsgDispatcher::getExitVal(), 19);
  Port_MsgDispatcher::setExitVal(3);
  EXPECT_EQ(Port_MsgDispatcher::getExitVal(), 3);
  // Later tests in the same process expect 19 again.
  Port_MsgDispatcher::setExitVal(19);
}

TEST_F(ExitTest, AbortFunctionsComeAndGo) {
  const Port_MsgDispatcher::AbortFn original = Port_MsgDispatcher::getDefaultAbortFn();
  ASSERT_NE(original, nullptr);
  Port_MsgDispatcher::setAbort(&hook);
  Port_MsgDispatcher::unsetAbort(&atExitNote);  // not the current one: nothing changes
  EXPECT_EXIT(Port_MsgDispatcher::abort(), ::testing::ExitedWithCode(19), HasSubstr("abort function ran"));
  Port_MsgDispatcher::unsetAbort(&hook);
  EXPECT_EXIT(Port_MsgDispatcher::abort(), ::testing::ExitedWithCode(19), Not(HasSubstr("abort function ran")));
  EXPECT_EQ(Port_MsgDispatcher::getDefaultAbortFn(), original);
}

TEST_F(ExitTest, AbortEndsWithTheExitValueAfterExitHandlers) {
  EXPECT_EXIT(
      {
        std::atexit(&atExitNote);
        Port_MsgDispatcher::setExitVal(42);
        Port_MsgDispatcher::abort();
      },
      ::testing::ExitedWithCode(42), HasSubstr("exit handlers ran"));
}

// Here the exit value still becomes the exit code, but the handler registered with atexit must not
// run.
TEST_F(ExitTest, DropCoreEndsAtOnceWithoutExitHandlers) {
  EXPECT_EXIT(
      {
        std::atexit(&atExitNote);
        Port::platform::setEnvironmentVariable("VMR_DROPCORE", "1");
        Port_MsgDispatcher::setExitVal(43);
        Port_MsgDispatcher::abort();
      },
      ::testing::ExitedWithCode(43), Not(HasSubstr("exit handlers ran")));
}

// The hook calls abort() from within abort(). The nested call has to end the process with 44
// instead of running the hook again, which would recurse without end.
TEST_F(ExitTest, AnAbortFunctionThatAbortsEndsTheProcess) {
  EXPECT_EXIT(
      {
        Port_MsgDispatcher::setAbort(&abortingHook);
        Port_MsgDispatcher::setExitVal(44);
        Port_MsgDispatcher::abort();
      },
      ::testing::ExitedWithCode(44), HasSubstr("hook aborts again"));
}

TEST_F(ExitTest, ExitEndsWithTheGivenCode) {
  EXPECT_EXIT(Port_MsgDispatcher::exit(5), ::testing::ExitedWithCode(5), "");
}

TEST_F(ExitTest, FatalRecordsEndWithTheirCodeAfterTheMessage) {
  // The code passed to the call, 69, is the exit code here, not the exit value of 19. In the
  // heading, "$Revision: 1.2 $" is cut down to 1.2, and 20 is the number found for the text.
  EXPECT_EXIT(Port_MsgManData::createObject(kModule, "Place.cpp", 9, "$Revision: 1.2 $").issueFatal(69, "Bad index.\n"),
              ::testing::ExitedWithCode(69),  // the text folded into one paragraph, with the trailer
              HasSubstr("FATAL_ERROR:Portability:Place.cpp:9:1.2:20 - Bad index. This process will now"));
  // The first argument is the exit code, 7, and the second the message number, 10. The heading of
  // a user error has no file, line or version.
  EXPECT_EXIT(Port_MsgManData::createObject(kModule, "Place.cpp", 10, "1.2").issueUserFatalByNum(7, 10),
              ::testing::ExitedWithCode(7), HasSubstr("USER_ERROR:Portability:10 - Stack corrupted."));
}

}  // namespace
}  // namespace dispatcher_test
