/*
 * Tests the default message manager from header building to the bytes on standard error and
 * standard output. A message passes from an issuing operation or printMsg to msgMessage, gets its
 * header before msgWrite, is broken into lines by msgFormat and is written by output. Small
 * derived managers override one or more of these steps to record or replace what arrives there,
 * leaving the rest to the default. The fixture clears the environment switches and connects a
 * recording dispatcher that serves as the message catalogue. A test that sets a switch read at
 * construction has to create its manager afterwards.
 */
#include "vexmar/messages/MsgManDefault.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "messages/MsgManDefaultImp.h"
#include "messages/RecordingDispatcher.h"
#include "platform/Environment.h"
#include "vexmar/foundation/CString.h"
#include "vexmar/foundation/Exception.h"
#include "support/NoDispatcher.h"
#include "support/GuiModule.h"

using testing_msg::Banner;
using testing_msg::CallLog;
using testing_msg::RecordingDispatcher;
using testing_msg::ScopedConnection;
using testing_msg::str;
using M = Port_MsgMan;

namespace {

// Our fatal trailer as the catalogue sees it (the double returns it unchanged).
const std::string kTrailer =
    "  This process will now terminate. For help with this error, contact Vexmar technical "
    "support.\n";

// A value inherited from the shell for one of these would change the expected headers, line breaks
// or cleaning.
constexpr const char* kSwitches[] = {"VMR_NO_MESSAGE_HEADER", "VMR_MAXLINEWIDTH",
                                     "VMR_PORTABILITY_MSGMAN_MACRO_SRC", "LANGUAGE"};

// A null value removes the variable, which differs from setting it empty: an empty
// VMR_NO_MESSAGE_HEADER still switches the short header on.
void setEnv(const char* name, const char* value) {
  if (value != nullptr)
    Port::platform::setEnvironmentVariable(name, value);
  else
    Port::platform::unsetEnvironmentVariable(name);
}

// Clears the manager's switches for a test and puts the old values back.
class SwitchesRestored {
 public:
  SwitchesRestored() {
    for (const char* name : kSwitches) {
      const char* value = Port::platform::getEnvironmentVariable(name);
      // The value is copied before the variable is cleared, because the returned pointer may not
      // survive that. A null entry records that the variable was unset, so the destructor removes
      // it again instead of leaving it empty.
      saved_[name] = value != nullptr ? std::make_unique<std::string>(value) : nullptr;
      setEnv(name, nullptr);
    }
  }
  ~SwitchesRestored() {
    for (auto& [name, value] : saved_) setEnv(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  std::map<std::string, std::unique_ptr<std::string>> saved_;
};

// The temporary wide array is owned here and is copied into the result before it is freed.
std::wstring W(const std::string& text) {
  std::unique_ptr<wchar_t[]> w(testing_msg::newWide(text));
  return w.get();
}

// Records the finished header lines instead of writing them.
class LineRecorder : public Port_MsgManDefault {
 public:
  // Keeps the message from the consoles and stores the type number in front of the text, for
  // example "0|HDR0:P - x\n".
  void msgWrite(MsgType type, const wchar_t* text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    writes.push_back(std::to_string(type) + "|" + str(text));
  }
  std::string last() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The placeholder makes a comparison fail with readable text when nothing was written.
    return writes.empty() ? std::string("(none)") : writes.back();
  }
  std::vector<std::string> writes;

 private:
  std::mutex mutex_;
};

class MsgManDefaultTest : public ::testing::Test {
 protected:
  MsgManDefaultTest() : dispatcher_(log_), connection_(&dispatcher_) {}
  // The order of these members matters: the dispatcher records into the log and the connection
  // points at the dispatcher, so each needs the one before it. Destruction runs backwards, which
  // disconnects the dispatcher before it dies and restores the environment last.
  SwitchesRestored switches_;
  CallLog log_;
  RecordingDispatcher dispatcher_;
  ScopedConnection connection_;
};

// What a message writes on standard error and standard output.
struct Console {
  std::string err, out;
};

// Runs `body` with both streams redirected. GoogleTest allows one capture per stream at a time, so
// `body` must not capture again, and it must not throw, or the redirection would stay in place.
template <class F>
Console capture(F&& body) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  body();
  Console c;
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}

TEST_F(MsgManDefaultTest, HeaderLineForEachTypeNumberAndSwitch) {
  const char* path = "C:\\src\\port\\Port_File.cpp";
  const std::string full = "\"C:\\src\\port\\Port_File.cpp\" Line 77: ";
  std::string scrambled = "d:\\work\\Port_Enc.cpp";
  // Scrambles the name in place. The row that passes it expects plain "Port_Enc.cpp", so the
  // header has to restore the name as well as cut its directories.
  Port::strenc(scrambled.data());
  // In the usual header a num of 0 is left out, while 12 gives ":12" and -3 gives ":-3". The
  // source form used for errors, warnings and fatal messages prints the number even when it is 0,
  // as in "HDR0:Portability:0 - ".
  struct Row {
    M::MsgType type;
    int num;
    bool noHeader, source;
    const char* module;
    const char* file;
    const char* revision;
    std::string expected;  // empty: nothing written
  };
  const char* rev = "$Revision: 1.51 $";
  const char* P = "Portability";
  // The digit after HDR is the message type. A file name is cut after its last backslash, and at a
  // slash only if it has no backslash, so "a/b\c/d.cpp" gives "c/d.cpp". A revision is reduced to
  // its number only when the whole keyword form matches: "$Revision:2.3$" gives 2.3, but text
  // after the closing dollar leaves the string unchanged. Null module and file become "Unknown",
  // and a null revision becomes 0.0.
  const std::vector<Row> rows = {
      {M::MsgError, 0, false, false, P, path, rev, "HDR0:Portability - bad\n"},
      {M::MsgError, 12, false, false, P, path, rev, "HDR0:Portability:12 - bad\n"},
      {M::MsgWarning, -3, false, false, P, path, rev, "HDR1:Portability:-3 - bad\n"},
      {M::MsgInfo, 0, false, false, P, path, rev, "HDR7:Portability - bad\n"},
      {M::MsgUserFatal, 4, false, false, P, path, rev, "HDR6:Portability:4 - bad\n"},
      {M::MsgStatus, 5, false, false, P, path, rev, "bad\n"},
      {M::MsgStatus, 0, true, true, P, path, rev, "bad\n"},
      {M::MsgDebug, 5, false, false, P, path, rev, "HDR3 - bad\n"},
      {M::MsgDebug, 0, true, true, P, path, rev, "HDR3 - bad\n"},
      {M::MsgInternal, 0, false, false, P, path, rev,
       "HDR4:Portability:Port_File.cpp:77:1.51 - bad\n"},
      {M::MsgInternal, 9, false, false, P, path, rev,
       "HDR4:Portability:Port_File.cpp:77:1.51:9 - bad\n"},
      {M::MsgFatal, 0, false, false, P, path, rev,
       "HDR5:Portability:Port_File.cpp:77:1.51 - bad\n" + kTrailer},
      {M::MsgException, 2, false, false, P, path, rev,
       "HDR8:Portability:Port_File.cpp:77:1.51:2 - bad\n"},
      // The short header.
      {M::MsgError, 12, true, false, P, path, rev, "HDR0 - bad\n"},
      {M::MsgInfo, 0, true, false, P, path, rev, "HDR7 - bad\n"},
      {M::MsgUserFatal, 1, true, false, P, path, rev, "HDR6 - bad\n"},
      {M::MsgInternal, 9, true, false, P, path, rev, "HDR4 - bad\n"},
      {M::MsgFatal, 0, true, false, P, path, rev, "HDR5 - bad\n" + kTrailer},
      {M::MsgException, 0, true, false, P, path, rev, "HDR8 - bad\n"},
      // The source form: errors, warnings and fatal messages only, before the short header.
      {M::MsgError, 0, false, true, P, path, rev, "HDR0:Portability:0 - " + full + "bad\n"},
      {M::MsgWarning, 4, true, true, P, path, rev, "HDR1:Portability:4 - " + full + "bad\n"},
      {M::MsgFatal, 0, false, true, P, path, rev,
       "HDR5:Portability:0 - " + full + "bad\n" + kTrailer},
      // The other layouts keep their fields, the file among them unchanged.
      {M::MsgInternal, 0, false, true, P, path, rev,
       "HDR4:Portability:C:\\src\\port\\Port_File.cpp:77:1.51 - bad\n"},
      {M::MsgException, 3, false, true, P, path, rev,
       "HDR8:Portability:C:\\src\\port\\Port_File.cpp:77:1.51:3 - bad\n"},
      {M::MsgUserFatal, 0, false, true, P, path, rev, "HDR6:Portability - bad\n"},
      {M::MsgInfo, 0, true, true, P, path, rev, "HDR7 - bad\n"},
      {M::MsgError, 0, false, true, nullptr, nullptr, rev,
       "HDR0:Unknown:0 - \"Unknown\" Line 77: bad\n"},
      // Place fields.
      {M::MsgInternal, 0, false, false, nullptr, nullptr, nullptr,
       "HDR4:Unknown:Unknown:77:0.0 - bad\n"},
      {M::MsgInternal, 0, false, false, P, "/usr/src/port/Port_Env.cpp", "1.7",
       "HDR4:Portability:Port_Env.cpp:77:1.7 - bad\n"},
      {M::MsgInternal, 0, false, false, P, "a/b\\c/d.cpp", "$Revision:2.3$",
       "HDR4:Portability:c/d.cpp:77:2.3 - bad\n"},
      {M::MsgInternal, 0, false, false, P, "plain", "$Revision$",
       "HDR4:Portability:plain:77:$Revision$ - bad\n"},
      {M::MsgInternal, 0, false, false, P, "x.cpp", "$Revision:  $",
       "HDR4:Portability:x.cpp:77:$Revision:  $ - bad\n"},
      {M::MsgInternal, 0, false, false, P, "x.cpp", "$Revision: 1.2 $ x",
       "HDR4:Portability:x.cpp:77:$Revision: 1.2 $ x - bad\n"},
      {M::MsgInternal, 0, false, false, P, scrambled.c_str(), rev,
       "HDR4:Portability:Port_Enc.cpp:77:1.51 - bad\n"},
      // Not message types.
      {static_cast<M::MsgType>(9), 0, false, false, P, path, rev, ""},
      {static_cast<M::MsgType>(15), 0, false, false, P, path, rev, ""},
  };
  for (const Row& row : rows) {
    // The empty value shows that the presence of this variable counts, not its content. It has to
    // be set before the manager below is created, which reads it at construction.
    setEnv("VMR_NO_MESSAGE_HEADER", row.noHeader ? "" : nullptr);
    setEnv("VMR_PORTABILITY_MSGMAN_MACRO_SRC", row.source ? "1" : nullptr);
    LineRecorder manager;
    manager.printMsg(row.type, L"bad\n", row.num, row.module, row.file, 77, row.revision);
    const std::string label = "type " + std::to_string(row.type) + " num " +
                              std::to_string(row.num) + (row.noHeader ? " noHeader" : "") +
                              (row.source ? " source" : "") + " file " + str(row.file) + " rev " +
                              str(row.revision);
    // An empty expectation means the type is no message type and msgWrite must not be reached.
    if (row.expected.empty()) {
      EXPECT_TRUE(manager.writes.empty()) << label;
    } else {
      EXPECT_EQ(manager.last(), std::to_string(row.type) + "|" + row.expected) << label;
    }
  }
}

TEST_F(MsgManDefaultTest, TrailersAreTranslatedForTheLibrary) {
  LineRecorder manager;
  manager.printMsg(M::MsgFatal, L"disk full\n", 0, "Tool", "t.cpp", 1, "1.0");
  EXPECT_EQ(manager.last(), "5|HDR5:Tool:t.cpp:1:1.0 - disk full\n" + kTrailer);
  EXPECT_EQ(kTrailer.compare(0, 2, "  "), 0);
  EXPECT_NE(kTrailer.find("terminate"), std::string::npos);
  bool translated = false;
  // The whole log is searched, because the position of the trailer's lookup among the other
  // entries is not part of the rule. The module must be Portability although the message itself
  // comes from "Tool".
  for (const std::string& e : log_.entries()) translated |= e == "translateMsg1(Portability)";
  EXPECT_TRUE(translated);

  // The same manager printed the English trailer above and must now use the new entries, so
  // trailers are looked up for each message. The fatal message gets the translated trailer,
  // internal and user-fatal messages get " [log]", and the error gets neither.
  dispatcher_.addMessage("Portability", kTrailer.c_str(), 0, L"  Ende.\n");
  dispatcher_.addMessage("Portability", "", 0, L" [log]");
  manager.printMsg(M::MsgFatal, L"x\n", 0, "Tool", "t.cpp", 1, "1.0");
  EXPECT_EQ(manager.last(), "5|HDR5:Tool:t.cpp:1:1.0 - x\n  Ende.\n");
  manager.printMsg(M::MsgInternal, L"x\n", 0, "Tool", "t.cpp", 1, "1.0");
  EXPECT_EQ(manager.last(), "4|HDR4:Tool:t.cpp:1:1.0 - x\n [log]");
  manager.printMsg(M::MsgUserFatal, L"x\n", "Tool", "t.cpp", 1, "1.0");
  EXPECT_EQ(manager.last(), "6|HDR6:Tool - x\n [log]");
  manager.printMsg(M::MsgError, L"x\n", "Tool", "t.cpp", 1, "1.0");
  EXPECT_EQ(manager.last(), "0|HDR0:Tool - x\n");
}

// Records what reaches msgMessage from the issuing operations.
class MessageRecorder : public Port_MsgManDefault {
 public:
  // Stops the message before a header is added, so `last` holds the type, the parsed text, the
  // number and the place exactly as the issuing operation passed them on.
  void msgMessage(MsgType type, const wchar_t* text, int num, const char* module, const char* file,
                  int line, const char* revision) override {
    last = std::to_string(type) + "|" + str(text) + "|" + std::to_string(num) + "|" +
           testing_msg::place(module, file, line, revision);
  }
  std::string last;
};

using FmtOp = void (Port_MsgMan::*)(const char*, const char*, int, const char*, const char*,
                                    va_list);
using NumOp = void (Port_MsgMan::*)(const char*, const char*, int, const char*, int, va_list);

// The operations take a va_list, so this wrapper builds one from ordinary arguments. It serves a
// single call, because the callee uses it up. The place is fixed and must agree with the `place`
// string of the test below.
void callFmt(Port_MsgMan& m, FmtOp op, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  (m.*op)("Portability", "Port_Test", 5, "1.0", fmt, args);
  va_end(args);
}

// Like callFmt, but the message is chosen by its catalogue number and the variable arguments fill
// the format found there.
void callNum(Port_MsgMan& m, NumOp op, int num, ...) {
  va_list args;
  va_start(args, num);
  (m.*op)("Portability", "Port_Test", 5, "1.0", num, args);
  va_end(args);
}

TEST_F(MsgManDefaultTest, IssuingOperationsLookUpParseAndSetTheAbortFlag) {
  dispatcher_.addMessage("Portability", "Cannot open %s.\n", 321, L"Kann %s nicht oeffnen.\n");
  dispatcher_.addMessage("Portability", "Count %d.\n", 55, L"Anzahl %d.\n");
  // One row per message type: its two issuing operations, its type number and the abort flag
  // expected after either of them.
  struct Row {
    FmtOp fmtOp;
    NumOp numOp;
    int type;
    unsigned char abort;
  };
  const std::vector<Row> rows = {
      {&M::msgStatus, &M::msgStatusByNum, 2, 0},       {&M::msgError, &M::msgErrorByNum, 0, 0},
      {&M::msgInfo, &M::msgInfoByNum, 7, 0},           {&M::msgWarning, &M::msgWarningByNum, 1, 0},
      {&M::msgInternal, &M::msgInternalByNum, 4, 0},   {&M::msgFatal, &M::msgFatalByNum, 5, 1},
      {&M::msgUserFatal, &M::msgUserFatalByNum, 6, 1}, {&M::msgDebug, &M::msgDebugByNum, 3, 0},
  };
  const std::string place = "|Portability,Port_Test,5,1.0";
  for (const Row& row : rows) {
    const std::string t = std::to_string(row.type) + "|";
    MessageRecorder m;
    // The flag starts at the opposite of the expected value, so the operation has to write it:
    // fatal types must raise it from 0 and the others must clear it from 1.
    m.setAbortFlag(row.abort ? 0 : 1);
    callFmt(m, row.fmtOp, "Cannot open %s.\n", "a.txt");
    EXPECT_EQ(m.last, t + "Kann a.txt nicht oeffnen.\n|321" + place) << "type " << row.type;
    EXPECT_EQ(m.getAbortFlag(), row.abort) << "type " << row.type;
    // A text that is not in the catalogue is used as it stands and goes out with number 0.
    callFmt(m, row.fmtOp, "Not in %s.\n", "catalogue");
    EXPECT_EQ(m.last, t + "Not in catalogue.\n|0" + place) << "type " << row.type;
    m.setAbortFlag(row.abort ? 0 : 1);
    callNum(m, row.numOp, 55, 7);
    EXPECT_EQ(m.last, t + "Anzahl 7.\n|55" + place) << "type " << row.type;
    EXPECT_EQ(m.getAbortFlag(), row.abort) << "type " << row.type;
    // No entry has number 99; the text is then "#3", and the number asked for is still passed on.
    callNum(m, row.numOp, 99, 3);
    EXPECT_EQ(m.last, t + "#3|99" + place) << "type " << row.type;
  }
  MessageRecorder m;
  m.setAbortFlag(1);
  m.printMsg(M::MsgError, L"t", 8, "Mod", "f", 2, "r");
  EXPECT_EQ(m.last, "0|t|8|Mod,f,2,r");
  m.printMsg(M::MsgInfo, L"u", "Mod", "f", 3, "r");
  EXPECT_EQ(m.last, "7|u|0|Mod,f,3,r");
  EXPECT_EQ(m.getAbortFlag(), 1) << "printMsg leaves the abort flag alone";
}

TEST_F(MsgManDefaultTest, CountsAndTypeSwitches) {
  LineRecorder m;
  // Ten values are tried but 9 is not a message type, so nine lines are written. Eight of them are
  // counted, since type 8, the exception report, has no counter.
  for (int t = 0; t <= 9; ++t) m.printMsg(static_cast<M::MsgType>(t), L"x\n", "P", "f", 1, "r");
  EXPECT_EQ(m.writes.size(), 9u);
  // The order of this vector matters for the comparisons below: the third place is the warning
  // counter.
  const auto counts = [&m] {
    return std::vector<int>{m.getStatCount(),      m.getErrCount(), m.getWarnCount(),
                            m.getInfoCount(),      m.getIntCount(), m.getFatalCount(),
                            m.getUserFatalCount(), m.getDbgCount()};
  };
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}))
      << "exception reports are not counted";
  m.printMsg(M::MsgError, nullptr, "P", "f", 1, "r");
  EXPECT_EQ(m.getErrCount(), 1) << "a null text is dropped";

  // Only the warning switch takes effect. Fatal and user-fatal messages cannot be switched off,
  // and 12 is not a type, so eight of the nine messages in the next loop are still written.
  m.turnOffMsg(M::MsgWarning);
  m.turnOffMsg(M::MsgFatal);
  m.turnOffMsg(M::MsgUserFatal);
  m.turnOffMsg(static_cast<M::MsgType>(12));
  m.writes.clear();
  for (int t = 0; t <= 8; ++t) m.printMsg(static_cast<M::MsgType>(t), L"x\n", "P", "f", 1, "r");
  EXPECT_EQ(m.writes.size(), 8u);
  EXPECT_EQ(counts(), (std::vector<int>{2, 2, 1, 2, 2, 2, 2, 2}))
      << "warnings neither written nor counted";

  const std::vector<std::pair<int, bool>> on = {{15, false}, {0, true}, {1, false}, {2, true},
                                                {3, true},   {4, true}, {5, true},  {6, true},
                                                {7, true},   {8, true}, {9, false}, {12, false}};
  for (auto [type, expected] : on)
    EXPECT_EQ(m.isMsgOn(static_cast<M::MsgType>(type)), expected) << type;
  m.turnOnMsg(M::MsgWarning);
  EXPECT_TRUE(m.isMsgOn(M::MsgWarning));
  // With the other types off, the two fatal ones still come through.
  for (int t : {0, 1, 2, 3, 4, 7, 8}) m.turnOffMsg(static_cast<M::MsgType>(t));
  m.writes.clear();
  for (int t = 0; t <= 8; ++t) m.printMsg(static_cast<M::MsgType>(t), L"x\n", "P", "f", 1, "r");
  EXPECT_EQ(m.writes,
            (std::vector<std::string>{"5|HDR5:P:f:1:r - x\n" + kTrailer, "6|HDR6:P - x\n"}));

  // Each counter has its own reset, so a reset that cleared the wrong counter would leave a 2 or
  // more behind.
  m.resetStatCount();
  m.resetErrCount();
  m.resetWarnCount();
  m.resetInfoCount();
  m.resetIntCount();
  m.resetFatalCount();
  m.resetUserFatalCount();
  m.resetDbgCount();
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MsgManDefaultTest, SettingsAndEnvironmentReadAtConstruction) {
  struct Row {
    const char* value;
    int width;
  };
  // From the environment the width is at least 80: 60, -500 and unreadable text all give 80.
  // Digits at the front count, so "120abc" gives 120, and a number too large for int is held at
  // INT_MAX.
  const std::vector<Row> rows = {
      {nullptr, 80},   {"60", 80},  {"80", 80}, {"81", 81},   {"120", 120},
      {"120abc", 120}, {"abc", 80}, {"", 80},   {"-500", 80}, {"99999999999", INT_MAX}};
  for (const Row& row : rows) {
    setEnv("VMR_MAXLINEWIDTH", row.value);
    Port_MsgManDefault m("named");
    EXPECT_EQ(m.getMaxLineWidth(), row.width) << str(row.value);
  }
  setEnv("VMR_MAXLINEWIDTH", "200");
  LineRecorder m;
  // The width was taken when `m` was created, so this change must not reach it.
  setEnv("VMR_MAXLINEWIDTH", "300");
  setEnv("VMR_NO_MESSAGE_HEADER", "1");
  EXPECT_EQ(m.getMaxLineWidth(), 200);
  m.printMsg(M::MsgError, L"x\n", "P", "f", 1, "r");
  EXPECT_EQ(m.last(), "0|HDR0:P - x\n") << "the header switch is read once, at construction";
  LineRecorder later;
  later.printMsg(M::MsgError, L"x\n", "P", "f", 1, "r");
  EXPECT_EQ(later.last(), "0|HDR0 - x\n");
  // Even an empty value turns the source form on, and `later` sees it without being created again.
  // The source form also takes precedence over the short header this manager uses.
  setEnv("VMR_PORTABILITY_MSGMAN_MACRO_SRC", "");
  later.printMsg(M::MsgError, L"x\n", "P", "f", 1, "r");
  EXPECT_EQ(later.last(), "0|HDR0:P:0 - \"f\" Line 1: x\n") << "the source switch is read per message";
  setEnv("VMR_PORTABILITY_MSGMAN_MACRO_SRC", nullptr);
  later.printMsg(M::MsgError, L"x\n", "P", "f", 1, "r");
  EXPECT_EQ(later.last(), "0|HDR0 - x\n");

  // The lower limit of 80 applies to the environment value only; the setter takes any number
  // unchanged.
  m.setMaxLineWidth(-5);
  EXPECT_EQ(m.getMaxLineWidth(), -5);
  EXPECT_EQ(m.getClean(), 1);
  m.setClean(0);
  EXPECT_EQ(m.getClean(), 0);
  EXPECT_EQ(m.getAbortFlag(), 0);
  m.setAbortFlag(1);
  EXPECT_EQ(m.getAbortFlag(), 1);
  EXPECT_EQ(m.isEnabled(), 1);
  m.disable();
  EXPECT_EQ(m.isEnabled(), 0);
  m.enable();
  EXPECT_EQ(m.isEnabled(), 1);
}

