// The halt table: every case runs in a table of its own (a fresh name in
// "VMR_HALT_TABLE"), with helper children as the processes of the suite.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "ProcessTestSupport.h"
#include "platform/SharedMemory.h"
#include "process/HaltTable.h"
#include "vexmar/process/Halt.h"

namespace {

using Port::detail::HaltSlot;
using Port::detail::HaltTable;
using process_test::CollectInto;
using process_test::HelperArgs;
using process_test::Record;
using Port::Process;

constexpr int kDeadPid = 2147480000;  // beyond any pid the system gives

// A table name used by one test only, removed at the end; its slots can be
// read and written directly.
class OwnTable {
 public:
  OwnTable() {
    // The counter separates the tables within one run of the program, and the process id in the
    // name separates runs that go on at the same time.
    static std::atomic<int> counter{0};
    name_ = "/vexmar-halt-unit-" + std::to_string(Process::GetParentPID()) + "-" + std::to_string(counter++);
    // The variable has to be set before a HaltTable is opened or a helper is started, because a
    // child takes over the environment as it is at its start. The unique_ptr lets it be set after
    // the name has been built.
    env_ = std::make_unique<process_test::ScopedEnv>("VMR_HALT_TABLE", name_);
    Port::platform::SharedBlockProblem problem;
    int error = 0;
    // Maps the same block that the tables and helpers open by name, so a write through slots_ is
    // seen by them at once, and the reverse.
    slots_ = static_cast<HaltSlot*>(
        Port::platform::OpenSharedBlock(name_.c_str(), Port::detail::kHaltTableSize, problem, error));
  }
  ~OwnTable() {
    Port::platform::CloseSharedBlock(slots_, Port::detail::kHaltTableSize);
    Port::platform::RemoveSharedBlock(name_.c_str());
  }
  HaltSlot* slots() { return slots_; }
  const std::string& name() const { return name_; }
  // Makes every slot look taken by one process. A live id gives a full table, a dead one a table
  // full of reusable slots. The lock and pending fields keep their values.
  void fill(int pid) {
    for (int i = 0; i < Port::detail::kHaltSlots; ++i) {
      slots_[i].inUse = 1;
      slots_[i].pid = pid;
      slots_[i].code = 4;
    }
  }
  // Both fields have to match, since a freed slot may still carry an old id. They are read through
  // load because helper processes write to the same memory.
  bool holds(long pid) {
    for (int i = 0; i < Port::detail::kHaltSlots; ++i)
      if (HaltTable::load(slots_[i].inUse) == 1 && HaltTable::load(slots_[i].pid) == pid) return true;
    return false;
  }

 private:
  std::string name_;
  std::unique_ptr<process_test::ScopedEnv> env_;
  HaltSlot* slots_ = nullptr;
};

// The text with every run of white space as one blank (messages are wrapped).
std::string Flat(const std::string& text) {
  std::string flat;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    // Drops a blank that follows a blank already written, so "a \n\tb" becomes "a b" and a message
    // can be searched for wherever it was wrapped.
    if (blank && !flat.empty() && flat.back() == ' ') continue;
    flat += blank ? ' ' : c;
  }
  return flat;
}

// Runs a helper to its end; its output (standard error included) and exit code.
struct Outcome {
  std::string text;
  int code;
  unsigned long pid;
};
// The run is synchronous, so the child has ended and the record is complete when its text is read.
// The limit of 20000 milliseconds keeps a hanging helper from blocking the tests.
Outcome RunHelper(std::vector<std::string> words) {
  HelperArgs args(std::move(words));
  auto record = std::make_shared<Record>();
  Process p(20000);
  p.Run(args.argc(), args.argv(), CollectInto(record), 0, true, false, false);
  return {record->text, p.GetChildRetcode(), p.GetChildPID()};
}

