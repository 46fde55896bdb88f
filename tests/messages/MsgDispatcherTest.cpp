/*
 * Checks the static message facade in its two states, with a component connected and without one.
 * With a RecordingDispatcher connected, a table of calls shows that operations arrive with their
 * arguments unchanged and that results come back. Without one, the same facade must give neutral
 * results and print one banner per process. Since abort and exit end the process and the banner
 * appears only once, those cases run in death tests. Further tests cover the manager list with its
 * iterators and the lock that guards messages.
 */
#include "vexmar/messages/MsgDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"

using testing_msg::Banner;
using testing_msg::CallLog;
using testing_msg::RecordingDispatcher;
using testing_msg::RecordingManager;
using testing_msg::ScopedConnection;
using testing_msg::str;
using D = Port_MsgDispatcher;
using M = Port_MsgMan;

namespace {

// Joins the entries with semicolons, so that one string in a table row can state several calls and
// their order. An empty log gives an empty string.
std::string join(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& e : entries) out += (out.empty() ? "" : ";") + e;
  return out;
}

// The text of a new wide result, which the caller frees.
std::string take(wchar_t* text) {
  // The array form frees with delete[]. The returned string is built before this owner is
  // destroyed, so the text is still valid while it is read.
  std::unique_ptr<wchar_t[]> owned(text);
  return str(text);
}

// The two overloads keep the facade's flag types apart: an unsigned char shows as a number such as
// "1", a bool as "true" or "false". The expected results in the table depend on this difference.
std::string yes(unsigned char v) { return std::to_string(static_cast<int>(v)); }
std::string yes(bool v) { return v ? "true" : "false"; }

// The va_list forms of the facade, called from a variadic wrapper.
void issueVa(void (*fn)(const char*, const char*, int, const char*, const char*, va_list),
             const char* fmt, ...) {
  // The facade takes a va_list, which only a variadic function can create, hence these wrappers.
  // The fixed place (Mod, a/b.cpp, 12, 1.5) turns up again in each expected log line of the issue
  // functions.
  va_list args;
  va_start(args, fmt);
  fn("Mod", "a/b.cpp", 12, "1.5", fmt, args);
  va_end(args);
}
void issueFatalVa(void (*fn)(const char*, const char*, int, const char*, int, const char*,
                             va_list),
                  const char* fmt, ...) {
  // Here the fatal forms get the exit code 19 ahead of the format, and the log must show it
  // between the revision and the text.
  va_list args;
  va_start(args, fmt);
  fn("Mod", "a/b.cpp", 12, "1.5", 19, fmt, args);
  va_end(args);
}
void issueByNumVa(void (*fn)(const char*, const char*, int, const char*, int, va_list), int num,
                  ...) {
  // A message number stands in place of the format. It is the last named parameter, so the list
  // starts with the argument after it: 100 and 1 are logged as "100,arg=1".
  va_list args;
  va_start(args, num);
  fn("Mod", "a/b.cpp", 12, "1.5", num, args);
  va_end(args);
}
void issueFatalByNumVa(void (*fn)(const char*, const char*, int, const char*, int, int, va_list),
                       int num, ...) {
  // The 3 and the message number are neighbouring ints, so the compiler would not notice a swap.
  // Their different values do: the log must read "3,106".
  va_list args;
  va_start(args, num);
  fn("Mod", "a/b.cpp", 12, "1.5", 3, num, args);
  va_end(args);
}
std::string translateVa(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // The result does not refer to the argument list, so the list can be ended before the text is
  // taken over and freed.
  wchar_t* text = D::translateMsgVa("Mod", fmt, args);
  va_end(args);
  return take(text);
}

// Serves as a function address that differs from the recorder's default abort function; it does
// nothing if called.
void voidAbort() {}

// One facade call with its expectations: call runs it and turns its result into text, log is the
// joined list of recorded calls, and result is that text. Operations that return nothing give an
// empty result.
struct Row {
  const char* name;
  std::function<std::string()> call;
  const char* log;
  const char* result;
};