// The result owns the characters, so a caller that collects c_str() pointers must keep it alive
// and unchanged while they are in use.
std::vector<std::wstring> wides(const std::vector<std::string>& lines) {
  std::vector<std::wstring> out;
  for (const std::string& l : lines) out.push_back(W(l));
  return out;
}

TEST_F(MsgManDefaultTest, OutputNewlineRules) {
  struct Row {
    M::MsgType type;
    std::vector<std::string> lines;
    std::string err, out;
  };
  // For errors, warnings, infos, exceptions and status messages a newline is added between two
  // lines unless the first ends in one or the next brings its own: "a" and " \t\n" give "a \t\n".
  // The last line is left as it is. Internal, fatal and user-fatal messages get a newline after
  // each line, even one that has it already, so "a" and "\n" give "a\n\n\n". A first line of
  // blanks and a newline also gets another one.
  const std::vector<Row> rows = {
      {M::MsgError, {"a\n"}, "a\n", ""},
      {M::MsgError, {"first part", "   second\n"}, "first part\n   second\n", ""},
      {M::MsgError, {"last"}, "last", ""},
      {M::MsgError, {"a", "\n"}, "a\n", ""},
      {M::MsgError, {"a", " \t\n"}, "a \t\n", ""},
      {M::MsgError, {"\n", "b\n"}, "\nb\n", ""},
      {M::MsgError, {"a", "\nb"}, "a\nb", ""},
      {M::MsgError, {"x\n", "y"}, "x\ny", ""},
      {M::MsgWarning, {"  \n", "y\n"}, "  \n\ny\n", ""},
      {M::MsgInfo, {"a", "b", "c"}, "a\nb\nc", ""},
      {M::MsgException, {"a", "b"}, "a\nb", ""},
      {M::MsgInternal, {"a", "b"}, "a\nb\n", ""},
      {M::MsgFatal, {"a\n"}, "a\n\n", ""},
      {M::MsgUserFatal, {"a", "\n"}, "a\n\n\n", ""},
      {M::MsgStatus, {"s1", "s2"}, "", "s1\ns2"},
      {M::MsgDebug, {"d\n"}, "", "d\n"},
      {M::MsgError, {}, "", ""},
      {M::MsgError,
       {"Gr\xFC\xDF"
        "e\n"},
       "Gr\xFC\xDF"
       "e\n",
       ""},
      {static_cast<M::MsgType>(9), {"a\n"}, "", ""},
  };
  Port_MsgManDefault m;
  for (const Row& row : rows) {
    const std::vector<std::wstring> text = wides(row.lines);
    // The pointers are collected only after the vector of strings is complete, because growing it
    // could move the characters they point to.
    std::vector<const wchar_t*> lines;
    for (const std::wstring& l : text) lines.push_back(l.c_str());
    const Console c =
        capture([&] { m.output(row.type, lines.data(), static_cast<int>(lines.size())); });
    std::string label = "type " + std::to_string(row.type);
    for (const std::string& l : row.lines) label += " [" + l + "]";
    EXPECT_EQ(c.err, row.err) << label;
    EXPECT_EQ(c.out, row.out) << label;
  }
  // output checks the type switch itself, so a direct call is silenced as well as one through
  // printMsg.
  m.turnOffMsg(M::MsgError);
  const wchar_t* one[] = {L"a\n"};
  EXPECT_EQ(capture([&] { m.output(M::MsgError, one, 1); }).err, "") << "switched off";
  // A null array must write nothing, even with a count of 3.
  EXPECT_EQ(capture([&] { m.output(M::MsgWarning, nullptr, 3); }).err, "");
}