TEST(HaltCodes, HaltAndContinueSplit) {
  // The range goes past both ends on purpose: 1, 2 and 3 mean halt, and everything else tried, -1
  // included, means continue, so the two answers stay opposite.
  for (int code = -1; code <= 6; ++code) {
    const bool halt = code >= 1 && code <= 3;
    EXPECT_EQ(Port_Halt::CodeMeansHalt(code), halt) << code;
    EXPECT_EQ(Port_Halt::CodeMeansContinue(code), !halt) << code;
  }
}

TEST(HaltTableLayout, SlotsAreTwentyBytesFiveThousandInAll) {
  // Separate processes read the block through this struct, so size and offsets are part of the
  // format. 256 slots of 20 bytes make 5120.
  EXPECT_EQ(sizeof(HaltSlot), 20u);
  EXPECT_EQ(offsetof(HaltSlot, inUse), 4u);
  EXPECT_EQ(offsetof(HaltSlot, pid), 8u);
  EXPECT_EQ(offsetof(HaltSlot, pending), 12u);
  EXPECT_EQ(offsetof(HaltSlot, code), 16u);
  EXPECT_EQ(Port::detail::kHaltTableSize, 5120u);
}

TEST(HaltTableClaim, FreeStaleAndOwnPidSlots) {
  OwnTable table;
  ASSERT_NE(table.slots(), nullptr);
  HaltTable t;
  ASSERT_EQ(t.open().kind, Port::detail::HaltTableProblem::None);
  ASSERT_TRUE(t.shared());
  const int self = static_cast<int>(Process::GetParentPID());
  // Every slot now names a live process, which leaves slot 7, changed next, as the one that can be
  // claimed.
  table.fill(self);
  table.slots()[7].pid = kDeadPid;  // its owner has ended
  EXPECT_EQ(t.claim(1), 7) << "a slot of an ended process is free";
  EXPECT_EQ(table.slots()[7].pid, 1);
  EXPECT_EQ(table.slots()[7].code, 4);
  // Slot 7 now belongs to process 1, which lives as long as the system, so no slot is left and the
  // claim answers -1.
  EXPECT_EQ(t.claim(12345), -1) << "every slot held by a live process";

  // A claimer takes the first slot naming its pid and frees the others.
  table.slots()[9].pid = kDeadPid;
  // Two slots get an id that the claimer does not own, beside the many that carry its own.
  table.slots()[3].pid = 777777;
  table.slots()[200].pid = 777777;
  // Slot 0 is the first that names self and is kept. The later ones with the same id are leftovers
  // of one owner and are freed, as slot 1 shows with inUse 0 and pid -1, while slot 7 keeps its
  // other owner.
  EXPECT_EQ(t.claim(self), 0);
  EXPECT_EQ(table.slots()[1].inUse, 0);
  EXPECT_EQ(table.slots()[1].pid, -1);
  EXPECT_EQ(table.slots()[7].inUse, 1);
  t.release(0);
  EXPECT_EQ(table.slots()[0].inUse, 0);
}

TEST(HaltTableClaim, LockOfADeadHolderIsTakenOver) {
  OwnTable table;
  HaltTable t;
  ASSERT_EQ(t.open().kind, Port::detail::HaltTableProblem::None);
  table.slots()[0].lock = 1;  // held by a process that died holding it
  // The claim must not wait for ever on a lock that nobody will release, and it has to leave the
  // lock free for the next process.
  EXPECT_EQ(t.claim(4243), 0);
  EXPECT_EQ(table.slots()[0].lock, 0);
}