class MsgDispatcherConnected : public ::testing::Test {
 protected:
  MsgDispatcherConnected() : dispatcher_(log_), connection_(&dispatcher_) {
    dispatcher_.addMessage("Mod", "known %d", 42, L"translated %d");
  }
  CallLog log_;
  RecordingDispatcher dispatcher_;
  ScopedConnection connection_;
};

// The rows run in order and lean on each other: the manager is added, found and removed again
// before getAllMsgMans expects 0 managers, and the exit value is set before it is read. Keep this
// order when adding rows.
TEST_F(MsgDispatcherConnected, ForwardsEveryOperationUnchanged) {
  RecordingManager manager(log_);
  Port_MsgManList none;
  // Filled by the lookupMsg row through a reference capture and read by the later rows that
  // compare it or pass it on for parsing. Those rows must stay behind it, or they would work with
  // a null message.
  const Port_Message* known = nullptr;
  const std::vector<Row> rows = {
      {"getMsgHeader", [] { return str(D::getMsgHeader(M::MsgFatal)); }, "getMsgHeader(5)", "HDR5"},
      {"addMsgMan", [&] { return yes(D::addMsgMan(&manager)); }, "addMsgMan", "1"},
      {"containsMsgMan", [&] { return yes(D::containsMsgMan(&manager)); }, "containsMsgMan", "1"},
      {"getDefaultMsgMan", [&] { return yes(D::getDefaultMsgMan() == &manager); },
       "getDefaultMsgMan", "true"},
      {"removeMsgMan", [&] { return yes(D::removeMsgMan(&manager)); }, "removeMsgMan", "1"},
      {"setExitVal", [] { D::setExitVal(33); return std::to_string(D::getExitVal()); },
       "setExitVal(33);getExitVal", "33"},
      {"getDefaultAbortFn",
       [] { return yes(D::getDefaultAbortFn() == &RecordingDispatcher::defaultAbort); },
       "getDefaultAbortFn", "true"},
      {"setAbort", [] { D::setAbort(&RecordingDispatcher::defaultAbort); return std::string(); },
       "setAbort(default)", ""},
      {"unsetAbort", [] { D::unsetAbort(&voidAbort); return std::string(); }, "unsetAbort", ""},
      {"setMaxLineWidth", [] { D::setMaxLineWidth(132); return std::string(); },
       "setMaxLineWidth(132)", ""},
      {"enable", [] { D::enable(); D::disable(); return yes(D::isEnabled()); },
       "enable;disable;isEnabled", "1"},
      {"translateMsg4",
       [] {
         // Both outputs start with values the call must replace: for the known message the number
         // becomes 42 and the flag true.
         int num = -1;
         bool flag = false;
         std::string text = take(D::translateMsg(&num, "Mod", M::MsgWarning, flag, "known %d", 5));
         return text + "/" + std::to_string(num) + "/" + yes(flag);
       },
       "translateMsg4(Mod,1,false)", "translated 5/42/true"},
      {"translateMsg2",
       [] {
         // An unknown message must set the number to 0 instead of leaving the -1 in place.
         int num = -1;
         std::string text = take(D::translateMsg(&num, "Mod", "plain %s", "x"));
         return text + "/" + std::to_string(num);
       },
       "translateMsg2(Mod)", "plain x/0"},
      {"translateMsg1", [] { return take(D::translateMsg("Mod", "known %d", 6)); },
       "translateMsg1(Mod)", "translated 6"},
      {"translateMsgVa", [] { return translateVa("%s-%d", "v", 8); }, "translateMsg1(Mod)", "v-8"},
      {"translateMsgSubClass",
       [] { return take(D::translateMsgSubClass("Mod", M::MsgInfo, "XML", "s%c", 'c')); },
       "translateMsgSubClass(Mod,7,XML)", "sc"},
      {"printMsg9",
       [] { D::printMsg(M::MsgInfo, L"t", 4, "Mod", "f.cpp", 9, "r", true, false); return std::string(); },
       "printMsg9(7,t,4,Mod,f.cpp,9,r,10)", ""},
      {"printMsg7", [] { D::printMsg(M::MsgError, L"t", 4, "Mod", "f.cpp", 9, "r"); return std::string(); },
       "printMsg7(0,t,4,Mod,f.cpp,9,r)", ""},
      {"printMsg6", [] { D::printMsg(M::MsgDebug, L"t", "Mod", nullptr, 9, nullptr); return std::string(); },
       "printMsg6(3,t,Mod,(null),9,(null))", ""},
      {"issueStatusMsg", [] { issueVa(&D::issueStatusMsg, "s %d", 1); return std::string(); },
       "issueStatusMsg(Mod,a/b.cpp,12,1.5,s 1)", ""},
      {"issueErrorMsg", [] { issueVa(&D::issueErrorMsg, "e %s", "x"); return std::string(); },
       "issueErrorMsg(Mod,a/b.cpp,12,1.5,e x)", ""},
      {"issueInfoMsg", [] { issueVa(&D::issueInfoMsg, "i"); return std::string(); },
       "issueInfoMsg(Mod,a/b.cpp,12,1.5,i)", ""},
      {"issueWarningMsg", [] { issueVa(&D::issueWarningMsg, "w%d%d", 1, 2); return std::string(); },
       "issueWarningMsg(Mod,a/b.cpp,12,1.5,w12)", ""},
      {"issueInternalMsg", [] { issueVa(&D::issueInternalMsg, "n"); return std::string(); },
       "issueInternalMsg(Mod,a/b.cpp,12,1.5,n)", ""},
      {"issueDebugMsg", [] { issueVa(&D::issueDebugMsg, "d"); return std::string(); },
       "issueDebugMsg(Mod,a/b.cpp,12,1.5,d)", ""},
      {"issueFatalMsg", [] { issueFatalVa(&D::issueFatalMsg, "f %d", 2); return std::string(); },
       "issueFatalMsg(Mod,a/b.cpp,12,1.5,19,f 2)", ""},
      {"issueUserFatalMsg", [] { issueFatalVa(&D::issueUserFatalMsg, "u"); return std::string(); },
       "issueUserFatalMsg(Mod,a/b.cpp,12,1.5,19,u)", ""},
      {"issueStatusMsgByNum", [] { issueByNumVa(&D::issueStatusMsgByNum, 100, 1); return std::string(); },
       "issueStatusMsgByNum(Mod,a/b.cpp,12,1.5,100,arg=1)", ""},
      {"issueErrorMsgByNum", [] { issueByNumVa(&D::issueErrorMsgByNum, 101, 2); return std::string(); },
       "issueErrorMsgByNum(Mod,a/b.cpp,12,1.5,101,arg=2)", ""},
      {"issueInfoMsgByNum", [] { issueByNumVa(&D::issueInfoMsgByNum, 102, 3); return std::string(); },
       "issueInfoMsgByNum(Mod,a/b.cpp,12,1.5,102,arg=3)", ""},
      {"issueWarningMsgByNum", [] { issueByNumVa(&D::issueWarningMsgByNum, 103, 4); return std::string(); },
       "issueWarningMsgByNum(Mod,a/b.cpp,12,1.5,103,arg=4)", ""},
      {"issueInternalMsgByNum", [] { issueByNumVa(&D::issueInternalMsgByNum, 104, 5); return std::string(); },
       "issueInternalMsgByNum(Mod,a/b.cpp,12,1.5,104,arg=5)", ""},
      {"issueDebugMsgByNum", [] { issueByNumVa(&D::issueDebugMsgByNum, 105, 6); return std::string(); },
       "issueDebugMsgByNum(Mod,a/b.cpp,12,1.5,105,arg=6)", ""},
      {"issueFatalMsgByNum", [] { issueFatalByNumVa(&D::issueFatalMsgByNum, 106, 7); return std::string(); },
       "issueFatalMsgByNum(Mod,a/b.cpp,12,1.5,3,106,arg=7)", ""},
      {"issueUserFatalMsgByNum",
       [] { issueFatalByNumVa(&D::issueUserFatalMsgByNum, 107, 8); return std::string(); },
       "issueUserFatalMsgByNum(Mod,a/b.cpp,12,1.5,3,107,arg=8)", ""},
      {"counts",
       [] {
         std::string out;
         // A braced list is evaluated from left to right, which fixes the order of the log
         // entries. The eight expected numbers all differ, so a facade function that is wired to
         // the wrong counter is noticed.
         for (int count : {D::getStatCount(), D::getErrCount(true), D::getWarnCount(false),
                           D::getInfoCount(true), D::getIntCount(), D::getFatalCount(),
                           D::getUserFatalCount(), D::getDbgCount()})
           out += (out.empty() ? "" : ",") + std::to_string(count);
         return out;
       },
       "getStatCount;getErrCount;getWarnCount;getInfoCount;getIntCount;getFatalCount;"
       "getUserFatalCount;getDbgCount",
       "11,112,13,114,15,16,17,18"},
      {"resets",
       [] {
         D::resetStatCount(); D::resetErrCount(); D::resetWarnCount(); D::resetInfoCount();
         D::resetIntCount(); D::resetFatalCount(); D::resetUserFatalCount(); D::resetDbgCount();
         return std::string();
       },
       "resetStatCount;resetErrCount;resetWarnCount;resetInfoCount;resetIntCount;resetFatalCount;"
       "resetUserFatalCount;resetDbgCount",
       ""},
      {"getCopyright", [] { return take(D::getCopyright()); }, "getCopyright", "(c) test"},
      {"loadMsgs",
       [] {
         // The first result is stored before the second call. In a single sum the compiler could
         // choose the order of the two calls, and the log could be reversed.
         const std::string good = yes(D::loadMsgs("good"));
         return good + yes(D::loadMsgs("bad"));
       },
       "loadMsgs(good);loadMsgs(bad)", "10"},
      {"lookupMsg",
       [&] { known = D::lookupMsg("Mod", "known %d"); return std::to_string(known->getMsgNum()); },
       "lookupMsg(Mod,known %d)", "42"},
      {"lookupMsgByNum", [&] { return yes(D::lookupMsgByNum("Mod", 42) == known); },
       "lookupMsgByNum(Mod,42)", "true"},
      {"lookupMsgTranslation", [] { return str(D::lookupMsgTranslation("Mod", "known %d")); },
       "lookupMsgTranslation(Mod,known %d)", "translated %d"},
      {"lookupMsgTranslationByNum", [] { return str(D::lookupMsgTranslationByNum("Mod", 41)); },
       "lookupMsgTranslationByNum(Mod,41)", "(null)"},
      {"lookupMsgSubClass", [] { return str(D::lookupMsgSubClass("Mod", "XML", "known %d")); },
       "lookupMsgSubClass(Mod,XML,known %d)", "(null)"},
      {"lookupMsgSubClassByNum", [] { return str(D::lookupMsgSubClassByNum("Mod", "HTML", 42)); },
       "lookupMsgSubClassByNum(Mod,HTML,42)", "(null)"},
      {"parseMsg", [&] { return take(D::parseMsg("known %d", known, 9)); }, "parseMsg(known %d,msg)",
       "translated 9"},
      {"parseMsg without message", [] { return take(D::parseMsg("x%sy", nullptr, "-")); },
       "parseMsg(x%sy,none)", "x-y"},
      {"parseMsgByNum", [] { return take(D::parseMsgByNum(5, nullptr, 77)); }, "parseMsgByNum(5,none)",
       "#77"},
      {"parseMsgSubClass",
       [] { return take(D::parseMsgSubClass("HTML", M::MsgError, "<%d>", nullptr, 1)); },
       "parseMsgSubClass(HTML,0,<%d>,none)", "<1>"},
      {"parseMsgSubClassByNum",
       [&] { return take(D::parseMsgSubClassByNum("XML", M::MsgInfo, 42, known, 3)); },
       "parseMsgSubClassByNum(XML,7,42,msg)", "translated 3"},
      {"getAllMsgMans", [] { return std::to_string(D::getAllMsgMans().getNumElements()); },
       "getAllMsgMans", "0"},
      {"filtering",
       [] {
         // Both results are read before filtering is turned off, and as separate statements, so
         // the log order is fixed.
         const std::string on = yes(D::turnOnFiltering("1,2", nullptr));
         const std::string state = yes(D::isFilteringOn());
         D::turnOffFiltering();
         return on + state;
       },
       "turnOnFiltering(1,2,(null));isFilteringOn;turnOffFiltering", "truetrue"},
      {"turnOnXmlMsg",
       [] {
         // Stored first for the same reason: the one-argument form must be logged before the form
         // with the extra flag.
         const std::string one = yes(D::turnOnXmlMsg("m.xml"));
         return one + yes(D::turnOnXmlMsg("n.xml", true));
       },
       "turnOnXmlMsg(m.xml);turnOnXmlMsg(n.xml,true)", "truetrue"},
      {"controlMessageProcessing", [] { return yes(D::controlMessageProcessing("on")); },
       "controlMessageProcessing(on)", "true"},
      {"XIPC",
       [] {
         D::turnOnXIPCMessages(true);
         D::setXIPCMessagesPort(6001);
         D::setXIPCMessagesHost("host");
         return std::string();
       },
       "turnOnXIPCMessages(true);setXIPCMessagesPort(6001);setXIPCMessagesHost(host)", ""},
      {"retrieveLocalizedMsgStr",
       [] {
         // This operation returns its text through the second argument, so the string is read back
         // from there.
         Port::StringBase<char> result;
         D::retrieveLocalizedMsgStr(Port::StringBase<char>("key"), result, 3, {"a", "b"});
         return std::string(result.GetBuffer());
       },
       "retrieveLocalizedMsgStr(key,3,a,b)", "key"},
  };
  for (const Row& row : rows) {
    // The log is shared by all rows, so without this a row would also see the calls of the rows
    // before it.
    log_.clear();
    // The call has to finish before the log is read; both checks below then look at the same
    // single run.
    const std::string result = row.call();
    EXPECT_EQ(join(log_.entries()), row.log) << row.name;
    EXPECT_EQ(result, row.result) << row.name;
  }
  EXPECT_TRUE(Port_MsgDispatcherIsAlive());
}

