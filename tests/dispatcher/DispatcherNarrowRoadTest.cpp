// The default manager's narrow road (formats straight to bytes) against its
// general road (wide text, msgFormat and output) over the same messages:
// the bytes on both streams and the counts must be the same.
#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DispatcherTestSupport.h"
#include "messages/MsgNarrowFormat.h"
#include "vexmar/messages/MsgManData.h"

namespace dispatcher_test {
namespace {

// Replaces nothing, so it takes every step of the general road.
class GeneralRoad : public Port_MsgManDefault {
 public:
  using Port_MsgManDefault::Port_MsgManDefault;
};

using Issue = std::function<void(Port_MsgMan*)>;

// Every message comes from the same file, line and revision, so both roads have the same position
// to print when a setting asks for it. The module can be changed, also to null, for the rows that
// test the header.
Port_MsgManData& record(const char* module = "Portability") {
  return Port_MsgManData::createObject(module, "src\\files\\Port_File.cpp", 120, "$Revision: 1.51 $");
}

struct Written {
  std::string out, err;
  // How much the counters grew through this one message, not their total.
  int counted = 0;
};

// Adds up the counters of all six types, so that written can measure any row without knowing which
// type it issues.
int total(const Port_MsgMan& m) {
  return m.getErrCount() + m.getWarnCount() + m.getInfoCount() + m.getStatCount() + m.getDbgCount() +
         m.getIntCount();
}

// Runs one message with both streams captured. The captures must be ended before the next call,
// since only one capture per stream can exist at a time.
Written written(Port_MsgMan& manager, const Issue& issue) {
  const int before = total(manager);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  issue(&manager);
  Written w;
  w.err = testing::internal::GetCapturedStderr();
  w.out = testing::internal::GetCapturedStdout();
  w.counted = total(manager) - before;
  return w;
}

struct Row {
  // Names the row in failure messages, as the function itself cannot be printed.
  const char* name;
  // Called once per manager and setting, so it must issue the same message each time and keep
  // nothing between calls.
  Issue issue;
};

// The same kind of argument within ASCII and outside it: the first can be written straight to
// bytes, the second belongs to the texts handed to the general road.
const wchar_t kWideAscii[] = L"design.v";
const wchar_t kWideOther[] = L"d\u00e9sign.v";

// Plain messages of every kind the narrow road takes, and the texts it hands
// to the general one (other conversions, text outside ASCII, lines to break
// or clean, blank lines).
const Row kRows[] = {
    {"error", [](Port_MsgMan* m) { record().issueMsgManError(m, "Cannot open file '%s' for reading.\n", "design.v"); }},
    {"warning", [](Port_MsgMan* m) { record().issueMsgManWarning(m, "Line %d of %s is long.\n", -42, "a.v"); }},
    {"info", [](Port_MsgMan* m) { record().issueMsgManInfo(m, "%u files, 100%% done.\n", 4000000000u); }},
    {"status", [](Port_MsgMan* m) { record().issueMsgManStatus(m, "Reading %s\n", "design.v"); }},
    {"debug", [](Port_MsgMan* m) { record().issueMsgManDebug(m, "value %i\n", 7); }},
    {"integer limits", [](Port_MsgMan* m) { record().issueMsgManError(m, "%d %u %i\n", INT_MIN, UINT_MAX, 0); }},
    {"catalogue number", [](Port_MsgMan* m) { record().issueMsgManError(m, "Message number %d has no catalogue entry.\n", 9); }},
    {"wide argument", [](Port_MsgMan* m) { record().issueMsgManError(m, "File %z.\n", kWideAscii); }},
    {"wide argument outside ASCII", [](Port_MsgMan* m) { record().issueMsgManError(m, "File %z.\n", kWideOther); }},
    {"argument outside ASCII", [](Port_MsgMan* m) { record().issueMsgManError(m, "File %s.\n", "d\xc3\xa9sign.v"); }},
    {"format outside ASCII", [](Port_MsgMan* m) { record().issueMsgManWarning(m, "Fichier \xc3\xa9" "crit.\n"); }},
    {"undecodable byte", [](Port_MsgMan* m) { record().issueMsgManError(m, "Byte %s.\n", "\xff"); }},
    {"null argument", [](Port_MsgMan* m) { record().issueMsgManError(m, "Name %s.\n", static_cast<const char*>(nullptr)); }},
    {"width and flags", [](Port_MsgMan* m) { record().issueMsgManError(m, "[%5d|%-4s|%05.1f]\n", 3, "ab", 2.5); }},
    {"percent at the end", [](Port_MsgMan* m) { record().issueMsgManError(m, "100%"); }},
    {"no newline", [](Port_MsgMan* m) { record().issueMsgManInfo(m, "no end"); }},
    {"empty", [](Port_MsgMan* m) { record().issueMsgManStatus(m, ""); }},
    {"paragraphs", [](Port_MsgMan* m) { record().issueMsgManError(m, "first\nsecond\n\nfourth\n"); }},
    {"blank line", [](Port_MsgMan* m) { record().issueMsgManError(m, "first\n   \nthird\n"); }},
    {"leading blanks", [](Port_MsgMan* m) { record().issueMsgManStatus(m, "   indented\n"); }},
    {"tab and control", [](Port_MsgMan* m) { record().issueMsgManError(m, "a\tb\x01" "c\x7f" "d\n"); }},
    {"long line", [](Port_MsgMan* m) {
       // The header of 20 characters and the first argument of 56 already make 76, so with the
       // second argument the message cannot fit on one line of 80.
       record().issueMsgManError(m, "%s and %s\n",
                                 "a rather long first argument that fills most of the line",
                                 "a second one that takes the message past the width of eighty");
     }},
    {"long status", [](Port_MsgMan* m) {
       // The temporary string lives until the end of the full expression, so its characters stay
       // valid for the whole call.
       record().issueMsgManStatus(m, "%s\n", std::string(200, 'x').c_str());
     }},
    {"long word", [](Port_MsgMan* m) { record().issueMsgManWarning(m, "%s\n", std::string(90, 'w').c_str()); }},
    {"exactly the width", [](Port_MsgMan* m) {
       // "ERROR:Portability - " is 20 characters: 80 in all.
       record().issueMsgManError(m, "%s\n", std::string(60, 'e').c_str());
     }},
    {"one past the width", [](Port_MsgMan* m) { record().issueMsgManError(m, "%s\n", std::string(61, 'e').c_str()); }},
    {"null module", [](Port_MsgMan* m) { record(nullptr).issueMsgManError(m, "no module\n"); }},
    {"module outside ASCII", [](Port_MsgMan* m) { record("Modul\xc3\xa9").issueMsgManError(m, "module\n"); }},
    {"internal", [](Port_MsgMan* m) { record().issueMsgManInternal(m, "broken %s\n", "state"); }},
    {"by number", [](Port_MsgMan* m) { record().issueMsgManErrorByNum(m, 65, 12); }},
};

class NarrowRoadTest : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    // Without the narrow road both managers would take the general one and every comparison would
    // pass for nothing. A failure here keeps the test body from running.
    ASSERT_NE(Port::detail::ConnectedMsgNarrowFormat(), nullptr)
        << "the connected component offers no narrow road: nothing would be compared";
  }