// Puts a bar between lines, so a break stays visible next to newlines inside the text. With a
// count of 0 the array is not touched and may be null.
std::string joined(wchar_t** lines, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "|" : "") + str(lines[i]);
  return out;
}

TEST_F(MsgManDefaultTest, FormatCleansAndBreaks) {
  struct Row {
    M::MsgType type;
    unsigned char clean;
    int width;
    std::string text;
    std::string lines;
  };
  // At width 20 "one two three four" takes 18 columns and "five" would need 23, so the line breaks
  // there; an error indents the continuation by three blanks and a status message does not.
  // Cleaning turns control characters into blanks but keeps tabs. For internal, fatal and
  // user-fatal messages it also joins the lines: "bad\n  thing\n" becomes "bad thing". These types
  // lose one final newline even without cleaning, as "x\n\n" shows.
  const std::vector<Row> rows = {
      {M::MsgError, 1, 20, "one two three four five six\n", "one two three four|   five six\n"},
      {M::MsgStatus, 1, 20, "one two three four five six\n", "one two three four|five six\n"},
      {M::MsgInternal, 1, 80, "bad\n  thing\n", "bad thing"},
      {M::MsgFatal, 1, 80, "bad\x01thing\n", "bad thing"},
      {M::MsgInternal, 0, 80, "bad\nthing\n", "bad\n|thing"},
      {M::MsgUserFatal, 0, 80, "x\n\n", "x\n"},
      {M::MsgError, 0, 80, "bad\nthing\n", "bad\n|thing\n"},
      {M::MsgError, 1, 80,
       "a\x01"
       "b\tc\x7F"
       "d\x85"
       "e\xE9\n",
       "a b\tc d e?\n"},  // the log shows non-ASCII as '?'
      {M::MsgError, 0, 80,
       "a\x01"
       "b\n",
       "a\x01"
       "b\n"},
      {M::MsgError, 1, 80, "", ""},
  };
  Port_MsgManDefault m;
  for (const Row& row : rows) {
    int count = -1;
    const std::wstring text = W(row.text);
    wchar_t** lines = m.msgFormat(row.type, row.clean, row.width, text.c_str(), &count);
    EXPECT_EQ(joined(lines, count), row.lines)
        << "type " << row.type << " clean " << int(row.clean) << " [" << row.text << "]";
    // The array and its strings belong to the caller and are released together, which needs the
    // count msgFormat stored.
    Port::wcsdel(lines, count);
  }
  // Starts at -1 so that the 0 checked below has to come from the call, which sets the count even
  // for a null text.
  int count = -1;
  EXPECT_EQ(m.msgFormat(M::MsgError, 1, 80, nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(MsgManDefaultDeathTest, JapaneseTextsKeepTheirControlCharacters) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The language is decided once per process, at start-up: the child
  // process inherits it from here.
  const char* before = Port::platform::getEnvironmentVariable("LANGUAGE");
  // Copied before the variable is changed, which may invalidate the pointer. An empty optional
  // keeps an unset variable apart from an empty one.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setEnv("LANGUAGE", "japanese");
  // Cleaning is on, so in another language the result would be "a b\n". The child compares the
  // text itself and reports through its exit code.
  EXPECT_EXIT(
      {
        Port_MsgManDefault m;
        int count = 0;
        wchar_t** lines = m.msgFormat(M::MsgError, 1, 80,
                                      L"a\x01"
                                      L"b\n",
                                      &count);
        const bool kept = count == 1 && std::wcscmp(lines[0],
                                                    L"a\x01"
                                                    L"b\n") == 0;
        Port::wcsdel(lines, count);
        std::exit(kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  setEnv("LANGUAGE", saved ? saved->c_str() : nullptr);
}

TEST_F(MsgManDefaultTest, MessagesReachTheRightStreamBrokenAtTheWidth) {
  Port_MsgManDefault m;
  // The header and the indent count towards the width. "HDR0:Portability - The quick" takes 28 of
  // the 30 columns, and " brown" would bring it to 34.
  m.setMaxLineWidth(30);
  Console c = capture([&] {
    m.printMsg(M::MsgError, L"The quick brown fox jumps over the lazy dog.\n", 0, "Portability",
               "f", 1, "r");
  });
  EXPECT_EQ(c.err, "HDR0:Portability - The quick\n   brown fox jumps over the\n   lazy dog.\n");
  EXPECT_EQ(c.out, "");
  c = capture([&] {
    // "The quick brown fox jumps over" is exactly 30 columns and still fits. The newline inside
    // the text starts a new line of its own.
    m.printMsg(M::MsgStatus, L"The quick brown fox jumps over the lazy dog.\nSecond line\n", "P",
               "f", 1, "r");
  });
  EXPECT_EQ(c.out, "The quick brown fox jumps over\nthe lazy dog.\nSecond line\n");
  EXPECT_EQ(c.err, "");
  c = capture([&] { m.printMsg(M::MsgDebug, L"d\n", "P", "f", 1, "r"); });
  EXPECT_EQ(c.out, "HDR3 - d\n");
  // "HDR4:Portability:Port_List.cpp" fills exactly 30 columns, so the rest of the place moves to
  // an indented line. The newline inside the text has become a blank before the breaking.
  c = capture([&] {
    m.printMsg(M::MsgInternal, L"Null pointer\nin list.\n", "Portability", "src\\Port_List.cpp", 42,
               "$Revision: 1.9 $");
  });
  // A word longer than the width is cut at the width.
  EXPECT_EQ(c.err, "HDR4:Portability:Port_List.cpp\n   :42:1.9 - Null pointer in\n   list.\n");
  // A width of 0 turns the breaking off.
  m.setMaxLineWidth(0);
  c = capture([&] {
    m.printMsg(M::MsgWarning, L"no breaking at all in this long text\n", "P", "f", 1, "r");
  });
  EXPECT_EQ(c.err, "HDR1:P - no breaking at all in this long text\n");
}

TEST_F(MsgManDefaultTest, DisabledManagerWritesOnlyFatalMessages) {
  Port_MsgManDefault m;
  m.disable();
  Console c = capture([&] {
    m.printMsg(M::MsgError, L"e\n", "P", "f", 1, "r");
    m.printMsg(M::MsgStatus, L"s\n", "P", "f", 1, "r");
    m.printMsg(M::MsgUserFatal, L"u\n", "P", "f", 1, "r");
  });
  EXPECT_EQ(c.err, "HDR6:P - u\n");
  EXPECT_EQ(c.out, "");
  // Disabling stops the writing but not the counting, so the two suppressed messages are still in
  // the counters.
  EXPECT_EQ(m.getErrCount(), 1);
  EXPECT_EQ(m.getStatCount(), 1);
  m.enable();
  c = capture([&] { m.printMsg(M::MsgError, L"e\n", "P", "f", 1, "r"); });
  EXPECT_EQ(c.err, "HDR0:P - e\n");
}

// Replaces only the writing, as the stream manager does; formatting,
// switches and counters stay the default manager's.
class LineSink : public Port_MsgManDefault {
 public:
  // Writes nothing to the console. A "+" marks each line after which the default output would add
  // a newline, which keeps that decision apart from a newline already in the text.
  void output(MsgType type, const wchar_t** lines, int count) override {
    for (int i = 0; i < count; ++i) {
      std::string line = str(lines[i]);
      if (Port::detail::MsgLineTakesNewline(type, lines, count, i)) line += "+";
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received.push_back(line);
      }
      std::this_thread::yield();  // lets another writer in, should the manager not hold it off
    }
  }
  // Counts the call and leaves the breaking to the default manager, so the recorded lines are
  // those the default would write.
  wchar_t** msgFormat(MsgType type, unsigned char clean, int width, const wchar_t* text,
                      int* count) override {
    ++formats;
    return Port_MsgManDefault::msgFormat(type, clean, width, text, count);
  }
  void flush() override { ++flushes; }
  std::vector<std::string> received;
  // Atomic because messages from several threads update them at the same time.
  std::atomic<int> formats{0}, flushes{0};

 private:
  std::mutex mutex_;
};

TEST_F(MsgManDefaultTest, DerivedClassReplacesTheWriting) {
  LineSink m;
  m.setMaxLineWidth(20);
  const Console c = capture([&] {
    m.printMsg(M::MsgWarning, L"alpha beta gamma delta epsilon\n", "P", "f", 1, "r");
    m.printMsg(M::MsgFatal, L"stop\n", "P", "f", 1, "r");
  });
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.out, "");
  // The last line of the fatal message ends in "+" because the formatter dropped its newline and
  // the writer has to add one. The last warning line keeps its own newline and so has no mark.
  const std::vector<std::string> fatal = {
      "HDR5:P:f:1:r - stop+", "   This process will+", "   now terminate.+", "   For help with+",
      "   this error,+",      "   contact Vexmar+",    "   technical+",      "   support.+"};
  std::vector<std::string> expected = {"HDR1:P - alpha beta+", "   gamma delta+", "   epsilon\n"};
  expected.insert(expected.end(), fatal.begin(), fatal.end());
  EXPECT_EQ(m.received, expected);
  // Two messages must give two calls each: one formatting and one flush per message, not per line.
  EXPECT_EQ(m.formats.load(), 2);
  EXPECT_EQ(m.flushes.load(), 2);
  EXPECT_EQ(m.getWarnCount(), 1);
}

// A formatter that hands back lines of its own, freed by the manager.
class ShoutingFormat : public Port_MsgManDefault {
 public:
  // The array comes from new[] and each string from Port::wcsdup, since the manager frees both.
  // The count is 2: the closing null is not a line.
  wchar_t** msgFormat(MsgType, unsigned char, int, const wchar_t* text, int* count) override {
    auto** lines = new wchar_t*[3];
    lines[0] = Port::wcsdup(L">> ");
    lines[1] = Port::wcsdup(text);
    lines[2] = nullptr;
    *count = 2;
    return lines;
  }
};

TEST_F(MsgManDefaultTest, DerivedClassReplacesTheBreaking) {
  ShoutingFormat m;
  const Console c = capture([&] { m.printMsg(M::MsgError, L"x\n", "P", "f", 1, "r"); });
  // The formatter received the text with its header already in place. The newline after ">> "
  // comes from the output, which adds one between lines.
  EXPECT_EQ(c.err, ">> \nHDR0:P - x\n");
}

// An output that takes the output mutex again, which the writing already holds.
class RelockingOutput : public Port_MsgManDefault {
 public:
  // disable() needs the mutex the calling thread already holds, so the lock attempt is refused as
  // a deadlock instead of waiting forever.
  void output(MsgType, const wchar_t**, int) override { disable(); }
};

TEST_F(MsgManDefaultTest, FailureToLockRaisesTheThreadException) {
  RelockingOutput m;
  m.setMaxLineWidth(5);
  try {
    m.printMsg(M::MsgError, L"several words to break into lines\n", "P", "f", 1, "r");
    ADD_FAILURE() << "no exception";
  } catch (const Port_ThrException& e) {
    EXPECT_EQ(e.getException(), Port_ThrException::LOCK_FAILED);
    EXPECT_EQ(e.getError(), Port::Thread::kWouldDeadlock);
  }
  // disable() failed before it could change the state, so the manager is still enabled. The error
  // was nevertheless counted, so the counting does not depend on the writing succeeding.
  EXPECT_EQ(m.isEnabled(), 1);
  EXPECT_EQ(m.getErrCount(), 1);
  m.disable();  // the output mutex was released on the way out
  EXPECT_EQ(m.isEnabled(), 0);
}

TEST_F(MsgManDefaultTest, MessagesFromSeveralThreadsDoNotInterleave) {
  constexpr int kThreads = 6;
  constexpr int kMessages = 150;
  LineSink sink;
  // At width 16 the header with the longest tag, "HDR0:P - t5 m149", just fits, and "   aaaa bbbb"
  // with another word would need 17. Every message therefore breaks into exactly three lines. Ten
  // threads or 1000 messages are the most the constants can grow to before a longer tag breaks
  // this.
  sink.setMaxLineWidth(16);
  Port_MsgManDefault console;
  console.setMaxLineWidth(16);
  // The same texts go to both managers, so one run checks the lines handed to a derived output and
  // the bytes the default manager writes.
  const Console c = capture([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kMessages; ++i) {
          const std::wstring text =
              L"t" + std::to_wstring(t) + L" m" + std::to_wstring(i) + L" aaaa bbbb cccc dddd\n";
          sink.printMsg(M::MsgError, text.c_str(), "P", "f", 1, "r");
          console.printMsg(M::MsgError, text.c_str(), "P", "f", 1, "r");
        }
      });
    }
    for (std::thread& th : threads) th.join();
  });
  EXPECT_EQ(sink.getErrCount(), kThreads * kMessages);
  EXPECT_EQ(console.getErrCount(), kThreads * kMessages);
  // Each message is three lines: the header with its tag, then two continuations.
  const auto check = [](const std::vector<std::string>& lines, const char* where) {
    // 6 threads with 150 messages of three lines each make 2700 lines. The assertion also protects
    // the indexing by i + 1 and i + 2 below.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(3 * kThreads * kMessages)) << where;
    std::map<std::string, int> seen;
    // Steps by whole messages: a line from another thread inside a group would put a header where
    // a continuation is expected, or the reverse.
    for (std::size_t i = 0; i < lines.size(); i += 3) {
      ASSERT_EQ(lines[i].rfind("HDR0:P - t", 0), 0u) << where << " line " << i << ": " << lines[i];
      ++seen[lines[i]];
      ASSERT_EQ(lines[i + 1], "   aaaa bbbb") << where << " line " << i + 1;
      ASSERT_EQ(lines[i + 2], "   cccc dddd") << where << " line " << i + 2;
    }
    // The tags are all different, so 900 distinct headers mean that no message was lost or written
    // twice.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kMessages)) << where;
  };
  std::vector<std::string> sunk;
  for (std::string line : sink.received) {
    // Removes the mark or the newline at the end, so the recorded lines compare like those split
    // from the console text.
    if (!line.empty() && (line.back() == '+' || line.back() == '\n')) line.pop_back();
    sunk.push_back(line);
  }
  check(sunk, "derived output");
  std::vector<std::string> written;
  std::size_t start = 0;
  while (start < c.err.size()) {
    const std::size_t end = c.err.find('\n', start);
    written.push_back(c.err.substr(start, end - start));
    // Text after the last newline still becomes a line: substr stops at the end of the string, and
    // the start is moved there to finish the loop.
    start = end == std::string::npos ? c.err.size() : end + 1;
  }
  check(written, "standard error");
}