// A list returned by getAllMsgMans is a snapshot: the one taken after the first add keeps one
// element, although a second manager is added later.
TEST_F(MsgDispatcherConnected, SnapshotDoesNotSeeLaterManagers) {
  RecordingManager first(log_);
  RecordingManager second(log_);
  D::addMsgMan(&first);
  Port_MsgManList before = D::getAllMsgMans();
  D::addMsgMan(&second);
  Port_MsgManList after = D::getAllMsgMans();
  // These are assertions because the code below dereferences the first element, which is only
  // valid in a list that is not empty.
  ASSERT_EQ(before.getNumElements(), 1);
  ASSERT_EQ(after.getNumElements(), 2);
  EXPECT_EQ(*before.begin(), &first);

  // Copies own their array: changing the source list's element leaves the copy.
  Port_MsgManList copy(after);
  *after.begin() = nullptr;
  EXPECT_EQ(*copy.begin(), &first);
  // Assigns a list of one over a list of two, so the count must shrink along with the content.
  copy = before;
  EXPECT_EQ(copy.getNumElements(), 1);
  // Self-assignment must keep the array; an operator that freed it first would leave the next line
  // reading freed memory.
  copy = copy;
  EXPECT_EQ(*copy.begin(), &first);

  std::vector<Port_MsgMan*> seen;
  // The const reference keeps the returned temporary alive to the end of the test. The iterators
  // step through that list's own array, so begin and end must come from this one object and not
  // from two calls.
  const Port_MsgManList& constList = D::getAllMsgMans();
  for (Port_MsgManListIterator it = constList.begin(); it != constList.end(); ++it)
    seen.push_back(*it);
  EXPECT_EQ(seen, (std::vector<Port_MsgMan*>{&first, &second}));
}

