#include "vexmar/files/FAM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "files/FAMImpl.h"
#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/streams/Stream.h"

namespace fs = std::filesystem;

namespace {

// Only a guard against a hang: every wait below ends as soon as the awaited
// callback arrives.
constexpr auto kPatience = std::chrono::seconds(20);

// Records the names it is called with; waits for a number of calls. An
// optional hook runs inside the call, on the polling thread.
class Recorder : public Port::FileCallback {
 public:
  bool operator()(const Port::StringBase<char>& name) override {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      names_.emplace_back(name.GetBuffer(), name.GetLength());
      hook = hook_;
    }
    changed_.notify_all();
    if (hook) hook();
    return true;
  }
  // True once at least `count` calls were made.
  bool waitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return names_.size() >= count; });
  }
  std::vector<std::string> names() {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }
  void setHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
  std::function<void()> hook_;
};

// A fresh folder per test, removed with everything in it.
class FAMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("port_fam_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    recorder_ = std::make_shared<Recorder>();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 public:

  std::string file(const std::string& name, const std::string& content = "hello") {
    const fs::path p = root_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string path(const std::string& name) const { return (root_ / name).string(); }
  static void append(const std::string& p, const std::string& more = " more") {
    std::ofstream(p, std::ios::binary | std::ios::app) << more;
  }
  // Replaces `p` at once by a new file of `content`.
  void replace(const std::string& p, const std::string& content) {
    const std::string fresh = p + ".new";
    std::ofstream(fresh, std::ios::binary) << content;
    fs::rename(fresh, p);
  }

  fs::path root_;
  std::shared_ptr<Recorder> recorder_;
};

using Action = std::function<void(FAMTest&, const std::string&)>;

struct ActionCase {
  const char* name;
  unsigned flags;
  Action action;
  std::size_t callbacks;  // on the subject
};

// Each action on a subject file beside a sentinel in the same folder. After
// the action the sentinel grows: its callback comes after whatever the
// action caused (events arrive in order, records are compared in the order
// they were added), so the callbacks seen up to the sentinel's are all the
// action gave.
TEST_F(FAMTest, ActionsOnRealFilesAgainstCallbacks) {
  const ActionCase cases[] = {
      {"growth, size", 2, [](FAMTest&, const std::string& p) { append(p); }, 1},
      {"growth, attributes only", 4, [](FAMTest&, const std::string& p) { append(p); }, 0},
      {"mode change, size only", 2,
       [](FAMTest&, const std::string& p) {
         fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
       },
       0},
      {"mode change, attributes", 4,
       [](FAMTest&, const std::string& p) {
         fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
       },
       1},
      {"a sibling touched", 6,
       [](FAMTest&, const std::string& p) {
         std::ofstream(fs::path(p).parent_path() / "sibling.txt") << "other bytes";
       },
       0},
      // Written over in place: a truncating rewrite passes through size 0,
      // which a comparison made between the two steps rightly reports.
      {"rewritten at the same size", 2,
       [](FAMTest&, const std::string& p) {
         std::fstream(p, std::ios::binary | std::ios::in | std::ios::out) << "HELLO";
       },
       0},
      {"modification time only", 6,
       [](FAMTest&, const std::string& p) {
         fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
       },
       0},
      {"a longer version renamed over it", 2,
       [](FAMTest& t, const std::string& p) { t.replace(p, "a longer version"); }, 1},
      {"deletion, size", 2, [](FAMTest&, const std::string& p) { fs::remove(p); }, 1},
      {"deletion, attributes", 4, [](FAMTest&, const std::string& p) { fs::remove(p); }, 1},
      {"moved away", 6,
       [](FAMTest&, const std::string& p) { fs::rename(p, p + ".away"); }, 1},
  };
  int n = 0;
  for (const ActionCase& c : cases) {
    const std::string dir = "case" + std::to_string(n++) + "/";
    const std::string subject = file(dir + "subject.txt");
    const std::string sentinel = file(dir + "sentinel.txt");
    auto recorder = std::make_shared<Recorder>();
    Port::FAM monitor;
    ASSERT_TRUE(monitor.MonitorFile(subject.c_str(), c.flags)) << c.name;
    ASSERT_TRUE(monitor.MonitorFile(sentinel.c_str(), Port::FAM::WatchSize)) << c.name;
    monitor.SetFileCallback(recorder);
    monitor.StartMonitor();
    c.action(*this, subject);
    append(sentinel);
    ASSERT_TRUE(recorder->waitFor(c.callbacks + 1)) << c.name;
    std::vector<std::string> expected(c.callbacks, subject);
    expected.push_back(sentinel);
    EXPECT_EQ(recorder->names(), expected) << c.name;
  }
}

TEST_F(FAMTest, DeletionAndReCreationGiveOneCallbackEach) {
  const std::string subject = file("subject.txt");
  const std::string sentinel = file("sentinel.txt");
  Port::FAM monitor;
  monitor.MonitorFile(subject.c_str(), Port::FAM::WatchSize);
  monitor.MonitorFile(sentinel.c_str(), Port::FAM::WatchSize);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  fs::remove(subject);
  ASSERT_TRUE(recorder_->waitFor(1));
  replace(subject, "back again");
  ASSERT_TRUE(recorder_->waitFor(2));
  append(sentinel);
  ASSERT_TRUE(recorder_->waitFor(3));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{subject, subject, sentinel}));
}