TEST(MsgManDefaultNoComponent, HeaderWordsAreMissingWithoutTheDispatcher) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  Port_MsgManDefault m;
  // Two messages are printed so that a banner repeated for the second one would fail the
  // comparison.
  const Console c = capture([&] {
    m.printMsg(M::MsgError, L"x\n", "Portability", "f", 1, "r");
    m.printMsg(M::MsgError, L"y\n", "Portability", "f", 1, "r");
  });
  // The banner comes once per process: before these lines unless an earlier
  // test of the same process printed it.
  const std::string lines = ":Portability - x\n:Portability - y\n";
  // Without a dispatcher the word before the first colon is missing, while the module and the text
  // still appear and the errors are still counted.
  EXPECT_TRUE(c.err == Banner() + lines || c.err == lines) << c.err;
  EXPECT_EQ(m.getErrCount(), 2);
}


TEST_F(MsgManDefaultTest, GraphicalToolsShowFatalMessagesInABox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string module = port_test::GuiModuleCopy("port_msgman_test");
  if (module.empty()) GTEST_SKIP() << "no C math library to stand in for a graphical module";
  // Both values are copied before the variables change. Afterwards the old pointers serve only to
  // tell an unset variable from an empty one.
  const char* oldPreload = std::getenv("LD_PRELOAD");
  const char* oldAsan = std::getenv("ASAN_OPTIONS");
  const std::string savedPreload = oldPreload ? oldPreload : "";
  const std::string savedAsan = oldAsan ? oldAsan : "";
  // The loader reads LD_PRELOAD when a process starts, so it has to be set here, before the child
  // is started, and not inside the child's own code.
  setEnv("LD_PRELOAD", module.c_str());
  // AddressSanitizer refuses to start when another library is preloaded ahead of its run time,
  // unless this check is off. The option is appended so that options already set stay in force.
  setEnv("ASAN_OPTIONS",
         (savedAsan + (savedAsan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str());
  // The whole of standard error must match, which fixes the order too. The box texts are unbroken
  // although the width is 10, and disabling the manager does not hold back the user-fatal box. The
  // error goes to the stream as usual; its line is exactly 10 columns wide and so stays whole.
  EXPECT_EXIT(
      {
        Port::SetMessageBoxPresenter(&port_test::PresentOnStderr);
        Port_MsgManDefault m;
        m.setMaxLineWidth(10);
        m.printMsg(M::MsgFatal, L"Out of disk space.\n", "P", "f", 1, "r");
        m.disable();
        m.printMsg(M::MsgUserFatal, L"Bad input\n", 3, "P", "f", 1, "r");
        m.enable();
        m.printMsg(M::MsgError, L"e\n", "P", "f", 1, "r");
        std::exit(m.getFatalCount() == 1 && m.getUserFatalCount() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      ::testing::Eq("[Vexmar|HDR5:P:f:1:r - Out of disk space.\n" + kTrailer +
                    "][Vexmar|HDR6:P:3 - Bad input\n]" + "HDR0:P - e\n"));
  // Put back for the tests that follow in this process; a failed expectation above does not skip
  // these lines.
  setEnv("LD_PRELOAD", oldPreload ? savedPreload.c_str() : nullptr);
  setEnv("ASAN_OPTIONS", oldAsan ? savedAsan.c_str() : nullptr);
}

}  // namespace

namespace {

// A manager that only passes its writing on to the default one: the lines
// are built by msgFormat and written by output, step by step.
class StepByStep : public Port_MsgManDefault {
 public:
  void output(MsgType type, const wchar_t** lines, int count) override {
    Port_MsgManDefault::output(type, lines, count);
  }
};

// The default manager writes a message in one pass; the bytes must be those
// of msgFormat followed by output, for every kind of text, width and type.
TEST_F(MsgManDefaultTest, OnePassWritingGivesTheBytesOfFormatThenOutput) {
  // Covers the places where the two routes could differ: empty text, missing or repeated final
  // newlines, blank lines, words longer than the width, tabs and runs of blanks, control
  // characters, and characters outside ASCII.
  const std::wstring texts[] = {
      L"",
      L"\n",
      L"\n\n",
      L"short\n",
      L"no newline",
      L"Cannot open file 'design.v' for reading.\n",
      L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen\n",
      L"averyveryveryveryveryverylongwordwithoutanyblankatallthatmustbecutsomewhereinthemiddle ok\n",
      L"first line\nsecond line\n",
      L"para one\n\npara three\n",
      L"blank next\n   \nafter blanks\n",
      L"tabs\tand  double  blanks   between words that wrap around the width of the line here\n",
      L"trailing blanks   \n",
      L"  leading blanks and a line that is long enough to be broken into two pieces at least\n",
      L"caf\u00e9 cr\u00e8me \u20ac and more words so that the line has to be broken somewhere\n",
      L"control\x01char\x7f and C1 \x85 characters\n",
      L"ends without newline but is long enough to be broken into two lines by the breaker",
      L"\n  indented after a newline\n",
      L"x\n\n\n",
  };
  const M::MsgType types[] = {M::MsgError,    M::MsgWarning, M::MsgStatus, M::MsgDebug,
                              M::MsgInternal, M::MsgInfo,    M::MsgException};
  // Widths 3 and 1 leave no room beside the three-blank indent of continuation lines, and 0 turns
  // breaking off.
  const int widths[] = {80, 20, 3, 1, 0};
  // The texts contain characters outside ASCII, which need a UTF-8 locale to be written as
  // multibyte characters.
  setlocale(LC_CTYPE, "C.UTF-8");
  for (const int width : widths) {
    for (const unsigned char clean : {1, 0}) {
      Port_MsgManDefault direct;
      StepByStep steps;
      // The casts give both elements the base pointer type, so the braced list has a single type
      // and both managers get the same settings.
      for (Port_MsgManDefault* m : {static_cast<Port_MsgManDefault*>(&direct), static_cast<Port_MsgManDefault*>(&steps)}) {
        m->setMaxLineWidth(width);
        m->setClean(clean);
      }
      for (const M::MsgType type : types) {
        // Prints all texts through one manager in a single capture, so newlines carried from one
        // message to the next are compared too.
        auto all = [&](Port_MsgManDefault& m) {
          return capture([&] {
            for (const std::wstring& text : texts) m.printMsg(type, text.c_str(), 7, "Portability", "f.cpp", 3, "1.2");
          });
        };
        const Console one = all(direct);
        const Console two = all(steps);
        EXPECT_EQ(one.err, two.err) << "type " << type << " width " << width << " clean " << int(clean);
        EXPECT_EQ(one.out, two.out) << "type " << type << " width " << width << " clean " << int(clean);
      }
    }
  }
  // Returns to "C", the locale a C++ program starts in, so later tests do not run under UTF-8.
  setlocale(LC_CTYPE, "C");
}

}  // namespace