TEST(MsgManList, IteratorsStepAndCompare) {
  CallLog log;
  RecordingManager a(log), b(log);
  Port_MsgMan* array[] = {&a, &b};
  Port_MsgManList list(array, 2);
  Port_MsgManListIterator it = list.begin();
  // Postfix increment: old stays on the first element while it moves on to the second.
  Port_MsgManListIterator old = it++;
  EXPECT_EQ(*old, &a);  // postfix returns the old position
  EXPECT_EQ(*it, &b);
  // Prefix increment compares the new position: old steps from the first element to the second,
  // where it already stands. The next line takes it past the last element, which must equal end().
  EXPECT_TRUE(++old == it);
  EXPECT_TRUE(++it == list.end());
  // A default-constructed iterator can be assigned to; it is not dereferenced before that.
  Port_MsgManListIterator copy;
  copy = it;
  EXPECT_FALSE(copy != list.end());

  Port_MsgManList empty;
  EXPECT_EQ(empty.getNumElements(), 0);
  EXPECT_TRUE(empty.begin() == empty.end());
  // A null array gives an empty list even with a count of 3, and so does a negative count with a
  // valid array. Neither may lead to a read.
  EXPECT_EQ(Port_MsgManList(nullptr, 3).getNumElements(), 0);
  EXPECT_EQ(Port_MsgManList(array, -1).getNumElements(), 0);
}

