/*
 * Checks how a Port_MsgStream manager formats messages and passes them to the standard output
 * streams and Port::Stream objects registered with it. Most tests build a manager, list one or
 * more streams, change switches and then print, comparing the collected text, the file contents or
 * the dump with what is expected. Two levels of switch are told apart: the manager's own, per
 * message type, and one per type for each listed stream. The console manager serves as the
 * reference for the exact bytes, and a recording dispatcher catches the complaints the manager
 * issues about bad calls. The last test prints from several threads while the list of streams
 * changes.
 */
#include "vexmar/messages/MsgStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"
#include "vexmar/streams/Stream.h"

using M = Port_MsgMan;

namespace {

constexpr const char kDashes[] = "-------------------\n";

// A scratch folder for log files, removed with its files at the end.
class MsgStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers go into the name so that test processes running at the same time don't
    // share a folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("port_msgstream_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overload reports a failed removal through ec instead of throwing, so a
    // leftover file can't fail a test that has passed.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string contents(const std::string& file) {
    // Binary mode keeps line ends as they are on disk; the tests compare these bytes with captured
    // console output.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path dir_;
};

// The component, source name, line number and revision are fixed, so two managers given the same
// type and text get identical calls and their output can be compared byte for byte.
void print(Port_MsgMan& manager, M::MsgType type, const wchar_t* text) {
  manager.printMsg(type, text, 0, "Portability", "Test.cpp", 7, "$Revision: 1.2 $");
}

// The internal messages the library issued while `body` ran.
template <class Body>
std::vector<std::string> internalMessages(Body body) {
  test_support::NoDispatcher none;  // put back the component afterwards
  // Order matters here: locals are destroyed in reverse, so the connection goes before the
  // dispatcher it points to, and the dispatcher before the log it was given.
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  testing_msg::ScopedConnection connection(&dispatcher);
  body();
  std::vector<std::string> found;
  // rfind with position 0 can match only at the start, so this is a prefix test: an entry that
  // merely contains the name further in is not taken.
  for (const std::string& entry : log.entries())
    if (entry.rfind("issueInternalMsg(", 0) == 0) found.push_back(entry);
  return found;
}

// Googletest allows one stdout capture at a time, so this must not be called while another is
// running.
std::string dumpOf(const Port_MsgStream& log) {
  testing::internal::CaptureStdout();
  log.dump();
  return testing::internal::GetCapturedStdout();
}

TEST_F(MsgStreamTest, EveryTypeReachesANewStreamOfBothKinds) {
  Port_MsgStream log("log");
  std::ostringstream standard;
  const std::string file = path("all.log");
  Port::Stream stream(file.c_str(), Port::Stream::Write);
  log.addStream(standard);
  log.addStream(stream);
  for (int t = 0; t < 9; ++t) {
    EXPECT_TRUE(log.queryStream(standard, static_cast<M::MsgType>(t))) << "type " << t;
    EXPECT_TRUE(log.queryStream(stream, static_cast<M::MsgType>(t))) << "type " << t;
  }
  for (int t = 0; t < 9; ++t) {
    const std::string before = standard.str();
    const std::wstring text = L"message of type " + std::to_wstring(t) + L"\n";
    print(log, static_cast<M::MsgType>(t), text.c_str());
    EXPECT_NE(standard.str().find("message of type " + std::to_string(t)), std::string::npos)
        << "type " << t;
    EXPECT_GT(standard.str().size(), before.size()) << "type " << t;
  }
  // The file is read while its stream is still open and with no flush here, so equality also
  // requires each message to have reached the file by the time printMsg returns.
  EXPECT_EQ(contents(file), standard.str());
}

