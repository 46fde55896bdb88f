// Routing through the facade to the component: every registered manager,
// snapshots of the set, disabled managers and dispatcher, printMsg, header
// words, counts over the managers, line widths, and issuing from threads
// while managers come and go.
#include <atomic>
#include <functional>
#include <thread>

#include "DispatcherTestSupport.h"
#include "vexmar/messages/MsgManData.h"

namespace dispatcher_test {
namespace {

// Headers show this revision as plain 1.7, as in "Place.cpp:17:1.7:10".
constexpr const char* kModule = "Portability";
constexpr const char* kRev = "$Revision: 1.7 $";

// The path carries a directory on purpose: the internal error rows expect just Place.cpp in front
// of the line number.
Port_MsgManData& at(int line) { return Port_MsgManData::createObject(kModule, "src/Place.cpp", line, kRev); }

using RoutingTest = DispatcherTest;

// One table drives both managers: each row issues once and the same text must be the last one in
// first_ and second_.
TEST_F(RoutingTest, EveryKindReachesEveryManagerFormattedWithItsNumber) {
  struct Row {
    const char* what;
    std::function<void()> issue;
    std::string expected;
  };
  // The first two rows must agree: the text "Bad index.\n" alone is enough to find number 20,
  // while a format without a catalogue entry gets a header with no number.
  const Row rows[] = {
      {"error by format", [] { at(10).issueError("Bad index.\n"); }, "ERROR:Portability:20 - Bad index.\n"},
      {"error by number", [] { at(11).issueErrorByNum(20); }, "ERROR:Portability:20 - Bad index.\n"},
      {"unnumbered error", [] { at(12).issueError("No such %s.\n", "thing"); },
       "ERROR:Portability - No such thing.\n"},
      {"warning with arguments",
       [] {
         // The first line breaks after 73 characters; " maximum" would bring it to 81. The rest
         // moves to a line indented by three blanks, recorded after the '|'.
         at(13).issueWarning(
             "The file path length of <%s> exceeds the allowed maximum file path length [%d]\n", "/x", 9);
       },
       "WARNING:Portability:40 - The file path length of </x> exceeds the allowed|   maximum file path "
       "length [9]\n"},
      {"status", [] { at(14).issueStatus("%d files.\n", 3); }, "3 files.\n"},
      {"info", [] { at(15).issueInfo("Done.\n"); }, "INFO:Portability - Done.\n"},
      {"debug", [] { at(16).issueDebug("value %U\n", 7u); }, "DEBUG - value 7\n"},
      {"internal", [] { at(17).issueInternal("Stack corrupted.\n"); },
       "INTERNAL_ERROR:Portability:Place.cpp:17:1.7:10 - Stack corrupted."},
      {"internal by number", [] { at(18).issueInternalByNum(10); },
       "INTERNAL_ERROR:Portability:Place.cpp:18:1.7:10 - Stack corrupted."},
      {"status by number of a missing entry", [] { at(19).issueStatusByNum(99999); },
       "Message number 99999 has no catalogue entry.\n"},
  };
  for (const Row& row : rows) {
    const std::size_t before = first_.count();
    row.issue();
    // Checked before the text, because last() would otherwise return the previous row's message
    // when nothing arrived. Exactly one more also rules out a double delivery.
    ASSERT_EQ(first_.count(), before + 1) << row.what;
    EXPECT_EQ(first_.last(), row.expected) << row.what;
    EXPECT_EQ(second_.last(), row.expected) << row.what;
  }
}

TEST_F(RoutingTest, PrintMsgReachesTheManagersPrintMsg) {
  // The overload with a number puts the 7 in the header, the one below without a number leaves it
  // out. File, line and revision do not show for warnings and errors.
  Port_MsgDispatcher::printMsg(Port_MsgMan::MsgWarning, L"Plain words.\n", 7, "Tool", "t.cpp", 3, "1.0");
  EXPECT_EQ(first_.last(), "WARNING:Tool:7 - Plain words.\n");
  Port_MsgDispatcher::printMsg(Port_MsgMan::MsgError, L"Again.\n", "Tool", "t.cpp", 4, "1.0");
  EXPECT_EQ(second_.last(), "ERROR:Tool - Again.\n");
  // A null text is dropped without reaching the managers' records, so the count stays at the two
  // messages above.
  Port_MsgDispatcher::printMsg(Port_MsgMan::MsgError, nullptr, "Tool", "t.cpp", 4, "1.0");
  EXPECT_EQ(first_.count(), 2u);
}

TEST_F(RoutingTest, SnapshotsKeepTheSetOfTheirTime) {
  RecordingManager third("third");
  // Taken before third is added, so it must still hold two managers after the dispatcher's own set
  // has grown to three.
  const Port_MsgManList before = Port_MsgDispatcher::getAllMsgMans();
  ASSERT_EQ(Port_MsgDispatcher::addMsgMan(&third), 1);
  EXPECT_EQ(Port_MsgDispatcher::addMsgMan(&third), 0) << "registered twice";
  EXPECT_EQ(Port_MsgDispatcher::addMsgMan(nullptr), 0);
  const Port_MsgManList after = Port_MsgDispatcher::getAllMsgMans();
  ASSERT_EQ(before.getNumElements(), 2);
  ASSERT_EQ(after.getNumElements(), 3);
  std::vector<Port_MsgMan*> listed;
  for (auto it = after.begin(); it != after.end(); ++it) listed.push_back(*it);
  // The list runs in order of registration: the fixture added first_ and second_, then came third.
  EXPECT_EQ(listed, (std::vector<Port_MsgMan*>{&first_, &second_, &third}));
  EXPECT_EQ(Port_MsgDispatcher::containsMsgMan(&third), 1);
  // The first removal answers 1, a repeated one 0. It comes before third goes out of scope, since
  // the dispatcher was given the address of this local.
  EXPECT_EQ(Port_MsgDispatcher::removeMsgMan(&third), 1);
  EXPECT_EQ(Port_MsgDispatcher::removeMsgMan(&third), 0);
  EXPECT_EQ(Port_MsgDispatcher::containsMsgMan(&third), 0);
  EXPECT_EQ(Port_MsgDispatcher::getAllMsgMans().getNumElements(), 2);
  at(1).issueError("Bad index.\n");
  EXPECT_EQ(third.count(), 0u);
}

TEST_F(RoutingTest, TheDefaultManagerComesFirstAndStaysTheSame) {
  // The fixture has taken the default manager out, so adding it makes three. getDefaultMsgMan
  // returns the same pointer whether or not it is registered.
  Port_MsgDispatcher::addMsgMan(defaultManager_);
  const Port_MsgManList all = Port_MsgDispatcher::getAllMsgMans();
  EXPECT_EQ(Port_MsgDispatcher::getDefaultMsgMan(), defaultManager_);
  EXPECT_EQ(all.getNumElements(), 3);
  EXPECT_NE(dynamic_cast<Port_MsgManDefault*>(defaultManager_), nullptr);
  // Restores the state the fixture set up; TearDown then registers the default manager again.
  Port_MsgDispatcher::removeMsgMan(defaultManager_);
}

TEST_F(RoutingTest, DisabledManagersAndDispatcherGetOnlyFatalMessages) {
  second_.disable();
  at(1).issueError("Bad index.\n");
  EXPECT_EQ(first_.count(), 1u);
  EXPECT_EQ(second_.count(), 0u);
  // An empty argument list will do for both fatal calls below, as their formats have no
  // conversions that would read from it.
  va_list none{};
  // This call returns, so the test can go on and look at the exit value 23. Here first_ holds two
  // messages, the error and this one, and second_ holds its first.
  Port_MsgDispatcher::issueFatalMsg(kModule, "f.cpp", 2, kRev, 23, "Bad element size.\n", none);
  EXPECT_EQ(second_.count(), 1u) << "fatal messages reach disabled managers";
  EXPECT_EQ(Port_MsgDispatcher::getExitVal(), 23) << "the fatal exit code is kept for the abort";
  second_.enable();

  // Switching off the dispatcher stops issued messages and printMsg alike: first_ stays at 2
  // through both calls. The user fatal message still passes and makes it 3, and the error after
  // enable() makes it 4.
  Port_MsgDispatcher::disable();
  EXPECT_EQ(Port_MsgDispatcher::isEnabled(), 0);
  at(3).issueError("Bad index.\n");
  Port_MsgDispatcher::printMsg(Port_MsgMan::MsgWarning, L"w\n", kModule, "f.cpp", 4, kRev);
  EXPECT_EQ(first_.count(), 2u);
  Port_MsgDispatcher::issueUserFatalMsg(kModule, "f.cpp", 5, kRev, 19, "Bad index.\n", none);
  EXPECT_EQ(first_.count(), 3u);
  Port_MsgDispatcher::enable();
  EXPECT_EQ(Port_MsgDispatcher::isEnabled(), 1);
  at(6).issueError("Bad index.\n");
  EXPECT_EQ(first_.count(), 4u);
}

TEST_F(RoutingTest, HeaderWordsOnePerType) {
  // Types 0 to 8 have a word. The values 9 and -1 lie just outside that range and must give a null
  // pointer; the table keeps plain ints so that they can be cast.
  const std::pair<int, const wchar_t*> rows[] = {
      {0, L"ERROR"},       {1, L"WARNING"},     {2, L"STATUS"},     {3, L"DEBUG"},     {4, L"INTERNAL_ERROR"},
      {5, L"FATAL_ERROR"}, {6, L"USER_ERROR"},  {7, L"INFO"},       {8, L"EXCEPTION"}, {9, nullptr},
      {-1, nullptr}};
  for (const auto& [type, word] : rows) {
    const wchar_t* got = Port_MsgDispatcher::getMsgHeader(static_cast<Port_MsgMan::MsgType>(type));
    if (word == nullptr) EXPECT_EQ(got, nullptr) << type;
    else EXPECT_STREQ(got, word) << type;
  }
}

TEST_F(RoutingTest, CountsAreTheHighestOverTheManagers) {
  // Done before anything is issued, so that the managers' warning counts differ: 2 in first_ and 0
  // in second_.
  second_.turnOffMsg(Port_MsgMan::MsgWarning);
  for (int i = 0; i < 3; ++i) at(i).issueError("Bad index.\n");
  for (int i = 0; i < 2; ++i) at(i).issueWarning("w %d\n", i);
  at(9).issueStatus("s\n");
  at(9).issueInfo("i\n");
  at(9).issueDebug("d\n");
  at(9).issueInternal("n\n");
  // Both managers saw the three errors. The answer 3 shows that the highest count is taken, as a
  // sum would give 6.
  EXPECT_EQ(Port_MsgDispatcher::getErrCount(true), 3);
  EXPECT_EQ(Port_MsgDispatcher::getWarnCount(true), 2) << "the second manager saw none";
  EXPECT_EQ(second_.getWarnCount(), 0);
  EXPECT_EQ(Port_MsgDispatcher::getErrCount(false), defaultManager_->getErrCount())
      << "false: the default manager's own count";
  EXPECT_EQ(Port_MsgDispatcher::getStatCount(), 1);
  EXPECT_EQ(Port_MsgDispatcher::getInfoCount(true), 1);
  EXPECT_EQ(Port_MsgDispatcher::getDbgCount(), 1);
  EXPECT_EQ(Port_MsgDispatcher::getIntCount(), 1);
  EXPECT_EQ(Port_MsgDispatcher::getFatalCount(), 0);
  // A reset goes to both registered managers and touches one kind of counter, which is why the
  // status count is still 1 further down.
  Port_MsgDispatcher::resetErrCount();
  Port_MsgDispatcher::resetWarnCount();
  EXPECT_EQ(first_.getErrCount(), 0);
  EXPECT_EQ(second_.getErrCount(), 0);
  EXPECT_EQ(Port_MsgDispatcher::getWarnCount(true), 0);
  EXPECT_EQ(Port_MsgDispatcher::getStatCount(), 1) << "other counters stay";
  Port_MsgDispatcher::resetStatCount();
  Port_MsgDispatcher::resetInfoCount();
  Port_MsgDispatcher::resetDbgCount();
  Port_MsgDispatcher::resetIntCount();
  Port_MsgDispatcher::resetFatalCount();
  Port_MsgDispatcher::resetUserFatalCount();
  // Counts do not go below zero, so a sum of 0 shows that the four counters were each cleared.
  EXPECT_EQ(Port_MsgDispatcher::getStatCount() + Port_MsgDispatcher::getInfoCount(true) +
                Port_MsgDispatcher::getDbgCount() + Port_MsgDispatcher::getIntCount(),
            0);
}

TEST_F(RoutingTest, LineWidthReachesEveryManager) {
  Port_MsgDispatcher::setMaxLineWidth(40);
  EXPECT_EQ(first_.getMaxLineWidth(), 40);
  EXPECT_EQ(second_.getMaxLineWidth(), 40);
  at(1).issueError("one two three four five six seven eight nine ten eleven\n");
  // The header takes 20 characters and "one two three four" 18, making 38; " five" would make 43,
  // over the limit of 40. The second line, with its indent of three, comes to 39 and fits.
  EXPECT_EQ(first_.last(), "ERROR:Portability - one two three four|   five six seven eight nine ten eleven\n");
}

// A manager that, when the dispatcher calls the chosen operation, removes
// another manager from the dispatcher, or itself when given none.
class RemovingManager : public RecordingManager {
 public:
  // Each value names the one override in which the removal happens; the other overrides then act
  // as in the base class.
  enum class On { Width, TurnOn, Count, Reset, Message };
  RemovingManager(On on, Port_MsgMan* victim) : RecordingManager("removing"), on_(on), victim_(victim) {}
  // The base class does its work first, here and in the other overrides that change state, so the
  // operation is complete when the removal begins.
  void setMaxLineWidth(int width) override {
    RecordingManager::setMaxLineWidth(width);
    if (on_ == On::Width) removeVictim();
  }
  void turnOnMsg(MsgType type) override {
    RecordingManager::turnOnMsg(type);
    if (on_ == On::TurnOn) removeVictim();
  }
  int getErrCount() const override {
    // The counter is const but removing records its answer in the object. The cast is allowed
    // because the managers in this test are not const objects.
    if (on_ == On::Count) const_cast<RemovingManager*>(this)->removeVictim();
    return RecordingManager::getErrCount();
  }
  void resetErrCount() override {
    RecordingManager::resetErrCount();
    if (on_ == On::Reset) removeVictim();
  }
  void msgError(const char* module, const char* file, int line, const char* revision, const char* fmt,
                va_list args) override {
    RecordingManager::msgError(module, file, line, revision, fmt, args);
    if (on_ == On::Message) removeVictim();
  }
  unsigned char removed = 2;  // what removeMsgMan answered; 2 while not called