// The recorder is told to return from abort and exit instead of ending the process. The facade's
// callers rely on these two not returning, so it must end the process itself, with the exit value
// set before (42) or the code passed in (43).
TEST_F(MsgDispatcherConnected, AbortThatReturnsStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dispatcher_.setReturnFromAbort(true);
        D::setExitVal(42);
        D::abort();
      },
      ::testing::ExitedWithCode(42), "");
  EXPECT_EXIT(
      {
        dispatcher_.setReturnFromAbort(true);
        D::exit(43);
      },
      ::testing::ExitedWithCode(43), "");
}

// Abort ends with the exit value that was set before it, 69 here, whereas exit uses its own
// argument. The expected output is a regular expression in this test, hence the escaped
// parentheses.
TEST_F(MsgDispatcherConnected, AbortAndExitGoThroughTheComponent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT({ D::setExitVal(69); D::abort(); }, ::testing::ExitedWithCode(69),
              "setExitVal\\(69\\)\nabort\n");
  EXPECT_EXIT(D::exit(5), ::testing::ExitedWithCode(5), "exit\\(5\\)\n");
}

TEST_F(MsgDispatcherConnected, DisconnectReturnsTheComponent) {
  // Disconnecting hands back the pointer that was connected. A second disconnect finds nothing and
  // gives null.
  EXPECT_EQ(Port::detail::MsgDispatcherConnection::disconnect(), &dispatcher_);
  EXPECT_FALSE(Port_MsgDispatcherIsAlive());
  EXPECT_EQ(Port::detail::MsgDispatcherConnection::disconnect(), nullptr);
  // Restores the state that the fixture set up, so its connection object is torn down with the
  // dispatcher in place.
  Port::detail::MsgDispatcherConnection::connect(&dispatcher_);
  EXPECT_TRUE(Port_MsgDispatcherIsAlive());
}