// The lines of a message as the console, a standard stream and a
// Port::Stream file get them, for line sequences the line-end rule treats
// differently.
TEST_F(MsgStreamTest, StreamsGetTheConsoleBytes) {
  struct Case {
    M::MsgType type;
    const wchar_t* text;
  };
  const Case cases[] = {
      {M::MsgError, L"Cannot open file 'a.txt'.\n"},
      {M::MsgError, L"first line\nsecond line\n"},
      {M::MsgWarning, L"no final newline"},
      {M::MsgInfo, L"blank lines\n\n\nbetween\n"},
      {M::MsgStatus, L"status text that is long enough to be broken into more than one line by the "
                     L"line width of eighty characters\n"},
      {M::MsgDebug, L"\n"},
      {M::MsgInternal, L"internal\ntext\n"},
      {M::MsgException, L"  indented\n  lines\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Port_MsgManDefault console("console");
    // Status and debug messages are expected on stdout and the other types on stderr. The matching
    // capture has to start before the print, or the expected text would come back empty.
    const bool toStdout = c.type == M::MsgStatus || c.type == M::MsgDebug;
    if (toStdout) testing::internal::CaptureStdout();
    else testing::internal::CaptureStderr();
    print(console, c.type, c.text);
    const std::string expected =
        toStdout ? testing::internal::GetCapturedStdout() : testing::internal::GetCapturedStderr();

    Port_MsgStream log("log");
    std::ostringstream standard;
    // Each case gets its own file, case0.log, case1.log and so on, so no output is left over from
    // the case before.
    const std::string file = path("case" + std::to_string(n++) + ".log");
    {
      Port::Stream stream(file.c_str(), Port::Stream::Write);
      log.addStream(standard);
      log.addStream(stream);
      print(log, c.type, c.text);
      // The manager outlives this stream, so the entry is taken off the list before the stream is
      // destroyed at the end of the block. The file is read only after that.
      log.delStream(stream);
    }
    const std::string row = testing_msg::str(c.text);
    // Without this check, two empty outputs would count as equal and the case would prove nothing.
    EXPECT_FALSE(expected.empty()) << row;
    EXPECT_EQ(standard.str(), expected) << row;
    EXPECT_EQ(contents(file), expected) << row;
  }
}

// The dispatcher hands every message to each registered manager; here the
// console manager and the stream manager get the same two messages.
TEST_F(MsgStreamTest, AWarningOffForALogStillReachesTheConsole) {
  Port_MsgManDefault console("console");
  Port_MsgStream log("log");
  std::ostringstream standard;
  log.addStream(standard);
  log.turnOff(standard, M::MsgWarning);
  testing::internal::CaptureStderr();
  // The casts give both elements one type; a braced list of two different pointer types could not
  // be deduced in a range-for.
  for (Port_MsgMan* manager : {static_cast<Port_MsgMan*>(&console), static_cast<Port_MsgMan*>(&log)}) {
    print(*manager, M::MsgWarning, L"Disk nearly full.\n");
    print(*manager, M::MsgError, L"Disk full.\n");
  }
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("Disk nearly full."), std::string::npos) << text;
  EXPECT_NE(text.find("Disk full."), std::string::npos) << text;
  EXPECT_EQ(standard.str().find("Disk nearly full."), std::string::npos) << standard.str();
  EXPECT_NE(standard.str().find("Disk full."), std::string::npos) << standard.str();
  EXPECT_EQ(log.getWarnCount(), 1) << "switched off for the stream, not for the manager";
  // Called with a type alone, isMsgOn asks for the manager's own switch, which turnOff on a stream
  // leaves alone.
  EXPECT_TRUE(log.isMsgOn(M::MsgWarning));
}