TEST_F(FAMTest, TwoFilesInOneFolderAndInTwo) {
  const std::string a = file("one/a.txt");
  const std::string b = file("one/b.txt");
  const std::string c = file("two/c.txt");
  Port::FAM monitor;
  for (const std::string& p : {a, b, c}) ASSERT_TRUE(monitor.MonitorFile(p.c_str(), 2));
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  append(b);
  ASSERT_TRUE(recorder_->waitFor(1));
  append(c);
  ASSERT_TRUE(recorder_->waitFor(2));
  append(a);
  ASSERT_TRUE(recorder_->waitFor(3));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{b, c, a}));
}

TEST_F(FAMTest, MonitorFileTwiceAndOfAMissingFile) {
  const std::string a = file("a.txt");
  Port::FAM monitor;
  EXPECT_TRUE(monitor.MonitorFile(a.c_str(), 2));
  EXPECT_FALSE(monitor.MonitorFile(a.c_str(), 4));
  EXPECT_THROW(monitor.MonitorFile(path("missing.txt").c_str(), 2), Port::FAMException);
  try {
    monitor.MonitorFile(path("missing.txt").c_str(), 2);
  } catch (const Port::FAMException& e) {
    EXPECT_STREQ(e.getSsName(), "Portability");
    EXPECT_STREQ(e.getFileName(), "Port_FAM");
  }
}

// Whatever the name, MonitorFile answers or throws FAMException.
TEST_F(FAMTest, AnyNameGivesAnAnswerOrTheException) {
  file("dir/a.txt");
  const std::string names[] = {
      "",
      path("dir"),
      path("dir") + "/",
      path("dir") + "\\a.txt",
      "C:\\no\\such\\file.txt",
      std::string(4000, 'x'),
      path("dir/") + std::string(4000, 'y'),
      "relative/missing.txt",
      "\\\\server\\share\\x",
  };
  for (const std::string& name : names) {
    Port::FAM monitor;
    try {
      monitor.MonitorFile(name.c_str(), 6);
    } catch (const Port::FAMException&) {
    }
    monitor.StartMonitor();
    EXPECT_TRUE(monitor.ExitMonitor()) << name.substr(0, 60);
  }
}

TEST_F(FAMTest, ARelativeNameIsTakenAgainstTheDirectoryOfTheCall) {
  const std::string a = file("rel/a.txt");
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  Port::FAM monitor;
  const bool added = monitor.MonitorFile("rel\\a.txt", 2);
  fs::current_path(before);
  ASSERT_TRUE(added);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  append(a);
  ASSERT_TRUE(recorder_->waitFor(1));
  EXPECT_EQ(recorder_->names(), std::vector<std::string>{"rel\\a.txt"});
}

TEST_F(FAMTest, ExitTwiceAndDestroyingUnstarted) {
  const std::string a = file("a.txt");
  {
    Port::FAM unstarted;
    unstarted.MonitorFile(a.c_str(), 2);
  }
  Port::FAM monitor;
  monitor.MonitorFile(a.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  EXPECT_TRUE(monitor.ExitMonitor());
  EXPECT_TRUE(monitor.ExitMonitor());
  // Ended: a restart after ResumeMonitor monitors again.
  monitor.ResumeMonitor();
  monitor.StartMonitor();
  append(a);
  ASSERT_TRUE(recorder_->waitFor(1));
  EXPECT_EQ(recorder_->names().size(), 1u);
}

// A second start ends the first thread: each change is reported once.
TEST_F(FAMTest, StartingAgainReplacesTheRunningThread) {
  const std::string a = file("a.txt");
  const std::string sentinel = file("sentinel.txt");
  Port::FAM monitor;
  monitor.MonitorFile(a.c_str(), 2);
  monitor.MonitorFile(sentinel.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  monitor.StartMonitor();
  monitor.StartMonitor();
  append(a);
  ASSERT_TRUE(recorder_->waitFor(1));
  append(sentinel);
  ASSERT_TRUE(recorder_->waitFor(2));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{a, sentinel}));
}