// With no component: neutral results; the banner is checked in fresh processes below.
TEST(MsgDispatcherAbsent, NeutralResults) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  // With a component still connected, the checks below would test the wrong state, so the test
  // stops here in that case.
  ASSERT_FALSE(Port_MsgDispatcherIsAlive());
  CallLog log;
  RecordingManager manager(log);
  int num = 5;
  bool flag = false;
  EXPECT_EQ(D::getMsgHeader(M::MsgError), nullptr);
  EXPECT_EQ(D::getDefaultMsgMan(), nullptr);
  EXPECT_EQ(D::addMsgMan(&manager), 0);
  EXPECT_EQ(D::removeMsgMan(&manager), 0);
  EXPECT_EQ(D::containsMsgMan(&manager), 0);
  D::setExitVal(3);
  // The value 3 set just before is not kept; without a component the answer is -1.
  EXPECT_EQ(D::getExitVal(), -1);
  EXPECT_EQ(D::getDefaultAbortFn(), nullptr);
  D::setAbort(&voidAbort);
  D::unsetAbort(&voidAbort);
  D::setMaxLineWidth(100);
  D::enable();
  D::disable();
  EXPECT_EQ(D::isEnabled(), 0);
  EXPECT_EQ(D::translateMsg(&num, "Mod", M::MsgError, flag, "%s", "x"), nullptr);
  EXPECT_EQ(D::translateMsg(&num, "Mod", "%d", 1), nullptr);
  // The output number still holds its starting value, so a call without a component does not write
  // to it.
  EXPECT_EQ(num, 5);
  EXPECT_EQ(D::translateMsg("Mod", "x"), nullptr);
  EXPECT_EQ(D::translateMsgSubClass("Mod", M::MsgError, "XML", "x"), nullptr);
  // These calls have no result to check; what matters is that they return and use none of their
  // arguments in a way that fails.
  D::printMsg(M::MsgError, L"t", 1, "Mod", "f", 1, "r", true, true);
  D::printMsg(M::MsgError, L"t", 1, "Mod", "f", 1, "r");
  D::printMsg(M::MsgError, L"t", "Mod", "f", 1, "r");
  issueVa(&D::issueErrorMsg, "%s", "x");
  // Issuing a fatal message returns here. Ending the process is left to abort and exit; otherwise
  // the whole test program would end at this line.
  issueFatalVa(&D::issueFatalMsg, "%s", "x");
  issueByNumVa(&D::issueWarningMsgByNum, 3, 1);
  issueFatalByNumVa(&D::issueUserFatalMsgByNum, 3, 1);
  EXPECT_EQ(D::getStatCount(), 0);
  EXPECT_EQ(D::getErrCount(true), 0);
  EXPECT_EQ(D::getWarnCount(false), 0);
  EXPECT_EQ(D::getInfoCount(true), 0);
  EXPECT_EQ(D::getIntCount(), 0);
  EXPECT_EQ(D::getFatalCount(), 0);
  EXPECT_EQ(D::getUserFatalCount(), 0);
  EXPECT_EQ(D::getDbgCount(), 0);
  D::resetErrCount();
  EXPECT_EQ(D::getCopyright(), nullptr);
  EXPECT_EQ(D::loadMsgs("good"), 0);
  EXPECT_EQ(D::lookupMsg("Mod", "x"), nullptr);
  EXPECT_EQ(D::lookupMsgByNum("Mod", 1), nullptr);
  EXPECT_EQ(D::lookupMsgTranslation("Mod", "x"), nullptr);
  EXPECT_EQ(D::lookupMsgTranslationByNum("Mod", 1), nullptr);
  EXPECT_EQ(D::lookupMsgSubClass("Mod", "XML", "x"), nullptr);
  EXPECT_EQ(D::lookupMsgSubClassByNum("Mod", "XML", 1), nullptr);
  EXPECT_EQ(D::parseMsg("%s", nullptr, "x"), nullptr);
  EXPECT_EQ(D::parseMsgByNum(1, nullptr), nullptr);
  EXPECT_EQ(D::parseMsgSubClass("XML", M::MsgError, "x", nullptr), nullptr);
  EXPECT_EQ(D::parseMsgSubClassByNum("XML", M::MsgError, 1, nullptr), nullptr);
  EXPECT_EQ(D::getAllMsgMans().getNumElements(), 0);
  EXPECT_FALSE(D::turnOnFiltering("a", "b"));
  D::turnOffFiltering();
  EXPECT_FALSE(D::turnOnXmlMsg("x"));
  EXPECT_FALSE(D::turnOnXmlMsg("x", true));
  EXPECT_FALSE(D::isFilteringOn());
  EXPECT_FALSE(D::controlMessageProcessing("x"));
  D::turnOnXIPCMessages(true);
  D::setXIPCMessagesPort(1);
  D::setXIPCMessagesHost("h");
  // Starts with a text of its own, so that a call which cleared or replaced the result would be
  // noticed.
  Port::StringBase<char> result("unchanged");
  D::retrieveLocalizedMsgStr(Port::StringBase<char>("k"), result, 1, {});
  EXPECT_STREQ(result.GetBuffer(), "unchanged");
  // The manager was offered to addMsgMan, which answered 0, and none of the calls above may have
  // reached it.
  EXPECT_TRUE(log.entries().empty());
}