  // Every row through a fresh manager of each road made by `make`, after `prepare`.
  void compareAll(const char* setting, const std::function<void(Port_MsgMan&)>& prepare) {
    for (const Row& row : kRows) {
      // Fresh managers for each row: no count or setting can carry over from one row to the next,
      // and `prepare` gives both the same starting point.
      Port_MsgManDefault narrow("narrow");
      GeneralRoad general("general");
      prepare(narrow);
      prepare(general);
      const Written a = written(narrow, row.issue);
      const Written b = written(general, row.issue);
      EXPECT_EQ(a.err, b.err) << setting << ", " << row.name;
      EXPECT_EQ(a.out, b.out) << setting << ", " << row.name;
      EXPECT_EQ(a.counted, b.counted) << setting << ", " << row.name;
      // Equal counts alone would also hold if neither road had counted the message, so one side is
      // checked against 1 as well.
      EXPECT_EQ(a.counted, 1) << setting << ", " << row.name;
    }
  }
  // The three variables are given null here, not a value, so that settings of the surrounding
  // environment do not decide what is compared. As members they are in force before SetUp runs and
  // last until the test object is gone.
  ScopedEnv source_{"VMR_PORTABILITY_MSGMAN_MACRO_SRC", nullptr};
  ScopedEnv noHeader_{"VMR_NO_MESSAGE_HEADER", nullptr};
  ScopedEnv width_{"VMR_MAXLINEWIDTH", nullptr};
};

// Each setting sends other rows through breaking and cleaning. With width 40, for example, the
// header leaves 20 characters for the text, so many rows that fit in 80 have to be broken.
TEST_F(NarrowRoadTest, WritesTheBytesOfTheGeneralRoad) {
  compareAll("defaults", [](Port_MsgMan&) {});
  compareAll("width 40", [](Port_MsgMan& m) { m.setMaxLineWidth(40); });
  compareAll("width 0", [](Port_MsgMan& m) { m.setMaxLineWidth(0); });
  compareAll("not cleaned", [](Port_MsgMan& m) { m.setClean(0); });
}

TEST_F(NarrowRoadTest, WritesTheBytesOfTheGeneralRoadUnderTheSwitches) {
  {
    // The inner block ends this variable's setting before the next comparison, so each switch is
    // compared on its own.
    ScopedEnv source("VMR_PORTABILITY_MSGMAN_MACRO_SRC", "1");
    compareAll("source form", [](Port_MsgMan&) {});
  }
  ScopedEnv noHeader("VMR_NO_MESSAGE_HEADER", "1");
  compareAll("no header", [](Port_MsgMan&) {});
}

