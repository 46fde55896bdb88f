/*
 * Checks how a message record hands its text to the outside: to the connected dispatcher, to a
 * manager passed by pointer, or to nothing at all. Each table row builds a fresh record, issues it
 * once and compares the shared log with the one line that call should leave. The fixture connects
 * a recording dispatcher, while the tests for an absent component run without the fixture and keep
 * a guard alive instead. Fatal operations end the process, so they run as death tests and are
 * judged by exit code and standard error.
 */
#include "vexmar/messages/MsgManData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"

using testing_msg::Banner;
using testing_msg::CallLog;
using testing_msg::RecordingDispatcher;
using testing_msg::RecordingManager;
using testing_msg::ScopedConnection;
using M = Port_MsgMan;

namespace {

// A record with a place whose texts are freed as soon as the record is made,
// so a record that kept the caller's pointers instead of copies shows.
Port_MsgManData& record() {
  std::string module = "Portability";
  std::string file = "Port_Test";
  std::string revision = "$Revision: 1.51 $";
  // The caller gets a reference it must use for exactly one issuing or printing call, because that
  // call also frees the record. Calling record() without issuing would leak, and keeping the
  // reference for a second call would use freed memory.
  return Port_MsgManData::createObject(module.c_str(), file.c_str(), 77, revision.c_str());
}

// Spells out the four values given to createObject in record(), joined by commas the way the
// recording doubles log a place. Change both together, or nearly every expected line stops
// matching.
constexpr const char* kPlace = "Portability,Port_Test,77,$Revision: 1.51 $";

struct Row {
  const char* name;
  // Takes the manager even though the dispatcher rows ignore it, so that one table can drive both
  // ways out of a record. The record is made inside the callable, so it comes into being when the
  // row runs and not when the table is built.
  std::function<void(RecordingManager*)> issue;
  std::string log;  // empty: nothing reaches the dispatcher or manager
};

// Member order matters here. The log is built first because both doubles write to it, and the
// connection comes last so that it is undone before the dispatcher it points to is destroyed.
class MsgManDataTest : public ::testing::Test {
 protected:
  MsgManDataTest() : dispatcher_(log_), manager_(log_), connection_(&dispatcher_) {}
  CallLog log_;
  RecordingDispatcher dispatcher_;
  RecordingManager manager_;
  ScopedConnection connection_;
};

// Covers the operations that return to the caller; those that end the process are tested further
// down, in FatalPathsStoreTheCodeThenAbort.
TEST_F(MsgManDataTest, EachOperationForwardsOnceAndConsumesItsRecord) {
  const std::string p = kPlace;
  // The Errwarn rows show the choice by type: error, warning, info and status are forwarded, other
  // types leave no log line but still consume the record. The number after the type in
  // issueErrwarn is a switch, so 1 and 2 forward and 0 drops the message. In issueErrwarnByNum
  // that place holds the message number instead, so (MsgError, 7, 70) logs "7,arg=70". Rows with a
  // null manager expect silence, not a detour to the dispatcher.
  const std::vector<Row> rows = {
      {"issueStatus", [](auto*) { record().issueStatus("s %d", 1); }, "issueStatusMsg(" + p + ",s 1)"},
      {"issueError", [](auto*) { record().issueError("e %s", "x"); }, "issueErrorMsg(" + p + ",e x)"},
      {"issueInfo", [](auto*) { record().issueInfo("i"); }, "issueInfoMsg(" + p + ",i)"},
      {"issueWarning", [](auto*) { record().issueWarning("w%c", 'c'); }, "issueWarningMsg(" + p + ",wc)"},
      {"issueInternal", [](auto*) { record().issueInternal("n"); }, "issueInternalMsg(" + p + ",n)"},
      {"issueDebug", [](auto*) { record().issueDebug("d%%"); }, "issueDebugMsg(" + p + ",d%)"},
      {"issueStatusByNum", [](auto*) { record().issueStatusByNum(1, 10); },
       "issueStatusMsgByNum(" + p + ",1,arg=10)"},
      {"issueErrorByNum", [](auto*) { record().issueErrorByNum(2, 20); },
       "issueErrorMsgByNum(" + p + ",2,arg=20)"},
      {"issueInfoByNum", [](auto*) { record().issueInfoByNum(3, 30); },
       "issueInfoMsgByNum(" + p + ",3,arg=30)"},
      {"issueWarningByNum", [](auto*) { record().issueWarningByNum(4, 40); },
       "issueWarningMsgByNum(" + p + ",4,arg=40)"},
      {"issueInternalByNum", [](auto*) { record().issueInternalByNum(5, 50); },
       "issueInternalMsgByNum(" + p + ",5,arg=50)"},
      {"issueDebugByNum", [](auto*) { record().issueDebugByNum(6, 60); },
       "issueDebugMsgByNum(" + p + ",6,arg=60)"},
      {"issueErrwarn error", [](auto*) { record().issueErrwarn(M::MsgError, 1, "a%d", 1); },
       "issueErrorMsg(" + p + ",a1)"},
      {"issueErrwarn warning", [](auto*) { record().issueErrwarn(M::MsgWarning, 2, "b"); },
       "issueWarningMsg(" + p + ",b)"},
      {"issueErrwarn info", [](auto*) { record().issueErrwarn(M::MsgInfo, 1, "c"); },
       "issueInfoMsg(" + p + ",c)"},
      {"issueErrwarn status", [](auto*) { record().issueErrwarn(M::MsgStatus, 1, "d"); },
       "issueStatusMsg(" + p + ",d)"},
      {"issueErrwarn off", [](auto*) { record().issueErrwarn(M::MsgError, 0, "e"); }, ""},
      {"issueErrwarn internal", [](auto*) { record().issueErrwarn(M::MsgInternal, 1, "f"); }, ""},
      {"issueErrwarn fatal", [](auto*) { record().issueErrwarn(M::MsgFatal, 1, "f"); }, ""},
      {"issueErrwarn bad type",
       [](auto*) { record().issueErrwarn(static_cast<M::MsgType>(42), 1, "f"); }, ""},
      {"issueErrwarnByNum error", [](auto*) { record().issueErrwarnByNum(M::MsgError, 7, 70); },
       "issueErrorMsgByNum(" + p + ",7,arg=70)"},
      {"issueErrwarnByNum warning", [](auto*) { record().issueErrwarnByNum(M::MsgWarning, 7, 71); },
       "issueWarningMsgByNum(" + p + ",7,arg=71)"},
      {"issueErrwarnByNum info", [](auto*) { record().issueErrwarnByNum(M::MsgInfo, 7, 72); },
       "issueInfoMsgByNum(" + p + ",7,arg=72)"},
      {"issueErrwarnByNum status", [](auto*) { record().issueErrwarnByNum(M::MsgStatus, 7, 73); },
       "issueStatusMsgByNum(" + p + ",7,arg=73)"},
      {"issueErrwarnByNum debug", [](auto*) { record().issueErrwarnByNum(M::MsgDebug, 7, 74); }, ""},
      {"print", [](auto*) { record().print(M::MsgException, L"text"); },
       "printMsg6(8,text," + p + ")"},
      {"issueMsgManStatus", [](auto* m) { record().issueMsgManStatus(m, "s%d", 1); },
       "mgr.msgStatus(" + p + ",s1)"},
      {"issueMsgManError", [](auto* m) { record().issueMsgManError(m, "e"); }, "mgr.msgError(" + p + ",e)"},
      {"issueMsgManInfo", [](auto* m) { record().issueMsgManInfo(m, "i"); }, "mgr.msgInfo(" + p + ",i)"},
      {"issueMsgManWarning", [](auto* m) { record().issueMsgManWarning(m, "w"); },
       "mgr.msgWarning(" + p + ",w)"},
      {"issueMsgManInternal", [](auto* m) { record().issueMsgManInternal(m, "n"); },
       "mgr.msgInternal(" + p + ",n)"},
      {"issueMsgManDebug", [](auto* m) { record().issueMsgManDebug(m, "d"); },
       "mgr.msgDebug(" + p + ",d)"},
      {"issueMsgManStatusByNum", [](auto* m) { record().issueMsgManStatusByNum(m, 1, 11); },
       "mgr.msgStatusByNum(" + p + ",1,arg=11)"},
      {"issueMsgManErrorByNum", [](auto* m) { record().issueMsgManErrorByNum(m, 2, 12); },
       "mgr.msgErrorByNum(" + p + ",2,arg=12)"},
      {"issueMsgManInfoByNum", [](auto* m) { record().issueMsgManInfoByNum(m, 3, 13); },
       "mgr.msgInfoByNum(" + p + ",3,arg=13)"},
      {"issueMsgManWarningByNum", [](auto* m) { record().issueMsgManWarningByNum(m, 4, 14); },
       "mgr.msgWarningByNum(" + p + ",4,arg=14)"},
      {"issueMsgManInternalByNum", [](auto* m) { record().issueMsgManInternalByNum(m, 5, 15); },
       "mgr.msgInternalByNum(" + p + ",5,arg=15)"},
      {"issueMsgManDebugByNum", [](auto* m) { record().issueMsgManDebugByNum(m, 6, 16); },
       "mgr.msgDebugByNum(" + p + ",6,arg=16)"},
      {"issueMsgManErrwarn error", [](auto* m) { record().issueMsgManErrwarn(m, M::MsgError, 1, "x"); },
       "mgr.msgError(" + p + ",x)"},
      {"issueMsgManErrwarn warning",
       [](auto* m) { record().issueMsgManErrwarn(m, M::MsgWarning, 1, "x"); },
       "mgr.msgWarning(" + p + ",x)"},
      {"issueMsgManErrwarn info", [](auto* m) { record().issueMsgManErrwarn(m, M::MsgInfo, 1, "x"); },
       "mgr.msgInfo(" + p + ",x)"},
      {"issueMsgManErrwarn status",
       [](auto* m) { record().issueMsgManErrwarn(m, M::MsgStatus, 1, "x"); },
       "mgr.msgStatus(" + p + ",x)"},
      {"issueMsgManErrwarn off", [](auto* m) { record().issueMsgManErrwarn(m, M::MsgError, 0, "x"); }, ""},
      {"issueMsgManErrwarn debug", [](auto* m) { record().issueMsgManErrwarn(m, M::MsgDebug, 1, "x"); },
       ""},
      {"issueMsgManErrwarnByNum error",
       [](auto* m) { record().issueMsgManErrwarnByNum(m, M::MsgError, 8, 80); },
       "mgr.msgErrorByNum(" + p + ",8,arg=80)"},
      {"issueMsgManErrwarnByNum warning",
       [](auto* m) { record().issueMsgManErrwarnByNum(m, M::MsgWarning, 8, 81); },
       "mgr.msgWarningByNum(" + p + ",8,arg=81)"},
      {"issueMsgManErrwarnByNum info",
       [](auto* m) { record().issueMsgManErrwarnByNum(m, M::MsgInfo, 8, 82); },
       "mgr.msgInfoByNum(" + p + ",8,arg=82)"},
      {"issueMsgManErrwarnByNum status",
       [](auto* m) { record().issueMsgManErrwarnByNum(m, M::MsgStatus, 8, 83); },
       "mgr.msgStatusByNum(" + p + ",8,arg=83)"},
      {"issueMsgManErrwarnByNum exception",
       [](auto* m) { record().issueMsgManErrwarnByNum(m, M::MsgException, 8, 84); }, ""},
      {"printMsgMan with number", [](auto* m) { record().printMsgMan(m, M::MsgInfo, L"t", 9); },
       "mgr.printMsg7(7,t,9," + p + ")"},
      {"printMsgMan", [](auto* m) { record().printMsgMan(m, M::MsgWarning, L"t"); },
       "mgr.printMsg6(1,t," + p + ")"},
      {"null manager", [](auto*) { record().issueMsgManError(nullptr, "x"); }, ""},
      {"null manager by number", [](auto*) { record().issueMsgManErrorByNum(nullptr, 1, 2); }, ""},
      {"null manager print", [](auto*) { record().printMsgMan(nullptr, M::MsgInfo, L"t"); }, ""},
  };
  for (const Row& row : rows) {
    // The log is shared by all rows, and the comparison below takes its whole content, so entries
    // of the row before must go first.
    log_.clear();
    row.issue(&manager_);
    const std::vector<std::string> entries = log_.entries();
    if (row.log.empty()) {
      EXPECT_TRUE(entries.empty()) << row.name << ": " << (entries.empty() ? "" : entries[0]);
    } else {
      // Comparing the full list and not just the last entry makes a message that was forwarded
      // twice fail as well.
      EXPECT_EQ(entries, std::vector<std::string>{row.log}) << row.name;
    }
  }
  // Records of every row are gone: the address sanitizer's leak check and
  // double-free detection watch each one.
}

// Null texts and a negative line number must not stop a message: it is still forwarded, and the
// log shows (null) for each missing field and the -1 as given.
TEST_F(MsgManDataTest, NullPlaceAndDebugStub) {
  Port_MsgManData::createObject(nullptr, nullptr, -1, nullptr).issueError("e");
  EXPECT_EQ(log_.last(), "issueErrorMsg((null),(null),-1,(null),e)");
  log_.clear();
  // The stub takes arguments of mixed types, or none, and must leave no trace in the log. It is
  // called on the class, so there is no record to consume.
  Port_MsgManData::debugStub("anything %s", 1, 2.5, "text");
  Port_MsgManData::debugStub();
  EXPECT_TRUE(log_.entries().empty());
}

// Sends awkward texts through a record twice, first as the format itself and then as an argument
// to "%s". Neither way may change, cut or reinterpret them.
TEST_F(MsgManDataTest, OutsideTextReachesTheDispatcherUnchanged) {
  dispatcher_.setFormatting(false);  // the double keeps the format as it came
  const std::string longText(100000, 'x');
  // The first text asks for arguments that are never passed, the second is not valid UTF-8, and
  // the third is long enough to overrun a modest fixed buffer.
  const std::vector<std::string> formats = {"%s%n%d%%%", "\xff\xfe\xc3(invalid", longText};
  for (const std::string& fmt : formats) {
    log_.clear();
    // No arguments go with the format, so expanding "%s%n%d" here would be undefined behaviour.
    // That is why the double must have its formatting switched off before this loop.
    record().issueError(fmt.c_str());
    EXPECT_EQ(log_.last(), "issueErrorMsg(" + std::string(kPlace) + ",fmt=" + fmt + ")")
        << fmt.substr(0, 20);
  }
  dispatcher_.setFormatting(true);
  // Now the same texts are data, so their percent signs must come out literally, and formatting
  // can be on.
  for (const std::string& text : formats) {
    log_.clear();
    record().issueWarning("%s", text.c_str());
    EXPECT_EQ(log_.last(), "issueWarningMsg(" + std::string(kPlace) + "," + text + ")")
        << text.substr(0, 20);
  }
}

// A throwing dispatcher must not keep the record alive: the exception passes through the issuing
// call to the test, and the record has to be freed on the way.
TEST_F(MsgManDataTest, RecordFreedWhenTheDispatcherThrows) {
  dispatcher_.setThrowing(true);
  EXPECT_THROW(record().issueError("e %d", 1), std::runtime_error);
  EXPECT_THROW(record().issueErrwarn(M::MsgWarning, 1, "w"), std::runtime_error);
  EXPECT_THROW(record().issueFatal(5, "f"), std::runtime_error);  // no exit: the throw wins
  // The double logs its call before it throws. That this is still the last entry shows that no
  // exit value was set and no abort was logged after the throw.
  EXPECT_EQ(log_.last(), "issueFatalMsg(" + std::string(kPlace) + ",5,f)");
}

// Uses plain TEST because the fixture would connect a dispatcher. The guard has to live until the
// last call of the test.
TEST(MsgManDataAbsent, RecordsFreedWithoutComponent) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  // With nothing connected the records still go (the leak check sees them).
  const std::string longText(100000, '%');
  record().issueError(longText.c_str());
  record().issueErrwarn(M::MsgInternal, 1, "x");
  record().issueWarningByNum(3, 1);
  record().print(M::MsgError, L"t");
  // The format wants three strings and none are passed, so this works only if a null manager drops
  // the message before the format is expanded.
  record().issueMsgManError(nullptr, "%s%s%s");
  SUCCEED();
}