TEST(HaltTableSignal, SendAndDeliveryByPid) {
  OwnTable table;
  HaltTable t;
  ASSERT_EQ(t.open().kind, Port::detail::HaltTableProblem::None);
  const int self = static_cast<int>(Process::GetParentPID());
  ASSERT_GE(t.claim(self), 0);
  // With nothing pending, delivered answers 1 even though no code was sent.
  EXPECT_EQ(t.delivered(self), 1);
  t.send(self, 2);
  EXPECT_EQ(t.delivered(self), 0);
  EXPECT_EQ(table.slots()[0].code, 2);
  table.slots()[0].pending = 0;  // taken by the target
  EXPECT_EQ(t.delivered(self), 1);

  // An ended owner's slot takes nothing and counts as delivered.
  table.slots()[5].inUse = 1;
  table.slots()[5].pid = kDeadPid;
  // A code for an ended process must not stay pending, or a sender that waits for delivery would
  // wait in vain.
  t.send(kDeadPid, 1);
  EXPECT_EQ(table.slots()[5].pending, 0);
  EXPECT_EQ(t.delivered(kDeadPid), 1);
  t.send(999999, 1);  // owns no slot: ignored
  EXPECT_EQ(t.delivered(999999), 1);
  // The list holds slots in use and skips free ones: slot 0 of the live claimer and slot 5, marked
  // stale because its owner is dead.
  const auto listed = t.list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_FALSE(listed[0].stale);
  EXPECT_TRUE(listed[1].stale);
  EXPECT_EQ(listed[1].index, 5);
}

TEST(HaltStartup, ProcessesClaimAndReleaseTheirSlots) {
  OwnTable table;
  const Outcome first = RunHelper({"halt-own"});
  EXPECT_EQ(first.text, "slot 0\n");
  EXPECT_EQ(first.code, 0);
  // The helper has ended through std::exit, so its slot has to be given back during that exit.
  EXPECT_FALSE(table.holds(static_cast<long>(first.pid))) << "released at the end";
  table.fill(kDeadPid);
  EXPECT_EQ(RunHelper({"halt-own"}).text, "slot 0\n") << "dead owners' slots are reused";
}