// Records added while running count from the next start.
TEST_F(FAMTest, AFileAddedWhileRunningCountsFromTheNextStart) {
  const std::string a = file("a.txt");
  const std::string late = file("late.txt");
  Port::FAM monitor;
  monitor.MonitorFile(a.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  EXPECT_TRUE(monitor.MonitorFile(late.c_str(), 2));
  append(late);
  append(a);
  ASSERT_TRUE(recorder_->waitFor(1));
  EXPECT_EQ(recorder_->names(), std::vector<std::string>{a});
  monitor.StartMonitor();
  append(late);
  ASSERT_TRUE(recorder_->waitFor(2));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{a, late}));
}

// Suspended, the thread drops notifications; resuming compares every
// record, so a change made meanwhile is reported then, once.
TEST_F(FAMTest, AChangeWhileSuspendedIsReportedOnResume) {
  const std::string a = file("a.txt");
  const std::string sentinel = file("sentinel.txt");
  Port::FAM monitor;
  monitor.SetPollingInterval(0);
  EXPECT_EQ(monitor.GetPollingInterval(), 0u);
  monitor.MonitorFile(a.c_str(), 2);
  monitor.MonitorFile(sentinel.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  monitor.SuspendMonitor();
  append(a);
  append(a, " and more");
  monitor.ResumeMonitor();
  ASSERT_TRUE(recorder_->waitFor(1));
  append(sentinel);
  ASSERT_TRUE(recorder_->waitFor(2));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{a, sentinel}));
  monitor.SetPollingInterval(250);
  EXPECT_EQ(monitor.GetPollingInterval(), 250u);
}

TEST_F(FAMTest, ACallbackSetWhileRunningTakesOver) {
  const std::string a = file("a.txt");
  Port::FAM monitor;
  monitor.MonitorFile(a.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  append(a);
  ASSERT_TRUE(recorder_->waitFor(1));
  auto second = std::make_shared<Recorder>();
  monitor.SetFileCallback(second);
  append(a);
  ASSERT_TRUE(second->waitFor(1));
  EXPECT_EQ(recorder_->names().size(), 1u);
  // Without a callback a change only updates the stored data.
  monitor.SetFileCallback(nullptr);
  append(a);
  monitor.SetFileCallback(second);
  append(a, "!");
  ASSERT_TRUE(second->waitFor(2));
}

// ~FAM waits for a callback that is running on the polling thread.
TEST_F(FAMTest, DestroyingWhileTheCallbackSleeps) {
  const std::string a = file("a.txt");
  std::atomic<bool> entered{false}, finished{false};
  recorder_->setHook([&] {
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  auto monitor = std::make_unique<Port::FAM>();
  monitor->MonitorFile(a.c_str(), 2);
  monitor->SetFileCallback(recorder_);
  monitor->StartMonitor();
  append(a);
  ASSERT_TRUE(recorder_->waitFor(1));
  monitor.reset();
  EXPECT_TRUE(entered.load());
  EXPECT_TRUE(finished.load()) << "the destructor returned before the callback";
}

// The callback may destroy its own monitor; the thread ends on return.
TEST_F(FAMTest, DestroyingFromTheCallback) {
  const std::string a = file("a.txt");
  const std::size_t before = Port::FAMImpl::liveCount();
  auto* monitor = new Port::FAM();
  std::mutex m;
  std::condition_variable cv;
  bool deleted = false;
  recorder_->setHook([&] {
    delete monitor;
    std::lock_guard<std::mutex> lock(m);
    deleted = true;
    cv.notify_all();
  });
  monitor->MonitorFile(a.c_str(), 2);
  monitor->SetFileCallback(recorder_);
  monitor->StartMonitor();
  EXPECT_EQ(Port::FAMImpl::liveCount(), before + 1);
  append(a);
  std::unique_lock<std::mutex> lock(m);
  ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return deleted; }));
  EXPECT_EQ(Port::FAMImpl::liveCount(), before);
}

// Connects a recording dispatcher for the test and gives its error messages.
class Errors {
 public:
  Errors() : dispatcher_(log_), connection_(&dispatcher_) {}
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const std::string& e : log_.entries())
      if (e.rfind("issueErrorMsg(", 0) == 0) out.push_back(e);
    return out;
  }

 private:
  test_support::NoDispatcher none_;
  testing_msg::CallLog log_;
  testing_msg::RecordingDispatcher dispatcher_;
  testing_msg::ScopedConnection connection_;
};

constexpr const char kCaught[] =
    "issueErrorMsg(Portability,Port_FAM,%,The file monitor's polling thread caught an exception: ";

bool isCaught(const std::string& entry, const std::string& text) {
  const std::string head(kCaught);
  const std::size_t cut = head.find('%');
  return entry.rfind(head.substr(0, cut), 0) == 0 &&
         entry.find(head.substr(cut + 1) + text) != std::string::npos;
}