 private:
  void removeVictim() {
    // Removes once. A second call would get 0 from the dispatcher and overwrite the 1 that the
    // test looks for.
    if (removed == 2) removed = Port_MsgDispatcher::removeMsgMan(victim_ != nullptr ? victim_ : this);
  }
  On on_;
  Port_MsgMan* victim_;
};

// Managers may call back into the dispatcher from inside any call of the
// dispatcher into them: removing a manager there returns at once. Before,
// the dispatcher waited for its own call to end, for ever.
TEST_F(RoutingTest, AManagerMayRemoveManagersFromInsideTheDispatchersCalls) {
  struct Row {
    const char* what;
    RemovingManager::On on;
    std::function<void()> trigger;
  };
  // Each trigger is a dispatcher call that leads into the override chosen by on; "warning=on", for
  // example, ends in turnOnMsg.
  const Row rows[] = {
      {"setMaxLineWidth", RemovingManager::On::Width, [] { Port_MsgDispatcher::setMaxLineWidth(90); }},
      {"turnOnMsg", RemovingManager::On::TurnOn,
       [] { EXPECT_TRUE(Port_MsgDispatcher::controlMessageProcessing("warning=on")); }},
      {"a counter", RemovingManager::On::Count, [] { Port_MsgDispatcher::getErrCount(true); }},
      {"a reset", RemovingManager::On::Reset, [] { Port_MsgDispatcher::resetErrCount(); }},
      {"a message", RemovingManager::On::Message, [] { at(1).issueError("Removing.\n"); }},
  };
  for (const Row& row : rows) {
    for (bool itself : {false, true}) {
      // New managers for each pass, so removed starts at 2 again. Both outlive the trigger, so a
      // manager that removes itself loses its registration while its method runs, not its storage.
      RecordingManager victim("victim");
      RemovingManager remover(row.on, itself ? nullptr : &victim);
      ASSERT_EQ(Port_MsgDispatcher::addMsgMan(&victim), 1);
      ASSERT_EQ(Port_MsgDispatcher::addMsgMan(&remover), 1);
      row.trigger();
      // 1 shows two things: the override was reached, as it would still be 2 otherwise, and the
      // manager was registered when it was removed.
      EXPECT_EQ(remover.removed, 1) << row.what << (itself ? " (itself)" : "");
      EXPECT_EQ(Port_MsgDispatcher::containsMsgMan(itself ? static_cast<Port_MsgMan*>(&remover) : &victim), 0)
          << row.what;
      // One of the two is already gone and its removal changes nothing. The other has to leave
      // before both locals are destroyed at the end of the pass.
      Port_MsgDispatcher::removeMsgMan(&victim);
      Port_MsgDispatcher::removeMsgMan(&remover);
      // A further message proves that the dispatcher still delivers to the managers that stayed
      // after the set changed in the middle of a call.
      at(2).issueError("After %s.\n", row.what);
      EXPECT_EQ(first_.last(), "ERROR:Portability - After " + std::string(row.what) + ".\n");
    }
  }
}

// Eight threads issue while a ninth keeps registering, removing and
// destroying managers: every message reaches the managers that stay, whole,
// and a removed manager is never called after removeMsgMan returns.
TEST_F(RoutingTest, EightThreadsIssueWhileManagersComeAndGo) {
  constexpr int kThreads = 8;
  constexpr int kEach = 300;
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop.load()) {
      // Held on the heap so that its memory is released at a chosen moment, right after the
      // removal.
      auto passing = std::make_unique<RecordingManager>("passing");
      Port_MsgDispatcher::addMsgMan(passing.get());
      // Gives the issuing threads a chance to run while the passing manager is registered.
      std::this_thread::yield();
      ASSERT_EQ(Port_MsgDispatcher::removeMsgMan(passing.get()), 1);
      passing.reset();  // a late call would touch freed memory
    }
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied, since the loop changes its own t while the threads run.
    workers.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) at(i).issueError("Thread %d message %d.\n", t, i);
    });
  }
  // The workers finish first, so managers come and go during the whole of the issuing. The churn
  // thread is joined before stop, which it reads, goes out of scope.
  for (std::thread& w : workers) w.join();
  stop.store(true);
  churn.join();
  const std::vector<std::string> got = first_.messages();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kThreads * kEach));
  // next[t] is the number expected next from thread t: after its messages 0 and 1 it is 2. Threads
  // may mix freely, but with 2400 messages in total and each thread counting up from 0, none can
  // be lost or repeated.
  std::vector<int> next(kThreads, 0);
  for (const std::string& m : got) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(m.c_str(), "ERROR:Portability - Thread %d message %d.\n", &t, &i), 2) << m;
    // Must stop the test on a bad number, because t is used as an index in the next line.
    ASSERT_TRUE(t >= 0 && t < kThreads) << m;
    EXPECT_EQ(i, next[t]++) << "messages of one thread keep their order";
    // sscanf answers 2 once both numbers are read, whatever follows them, so the full comparison
    // is what finds a damaged ending.
    EXPECT_EQ(m, "ERROR:Portability - Thread " + std::to_string(t) + " message " + std::to_string(i) + ".\n");
  }
  EXPECT_EQ(second_.count(), got.size());
}

}  // namespace
}  // namespace dispatcher_test