TEST(HaltStartup, TwoHundredFiftySixLiveSlotsEndTheNextProcess) {
  OwnTable table;
  // The id is that of a live process, so no slot may be taken over and the helper finds the table
  // full.
  table.fill(static_cast<int>(Process::GetParentPID()));
  const Outcome o = RunHelper({"halt-own"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(Flat(o.text).find("Unable to start program. Too many Vexmar processes."), std::string::npos)
      << o.text;
  // The process has to end at startup, before the helper mode prints its slot.
  EXPECT_EQ(o.text.find("slot"), std::string::npos);
}

TEST(HaltStartup, TableOpenToOthersIsRefused) {
  OwnTable table;
  // The name starts with a slash, so it can be appended to the directory directly. Write access
  // for others is the one bit that differs from a table of the owner alone.
  std::filesystem::permissions("/dev/shm" + table.name(), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::others_write);
  const Outcome o = RunHelper({"halt-own"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(Flat(o.text).find("belongs to another user or is open to others"), std::string::npos) << o.text;
  EXPECT_NE(o.text.find("slot 0"), std::string::npos) << "a private table";
  // A new shared block is filled with zeros, so a zero here shows that the helper claimed its slot
  // elsewhere.
  EXPECT_EQ(table.slots()[0].inUse, 0) << "the shared table is not touched";
}

TEST(HaltStartup, TableThatCannotBeOpenedGivesAPrivateOne) {
  // Slashes inside the name make it unusable for shared memory. The leading slash in the message
  // is added to the name given here.
  process_test::ScopedEnv name("VMR_HALT_TABLE", "no/such/dir/table");
  const Outcome o = RunHelper({"halt-own"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(Flat(o.text).find("The halt table /no/such/dir/table cannot be opened (error "), std::string::npos)
      << o.text;
  EXPECT_NE(o.text.find("slot 0"), std::string::npos) << "a private table";
}

// A table whose pages the system cannot give storage (here a full /dev/shm
// of the child's own, in a private mount namespace) fails to open, so the
// process warns and runs on a private table; before, its first write into
// the table ended it with SIGBUS. Making the namespace needs root.
TEST(HaltStartup, TableWithoutStorageGivesAPrivateOne) {
  process_test::ScopedEnv name("VMR_HALT_TABLE", "/vexmar-halt-full");
  // The file system holds 4096 bytes and the table needs 5120, so its storage cannot be given.
  // Exit code 77 marks a failed mount, and exec puts the helper in the shell's place, so that the
  // exit code is the helper's own.
  const std::string script = "mount -t tmpfs -o size=4k tmpfs /dev/shm || exit 77; exec " +
                             HelperArgs({"halt-own"}).text();
  // Private propagation keeps the mount inside the new namespace, so /dev/shm of the tests stays
  // as it is.
  const std::vector<std::string> words = {"unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script};
  std::vector<const char*> argv;
  // The pointers refer to the strings in words, which must stay unchanged until the run is over.
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  auto record = std::make_shared<Record>();
  Process p(20000);
  p.Run(static_cast<int>(words.size()), argv.data(), CollectInto(record), 0, true, false, false);
  const int code = p.GetChildRetcode();
  // A missing right shows either as 77 from the script or as a message of unshare itself, and the
  // test is skipped, not failed.
  if (code == 77 || record->text.find("unshare") != std::string::npos) {
    GTEST_SKIP() << "no private mount namespace here: " << record->text;
  }
  EXPECT_EQ(code, 0) << record->text;
  // Error 28 is ENOSPC on Linux.
  EXPECT_NE(Flat(record->text).find("The halt table /vexmar-halt-full cannot be opened (error 28"),
            std::string::npos)
      << record->text;
  EXPECT_NE(record->text.find("slot 0"), std::string::npos) << "a private table: " << record->text;
}

TEST(HaltSignals, PendingUntilCheckHaltTakesIt) {
  OwnTable table;
  const Outcome o = RunHelper({"halt-self"});
  // The first code is pending until CheckHalt takes it, which gives 0 because no handler is set.
  // The second reaches the handler as 3, and GetAction is back at 4 afterwards.
  EXPECT_EQ(o.text,
            "pending 0\nvalue 0\ndelivered 1\naction 3\nafter 4\nhalted 1\n");
  EXPECT_EQ(o.code, 0);
}

TEST(HaltSignals, ASignalCrossesProcesses) {
  OwnTable table;
  HelperArgs target({"halt-wait"});
  auto record = std::make_shared<Record>();
  Process waiting(20000);
  // This run is watched, not synchronous, so the test can start the sender while the target waits.
  ASSERT_EQ(waiting.Run(target.argc(), target.argv(), CollectInto(record), 1, false, true, false),
            Process::Running);
  // The full line shows that the target has set its handler; a code sent earlier could be taken
  // without one.
  ASSERT_TRUE(record->waitFor([&] { return record->text.find('\n') != std::string::npos; }));
  const std::string pid = std::to_string(waiting.GetChildPID());
  EXPECT_EQ(record->snapshot(), "ready " + pid + "\n");
  const Outcome sender = RunHelper({"halt-send", pid, "2"});
  EXPECT_EQ(sender.text, "delivered 1\n");
  // The receiver is deleted after its last output, so the text is complete and can be read without
  // a snapshot.
  ASSERT_TRUE(record->waitFor([&] { return record->destroyed; }));
  EXPECT_EQ(record->text, "ready " + pid + "\naction 2\n");
  EXPECT_EQ(waiting.GetChildRetcode(), 0);
}

TEST(HaltSignals, HaltValueOneExitsWithZeroAndReleasesTheSlot) {
  OwnTable table;
  const Outcome o = RunHelper({"halt-exit"});
  EXPECT_EQ(o.code, 0);
  // CheckHalt ends this helper in the middle of its mode, and the slot has to be released on that
  // way out as well.
  EXPECT_FALSE(table.holds(static_cast<long>(o.pid)));
}

TEST(HaltSignals, InterruptAfterStartReachesTheHandler) {
  OwnTable table;
  const Outcome o = RunHelper({"halt-sigint"});
  // The handler sees 4, the value that GetAction also gives in the halt-self helper after its code
  // is done.
  EXPECT_EQ(o.text, "action 4\n");
  EXPECT_EQ(o.code, 0);
}

}  // namespace