TEST_F(FAMTest, AThrowingCallbackIsReportedAndTheThreadGoesOn) {
  Errors errors;
  const std::string a = file("a.txt");
  std::atomic<int> calls{0};
  recorder_->setHook([&] {
    if (++calls == 1) throw std::runtime_error("callback failed");
  });
  Port::FAM monitor;
  monitor.MonitorFile(a.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  append(a);
  ASSERT_TRUE(recorder_->waitFor(1));
  append(a);
  ASSERT_TRUE(recorder_->waitFor(2));
  monitor.ExitMonitor();
  const std::vector<std::string> said = errors.errors();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(isCaught(said[0], "callback failed\n")) << said[0];
}

// A directory that goes away takes its watch along; setting it again fails,
// which is reported, and the files of other folders are still watched.
TEST_F(FAMTest, ALostWatchThatCannotBeSetAgainIsReported) {
  Errors errors;
  const std::string gone = file("gone/a.txt");
  const std::string kept = file("kept/b.txt");
  Port::FAM monitor;
  monitor.MonitorFile(gone.c_str(), 2);
  monitor.MonitorFile(kept.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  fs::remove_all(path("gone"));
  ASSERT_TRUE(recorder_->waitFor(1));
  append(kept);
  ASSERT_TRUE(recorder_->waitFor(2));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{gone, kept}));
  monitor.ExitMonitor();
  bool reported = false;
  for (const std::string& e : errors.errors())
    reported = reported || isCaught(e, "Could Not Set Next Change Notification For File");
  EXPECT_TRUE(reported);
}

// A folder removed and made again is watched again: its file's return is
// reported at the next round (here the one a change elsewhere brings), in
// record order before that change.
TEST_F(FAMTest, AFolderThatComesBackIsWatchedAgain) {
  Errors errors;
  const std::string gone = file("gone/a.txt");
  const std::string kept = file("kept/b.txt");
  Port::FAM monitor;
  monitor.MonitorFile(gone.c_str(), 2);
  monitor.MonitorFile(kept.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  fs::remove_all(path("gone"));
  ASSERT_TRUE(recorder_->waitFor(1));
  file("staging/a.txt", "back");  // the folder returns whole, in one step
  fs::rename(path("staging"), path("gone"));
  append(kept);
  ASSERT_TRUE(recorder_->waitFor(3));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{gone, gone, kept}));
  append(gone);
  ASSERT_TRUE(recorder_->waitFor(4));
  EXPECT_EQ(recorder_->names().back(), gone);
}

// A folder renamed takes its files away from their names: a change, once.
// What happens in the folder at its new name is no longer reported, and a
// folder made anew under the old name is watched again.
TEST_F(FAMTest, AFolderRenamedAwayIsNoLongerWatchedUnderItsNewName) {
  Errors errors;
  const std::string moving = file("moving/a.txt");
  const std::string kept = file("kept/b.txt");
  Port::FAM monitor;
  monitor.MonitorFile(moving.c_str(), 2);
  monitor.MonitorFile(kept.c_str(), 2);
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  fs::rename(path("moving"), path("moved"));
  ASSERT_TRUE(recorder_->waitFor(1));
  append(path("moved/a.txt"));
  append(kept);
  ASSERT_TRUE(recorder_->waitFor(2));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{moving, kept}));
  file("staging/a.txt", "new");
  fs::rename(path("staging"), path("moving"));
  append(kept);
  ASSERT_TRUE(recorder_->waitFor(4));
  EXPECT_EQ(recorder_->names(), (std::vector<std::string>{moving, kept, moving, kept}));
  append(moving);
  ASSERT_TRUE(recorder_->waitFor(5));
  EXPECT_EQ(recorder_->names().back(), moving);
}

TEST_F(FAMTest, AFileWhoseFolderCannotBeWatchedIsReportedAtStart) {
  Errors errors;
  const std::string gone = file("gone/a.txt");
  const std::string kept = file("kept/b.txt");
  Port::FAM monitor;
  monitor.MonitorFile(gone.c_str(), 2);
  monitor.MonitorFile(kept.c_str(), 2);
  fs::remove_all(path("gone"));
  monitor.SetFileCallback(recorder_);
  monitor.StartMonitor();
  const std::vector<std::string> said = errors.errors();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("issueErrorMsg(Portability,Port_FAM,", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("Exception Occured While Starting Monitoring on File : " + gone + "\n"),
            std::string::npos)
      << said[0];
  append(kept);
  ASSERT_TRUE(recorder_->waitFor(1));
  EXPECT_EQ(recorder_->names(), std::vector<std::string>{kept});
}

}  // namespace