// Two messages are issued with nothing connected, yet standard error must hold the banner a single
// time and neither message text.
TEST(MsgManDataAbsentDeathTest, ErrorPrintsTheBannerOnce) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  // In this style the child process runs the test binary afresh, so a banner printed by an earlier
  // test cannot count as the one printed here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        record().issueError("e %s", "x");
        record().issueInfo("i");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq(Banner()));
}

// Without a component the code 69 is not used. The process ends with -1, which the parent sees as
// 255 because only the low eight bits of an exit status survive.
TEST(MsgManDataAbsentDeathTest, FatalWithoutComponentEndsWithMinusOne) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(record().issueFatal(69, "f"), ::testing::ExitedWithCode(255),
              ::testing::Eq(Banner()));
}

// One operation that ends the process, with the exit code it must leave and the line it must log
// first. An empty log means that no message was forwarded.
struct FatalRow {
  const char* name;
  std::function<void(RecordingManager*)> issue;
  int code;
  std::string log;
};

// A fatal record forwards its message, stores the exit code and then asks for the abort, in that
// order. The manager calls log no code, so there the code shows only in setExitVal and in the exit
// status. With a null manager the message is lost, but the process still ends with the given code.
TEST_F(MsgManDataTest, FatalPathsStoreTheCodeThenAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string p = kPlace;
  const std::vector<FatalRow> rows = {
      {"issueFatal", [](auto*) { record().issueFatal(69, "f %d", 1); }, 69,
       "issueFatalMsg(" + p + ",69,f 1)"},
      {"issueUserFatal", [](auto*) { record().issueUserFatal(3, "u"); }, 3,
       "issueUserFatalMsg(" + p + ",3,u)"},
      {"issueFatalByNum", [](auto*) { record().issueFatalByNum(19, 5, 55); }, 19,
       "issueFatalMsgByNum(" + p + ",19,5,arg=55)"},
      {"issueUserFatalByNum", [](auto*) { record().issueUserFatalByNum(4, 6, 66); }, 4,
       "issueUserFatalMsgByNum(" + p + ",4,6,arg=66)"},
      {"issueMsgManFatal", [](auto* m) { record().issueMsgManFatal(m, 21, "f"); }, 21,
       "mgr.msgFatal(" + p + ",f)"},
      {"issueMsgManUserFatal", [](auto* m) { record().issueMsgManUserFatal(m, 22, "u"); }, 22,
       "mgr.msgUserFatal(" + p + ",u)"},
      {"issueMsgManFatalByNum", [](auto* m) { record().issueMsgManFatalByNum(m, 23, 1, 7); }, 23,
       "mgr.msgFatalByNum(" + p + ",1,arg=7)"},
      {"issueMsgManUserFatalByNum", [](auto* m) { record().issueMsgManUserFatalByNum(m, 24, 2, 8); },
       24, "mgr.msgUserFatalByNum(" + p + ",2,arg=8)"},
      {"issueMsgManFatal without manager", [](auto*) { record().issueMsgManFatal(nullptr, 25, "f"); },
       25, ""},
  };
  for (const FatalRow& row : rows) {
    // For the first row this gives the issueFatalMsg line, then "setExitVal(69)", then "abort",
    // each on its own line. The order is part of the check because the whole output is compared.
    const std::string expected =
        (row.log.empty() ? "" : row.log + "\n") + "setExitVal(" + std::to_string(row.code) + ")\nabort\n";
    // The call runs in a child process, so the log_ of the parent never sees it and the text is
    // read from standard error. An exit code is expected and not a signal, since the double ends
    // the process with the stored code in place of a real abort.
    EXPECT_EXIT(row.issue(&manager_), ::testing::ExitedWithCode(row.code), ::testing::Eq(expected))
        << row.name;
  }
}

}  // namespace