TEST(MsgDispatcherAbsentDeathTest, BannerOnceAndNothingElse) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  // The banner comes once per process, and earlier tests may already have caused it. This style
  // starts the program anew for the child, while a plain fork would inherit the state of the
  // parent. The whole error output is compared, so neither message text may appear in it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        issueVa(&D::issueErrorMsg, "first %s", "x");
        issueVa(&D::issueErrorMsg, "second");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq(Banner()));
}

// Eight threads run 200 rounds of three calls each, 4800 calls that compete to be the first one.
// The output must still hold exactly one banner.
TEST(MsgDispatcherAbsentDeathTest, BannerOnceAcrossThreads) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
          threads.emplace_back([] {
            // Each round takes three different ways into the facade, issuing, translating and
            // counting, so the banner must be shared between them and not be kept once per
            // operation.
            for (int i = 0; i < 200; ++i) {
              issueVa(&D::issueWarningMsg, "w");
              // The result is null without a component, and delete[] accepts null; a real text
              // would be freed.
              delete[] D::translateMsg("Mod", "x");
              (void)D::getErrCount(true);
            }
          });
        }
        for (std::thread& th : threads) th.join();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq(Banner()));
}

// Leaves a mark in the error output, which tells a normal exit from one that skips the registered
// handlers.
void sayExitHandlersRan() { std::fputs("exit handlers ran\n", stderr); }