// What the general road does and the narrow road must do too: a type that
// is off is neither written nor counted, a disabled manager writes nothing
// but still counts.
TEST_F(NarrowRoadTest, SwitchedOffAndDisabledManagersAsOnTheGeneralRoad) {
  // Must be a message of type error, as that is the type switched off below. Another row in first
  // place would make this test meaningless.
  const Issue error = kRows[0].issue;
  for (bool disable : {false, true}) {
    Port_MsgManDefault narrow("narrow");
    GeneralRoad general("general");
    // The casts give both pointers the common base type, which the braced list needs to have a
    // single element type.
    for (Port_MsgMan* m : {static_cast<Port_MsgMan*>(&narrow), static_cast<Port_MsgMan*>(&general)}) {
      if (disable)
        m->disable();
      else
        m->turnOffMsg(Port_MsgMan::MsgError);
    }
    const Written a = written(narrow, error);
    const Written b = written(general, error);
    // Both roads writing the same unwanted text would pass the comparison alone, so the empty
    // output is checked on its own.
    EXPECT_EQ(a.err, "") << disable;
    EXPECT_EQ(a.err, b.err) << disable;
    // Disabled: the message is counted but not written, so 1. Type switched off: neither, so 0.
    EXPECT_EQ(a.counted, disable ? 1 : 0) << disable;
    EXPECT_EQ(a.counted, b.counted) << disable;
  }
}

// Threads issuing at once through one manager: every message's lines stay
// together (a short one whole, a broken one as its three lines), and each
// thread's messages come out in the order it issued them.
TEST_F(NarrowRoadTest, MessagesOfThreadsNeitherInterleaveNorChangeOrder) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 200;
  Port_MsgManDefault manager("threads");
  // At this width the short messages stay whole, at most 33 characters with the header, while the
  // long ones must be broken. Both sorts alternate in every thread.
  manager.setMaxLineWidth(40);
  // The capture starts before the first thread and is read after the last join, so it holds
  // everything the threads wrote.
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. The
    // manager can be captured by reference, as the threads are joined before it goes away.
    threads.emplace_back([&manager, t] {
      for (int i = 0; i < kMessages; ++i) {
        if (i % 2 == 0)
          record().issueMsgManError(&manager, "t%d m%d short\n", t, i);
        else
          record().issueMsgManError(&manager, "t%d m%d %s\n", t, i,
                                    "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll");
      }
    });
  }
  for (std::thread& th : threads) th.join();
  std::istringstream in(testing::internal::GetCapturedStderr());
  EXPECT_EQ(manager.getErrCount(), kThreads * kMessages);
  // next[t] is the number the next message of thread t must carry. It is raised by one per
  // message, so a lost, doubled or overtaken message fails at once.
  std::vector<int> next(kThreads, 0);
  std::string line;
  int messages = 0;
  while (std::getline(in, line)) {
    int t = -1, i = -1;
    // Every line read here must be the first line of a message. A continuation line torn from its
    // message has no header, so sscanf does not find both numbers.
    ASSERT_EQ(std::sscanf(line.c_str(), "ERROR:Portability - t%d m%d", &t, &i), 2) << line;
    // Checked before t is used as an index into next.
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    ASSERT_EQ(i, next[t]) << "thread " << t << " out of order: " << line;
    ++next[t];
    ++messages;
    if (i % 2 == 0) {
      EXPECT_EQ(line, "ERROR:Portability - t" + std::to_string(t) + " m" + std::to_string(i) + " short");
      continue;
    }
    // The continuation lines, indented, until the words run out.
    std::string joined = line;
    // Begins with a blank, so that it follows the thread and message number directly in the whole
    // line built next.
    const std::string words = " aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
    const std::string whole = "ERROR:Portability - t" + std::to_string(t) + " m" + std::to_string(i) + words;
    // Takes lines until the full length is reached. For thread 0 and message 1 that is 20 for the
    // header, 5 for "t0 m1" and 12 words of 5 with their blanks, 85 in all.
    while (joined.size() < whole.size()) {
      std::string more;
      ASSERT_TRUE(std::getline(in, more)) << joined;
      // A line of another message would begin with its header and not with three blanks, so this
      // is where interleaving inside a broken message shows.
      ASSERT_EQ(more.rfind("   ", 0), 0u) << joined << " | " << more;
      // The break took the place of one blank between two words, so the three blanks of the
      // indentation are replaced by one.
      joined += " " + more.substr(3);
    }
    EXPECT_EQ(joined, whole);
  }
  // Together with the order check this shows that no thread's messages are missing at the end.
  EXPECT_EQ(messages, kThreads * kMessages);
}

}  // namespace
}  // namespace dispatcher_test