TEST_F(MsgStreamTest, QueryStreamOfBothKinds) {
  Port_MsgStream log("log");
  std::ostringstream standard, other;
  Port::Stream stream(path("q.log").c_str(), Port::Stream::Write);
  Port::Stream unlisted(path("u.log").c_str(), Port::Stream::Write);
  log.addStream(standard);
  log.addStream(stream);
  log.turnOff(standard, M::MsgStatus);
  log.turnOff(stream, M::MsgDebug);
  struct Row {
    const char* what;
    bool got, expected;
  };
  // The queries run while this table is being initialised, so they see the switches as the two
  // turnOff calls left them, before the turnOn further down.
  const Row rows[] = {
      {"standard listed", log.queryStream(standard), true},
      {"stream listed", log.queryStream(stream), true},
      {"standard unlisted", log.queryStream(other), false},
      {"stream unlisted", log.queryStream(unlisted), false},
      {"standard status off", log.queryStream(standard, M::MsgStatus), false},
      {"standard debug on", log.queryStream(standard, M::MsgDebug), true},
      {"stream debug off", log.queryStream(stream, M::MsgDebug), false},
      {"stream status on", log.queryStream(stream, M::MsgStatus), true},
      {"unlisted type", log.queryStream(other, M::MsgError), false},
      {"type 9", log.queryStream(standard, static_cast<M::MsgType>(9)), false},
      {"type -1", log.queryStream(stream, static_cast<M::MsgType>(-1)), false},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
  log.turnOn(standard, M::MsgStatus);
  EXPECT_TRUE(log.queryStream(standard, M::MsgStatus));
  log.turnOff(other, M::MsgError);  // unlisted: nothing changes, nothing is said
  EXPECT_FALSE(log.queryStream(other));
}

TEST_F(MsgStreamTest, BadTypesAndUnlistedStreamsAreReported) {
  Port_MsgStream log("log");
  std::ostringstream standard, other;
  Port::Stream stream(path("b.log").c_str(), Port::Stream::Write);
  Port::Stream unlisted(path("c.log").c_str(), Port::Stream::Write);
  log.addStream(standard);
  log.addStream(stream);
  const auto bad = static_cast<M::MsgType>(9);
  const auto negative = static_cast<M::MsgType>(-1);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* text;  // null: nothing reported
  };
  // The lambdas refer to the locals above and are called only within this test, while those still
  // exist.
  const Case cases[] = {
      {"turnOn standard 9", [&] { log.turnOn(standard, bad); }, "Bad message type in turnOn().\n"},
      {"turnOn stream -1", [&] { log.turnOn(stream, negative); }, "Bad message type in turnOn().\n"},
      {"turnOff standard -1", [&] { log.turnOff(standard, negative); },
       "Bad message type in turnOff().\n"},
      {"turnOff stream 9", [&] { log.turnOff(stream, bad); }, "Bad message type in turnOff().\n"},
      {"delStream unlisted standard", [&] { log.delStream(other); },
       "Unable to delete requested message stream.\n"},
      {"delStream unlisted stream", [&] { log.delStream(unlisted); },
       "Unable to delete requested message stream.\n"},
      {"turnOff unlisted", [&] { log.turnOff(unlisted, M::MsgError); }, nullptr},
  };
  for (const Case& c : cases) {
    // Each call gets a fresh recording, so the size checked below counts the reports of that call
    // alone.
    const std::vector<std::string> said = internalMessages(c.call);
    if (c.text == nullptr) {
      EXPECT_TRUE(said.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(said.size(), 1u) << c.what;
    EXPECT_EQ(said[0].rfind("issueInternalMsg(Portability,Port_MsgStream,", 0), 0u) << said[0];
    // The comma before and the parenthesis after the text pin it down as the whole last argument,
    // not just a part of it.
    EXPECT_NE(said[0].find(std::string(",") + c.text + ")"), std::string::npos) << said[0];
  }
  const std::string allOn = "STDSTREAM 0 T T T T T T T T T\nSTREAM 0 T T T T T T T T T\n";
  EXPECT_EQ(dumpOf(log), kDashes + allOn + kDashes) << "no switch changed";
}

TEST_F(MsgStreamTest, AStreamAddedTwiceIsRemovedOnceAndTheRestKeepOrder) {
  Port_MsgStream log("log");
  std::ostringstream a, b;
  log.addStream(a);
  log.addStream(b);
  log.addStream(a);
  log.turnOff(b, M::MsgDebug);
  log.turnOff(a, M::MsgError);  // the first entry of a only
  // Columns follow the numeric value of the type: error is 0 and debug is 3, hence the F in the
  // first column of entry 0 and in the fourth of entry 1.
  EXPECT_EQ(dumpOf(log), std::string(kDashes) +
                             "STDSTREAM 0 F T T T T T T T T\n"
                             "STDSTREAM 1 T T T F T T T T T\n"
                             "STDSTREAM 2 T T T T T T T T T\n" + kDashes);
  // The first entry of a goes, the one with errors off. Entries 1 and 2 move up to 0 and 1 and
  // take their switches with them.
  log.delStream(a);
  EXPECT_TRUE(log.queryStream(a));
  EXPECT_EQ(dumpOf(log), std::string(kDashes) +
                             "STDSTREAM 0 T T T F T T T T T\n"
                             "STDSTREAM 1 T T T T T T T T T\n" + kDashes);
  print(log, M::MsgError, L"once\n");
  // Both remaining entries have errors on, so each stream gets the message once. Had the second
  // entry of a been removed instead, a would be left with errors off and stay empty.
  EXPECT_EQ(a.str().size(), b.str().size()) << "a is listed once now";
  log.delStream(a);
  EXPECT_FALSE(log.queryStream(a));
  EXPECT_TRUE(log.queryStream(b));
}

TEST_F(MsgStreamTest, DumpText) {
  Port_MsgStream log("log");
  // An empty manager still prints both dashed lines. The std::string is needed because two
  // character arrays can't be joined with +.
  EXPECT_EQ(dumpOf(log), std::string(kDashes) + kDashes);
  std::ostringstream standard;
  log.addStream(standard);
  log.turnOff(standard, M::MsgWarning);
  EXPECT_EQ(dumpOf(log), std::string(kDashes) + "STDSTREAM 0 T F T T T T T T T\n" + kDashes);
  Port::Stream stream(path("d.log").c_str(), Port::Stream::Write);
  log.addStream(stream);
  log.turnOff(stream, M::MsgException);
  // Standard streams are listed first, then the Port::Stream entries, and each kind is numbered
  // from 0.
  EXPECT_EQ(dumpOf(log), std::string(kDashes) + "STDSTREAM 0 T F T T T T T T T\n" +
                             "STREAM 0 T T T T T T T T F\n" + kDashes);
}

// An index outside its list, or a type outside 0 to 8, answers false and
// changes nothing.
TEST_F(MsgStreamTest, IndexSwitchesStayInsideTheirTables) {
  Port_MsgStream log("log");
  std::ostringstream standard;
  Port::Stream stream(path("i.log").c_str(), Port::Stream::Write);
  log.addStream(standard);
  log.addStream(stream);
  const std::string before = dumpOf(log);
  struct Probe {
    int index, type;
  };
  // Each list holds one entry, so 0 is the only valid index. The first three probes break the
  // index, the next three the type, and the last one both.
  const Probe outside[] = {{1, 0}, {-1, 0}, {100000, 1}, {0, 9}, {0, -1}, {0, 1000}, {-5, -5}};
  for (const Probe& p : outside) {
    const auto type = static_cast<M::MsgType>(p.type);
    EXPECT_FALSE(log.isMsgOn(type, p.index)) << p.index << "," << p.type;
    EXPECT_FALSE(log.isStdMsgOn(type, p.index)) << p.index << "," << p.type;
    log.setMsg(type, p.index, 0);
    log.setStdMsg(type, p.index, 0);
  }
  EXPECT_EQ(dumpOf(log), before);
  // The same index 0 means a different stream in each pair of calls: setStdMsg and isStdMsgOn
  // address the standard streams, setMsg and isMsgOn the Port::Stream list. Warning goes off in
  // the first and info in the second, and neither change may show in the other.
  log.setStdMsg(M::MsgWarning, 0, 0);
  log.setMsg(M::MsgInfo, 0, 0);
  EXPECT_FALSE(log.isStdMsgOn(M::MsgWarning, 0));
  EXPECT_TRUE(log.isStdMsgOn(M::MsgInfo, 0));
  EXPECT_FALSE(log.isMsgOn(M::MsgInfo, 0));
  EXPECT_FALSE(log.queryStream(standard, M::MsgWarning));
  EXPECT_FALSE(log.queryStream(stream, M::MsgInfo));
  EXPECT_TRUE(log.isMsgOn(M::MsgWarning)) << "the manager's own switch stays";
  log.setMsg(M::MsgInfo, 0, 1);
  EXPECT_TRUE(log.isMsgOn(M::MsgInfo, 0));
}

TEST_F(MsgStreamTest, ADisabledManagerWritesNothingNotEvenFatal) {
  Port_MsgStream log("log");
  std::ostringstream standard;
  log.addStream(standard);
  log.disable();
  print(log, M::MsgFatal, L"fatal\n");
  print(log, M::MsgError, L"error\n");
  EXPECT_EQ(standard.str(), "");
  // Printing again after enable() shows that the silence came from disable() and not from a stream
  // that was never reached.
  log.enable();
  print(log, M::MsgError, L"error\n");
  EXPECT_NE(standard.str().find("error"), std::string::npos);
}

TEST_F(MsgStreamTest, StreamsAreNotClosedWhenTheManagerGoes) {
  const std::string file = path("kept.log");
  Port::Stream stream(file.c_str(), Port::Stream::Write);
  {
    Port_MsgStream log("log");
    log.addStream(stream);
    print(log, M::MsgError, L"before\n");
  }
  stream.writeline("after");
  // The stream is still open when the file is read, so its buffer has to be written out first.
  stream.flush();
  const std::string text = contents(file);
  EXPECT_NE(text.find("before"), std::string::npos) << text;
  // The last six characters are the five of "after" and the newline that writeline adds.
  EXPECT_EQ(text.substr(text.size() - 6), "after\n") << text;
}

// Eight threads issue while another adds and removes streams: every line
// of the stream that stays is one whole message.
TEST_F(MsgStreamTest, ThreadsIssuingWhileStreamsComeAndGo) {
  Port_MsgStream log("log");
  std::ostringstream kept;
  const std::string file = path("kept.log");
  Port::Stream keptFile(file.c_str(), Port::Stream::Write);
  log.addStream(kept);
  log.addStream(keptFile);
  constexpr int kThreads = 8;
  constexpr int kMessages = 200;
  std::atomic<bool> done{false};
  std::thread changer([&] {
    int rounds = 0;
    // At least ten rounds are run even if the issuing threads finish before this one gets going.
    while (!done.load() || rounds < 10) {
      std::ostringstream passing;
      Port::Stream passingFile(path("passing.log").c_str(), Port::Stream::Write);
      log.addStream(passing);
      log.addStream(passingFile);
      log.turnOff(passing, M::MsgDebug);
      // Both passing streams are destroyed at the end of the round, so delStream must not return
      // while an issuing thread is still writing to the stream it removes.
      log.delStream(passingFile);
      log.delStream(passing);
      ++rounds;
    }
  });
  std::vector<std::thread> issuers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; log is shared by reference and
    // outlives the threads, which are joined below.
    issuers.emplace_back([&log, t] {
      for (int i = 0; i < kMessages; ++i) {
        const std::wstring text =
            L"thread " + std::to_wstring(t) + L" message " + std::to_wstring(i) + L" ends here\n";
        print(log, M::MsgError, text.c_str());
      }
    });
  }
  // The issuers are joined before done is set, so streams keep coming and going for as long as
  // messages are being printed.
  for (std::thread& i : issuers) i.join();
  done = true;
  changer.join();
  log.flush();
  for (const std::string& text : {kept.str(), contents(file)}) {
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      ++count;
      // A line that lacks the start or the nine characters of "ends here" at its end would mean
      // that two messages were mixed or one was cut.
      EXPECT_NE(line.find(" - thread "), std::string::npos) << line;
      EXPECT_EQ(line.substr(line.size() - 9), "ends here") << line;
    }
    // With 8 threads of 200 messages, 1600 lines are due. The count relies on one line per
    // message, so the text must stay short enough not to be broken at the line width.
    EXPECT_EQ(count, kThreads * kMessages);
  }
}

}  // namespace