TEST(MsgDispatcherAbsentDeathTest, AbortAndExitWithoutComponent) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  // The child is started anew and inherits the environment, so the variable is removed in the
  // parent before the first child runs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::unsetenv("VMR_DROPCORE");
  // Normal end: status -1 (255), exit handlers run.
  EXPECT_EXIT(
      {
        std::atexit(&sayExitHandlersRan);
        D::abort();
      },
      ::testing::ExitedWithCode(255), ::testing::Eq(Banner() + "exit handlers ran\n"));
  // VMR_DROPCORE: ended at once, exit handlers skipped.
  EXPECT_EXIT(
      {
        ::setenv("VMR_DROPCORE", "1", 1);
        std::atexit(&sayExitHandlersRan);
        D::abort();
      },
      ::testing::ExitedWithCode(255), ::testing::Eq(Banner()));
  // The variable was set inside the previous child only, so it is absent again here. Unlike abort,
  // exit keeps the given code, 3, even without a component.
  EXPECT_EXIT(
      {
        std::atexit(&sayExitHandlersRan);
        D::exit(3);
      },
      ::testing::ExitedWithCode(3), ::testing::Eq(Banner() + "exit handlers ran\n"));
}

// Proves two things about the guard: it shuts out other threads, and the thread that holds it can
// take it again. A lock that does not nest would hang or fail at the second guard of the first
// round.
TEST(MsgDispatcherGuard, ExcludesOtherThreadsAndNests) {
  long counter = 0;  // guarded only by the message lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&counter] {
      for (int i = 0; i < 2000; ++i) {
        Port::MsgDispatcherGuard outer;
        Port::MsgDispatcherGuard inner;  // recursive: the holder may lock again
        // Reading, yielding and writing back are separate steps on purpose. Without the lock, two
        // threads could read the same number and one increment would be lost.
        const long seen = counter;
        std::this_thread::yield();
        counter = seen + 1;
      }
    });
  }
  // Joining first makes the final read valid without the lock. With 6 threads of 2000 rounds, the
  // counter must be 12000.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(counter, 6 * 2000);
}

}  // namespace
