// Port::Process with real children: this program in its helper modes,
// /bin/sh and sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "ProcessTestSupport.h"
#include "vexmar/process/Process.h"

namespace {

using namespace std::chrono_literals;
using process_test::CollectInto;
using process_test::HelperArgs;
using process_test::Record;
using Port::Process;

// The caller owns the message array. No message gives a null pointer, shown as "(none)".
std::wstring Errmsg(const Process& p) {
  std::unique_ptr<wchar_t[]> text(p.GetProcessErrmsg());
  return text ? std::wstring(text.get()) : std::wstring(L"(none)");
}

// Waits for a watched run to leave the Running state. The result says nothing about success, so
// callers check the status afterwards.
bool EndsRunning(const Process& p) {
  return process_test::Eventually([&p] { return p.ChildProcStatus() != Process::Running; });
}

TEST(ProcessStatus, NothingRunYet) {
  Process p;
  // Before a run every question has a defined answer: 0xFFFFFFFF for the id, 0 for the exit code,
  // no message, and a refusal to write or terminate.
  EXPECT_EQ(p.ChildProcStatus(), Process::NotStarted);
  EXPECT_EQ(p.GetChildPID(), 0xFFFFFFFFul);
  EXPECT_EQ(p.GetChildRetcode(), 0);
  EXPECT_EQ(Errmsg(p), L"(none)");
  EXPECT_EQ(p.WriteToChild("x", 1), -1);
  EXPECT_FALSE(p.TerminateChildProc(true));
}

TEST(ProcessStatus, InvalidCommands) {
  const char* texts[] = {"", "prog \"never closed"};
  for (const char* text : texts) {
    Process p;
    // The command is judged before anything starts, and the answer stays readable as the status of
    // the object.
    EXPECT_EQ(p.Run(text, true, false), Process::InvalidCommand) << text;
    EXPECT_EQ(p.ChildProcStatus(), Process::InvalidCommand) << text;
    EXPECT_EQ(Errmsg(p), L"Invalid command line.") << text;
  }
  Process p;
  EXPECT_EQ(p.Run(0, nullptr, true, false), Process::InvalidCommand);
  EXPECT_EQ(p.RunNoWindow(nullptr, nullptr, 0, true, false, false), Process::InvalidCommand);
}

TEST(ProcessStatus, MissingProgramFailsWithTheSystemText) {
  Process p;
  // The failed start is reported by Run itself, with the system's reason, and not as the exit code
  // of a child. A path and a name looked up on PATH behave alike.
  EXPECT_EQ(p.Run("/nonexistent/dir/prog -x", true, false), Process::Failed);
  EXPECT_EQ(p.GetChildPID(), 0xFFFFFFFFul);
  EXPECT_EQ(Errmsg(p), L"/nonexistent/dir/prog: No such file or directory");
  EXPECT_EQ(p.RunNoWindow("no_such_program_on_path_17", nullptr, 0, true, false, false), Process::Failed);
  EXPECT_EQ(Errmsg(p), L"no_such_program_on_path_17: No such file or directory");
}

TEST(ProcessExit, CodesOfEveryForm) {
  HelperArgs exit3({"exit", "3"});
  Process p;
  EXPECT_EQ(p.Run(exit3.argc(), exit3.argv(), true, false), Process::Finished);
  EXPECT_EQ(p.GetChildRetcode(), 3);
  EXPECT_NE(p.GetChildPID(), 0xFFFFFFFFul);
  EXPECT_NE(p.GetChildPID(), Process::GetParentPID());
  EXPECT_EQ(p.RunNoWindow(exit3.text().c_str(), true, false), Process::Finished);
  EXPECT_EQ(p.GetChildRetcode(), 3);
  // Nothing here asks for the shell detection, so the text is split into three arguments and the
  // quotes around "exit 7" are removed before sh gets it.
  EXPECT_EQ(p.Run("/bin/sh -c \"exit 7\"", true, false), Process::Finished);
  EXPECT_EQ(p.GetChildRetcode(), 7);
}

TEST(ProcessExit, SignalsMapToCrashAndAbortCodes) {
  const struct {
    const char* signal;
    int code;
    bool abort;
    bool crash;
  } cases[] = {
      {"2", static_cast<int>(0xC000013Au), true, false},
      {"9", static_cast<int>(0xC0000009u), false, true},
      {"11", static_cast<int>(0xC000000Bu), false, true},
  };
  for (const auto& c : cases) {
    HelperArgs dies({"signal", c.signal});
    Process p;
    EXPECT_EQ(p.Run(dies.argc(), dies.argv(), true, false), Process::Finished) << c.signal;
    EXPECT_EQ(p.GetChildRetcode(), c.code) << c.signal;
    EXPECT_EQ(Process::IsAbortExitCode(p.GetChildRetcode()), c.abort) << c.signal;
    EXPECT_EQ(Process::IsCrashExitCode(p.GetChildRetcode()), c.crash) << c.signal;
  }
}

TEST(ProcessExit, CodeClassificationTable) {
  const struct {
    unsigned int code;
    bool abort;
    bool crash;
  } cases[] = {{0xC000013A, true, false}, {0xC0000005, false, true}, {0x80000003, false, true},
               {0x40000015, false, true}, {1, false, false},         {0, false, false},
               {199, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Process::IsAbortExitCode(static_cast<int>(c.code)), c.abort) << std::hex << c.code;
    EXPECT_EQ(Process::IsCrashExitCode(static_cast<int>(c.code)), c.crash) << std::hex << c.code;
  }
}

// 16 MiB through the pipe, whole and in order, at both kinds of poll interval.
TEST(ProcessOutput, SixteenMebibytesWholeAndInOrder) {
  constexpr std::size_t kSize = 16u << 20;
  // Zero collects the output until the end, and 200 passes it on in steps. Both have to empty the
  // pipe while the child writes, as 16 MiB do not fit into it.
  for (unsigned int poll : {0u, 200u}) {
    HelperArgs writer({"write", std::to_string(kSize)});
    auto record = std::make_shared<Record>();
    Process p;
    ASSERT_EQ(p.Run(writer.argc(), writer.argv(), CollectInto(record), poll, true, false, false),
              Process::Finished)
        << poll;
    EXPECT_EQ(p.GetChildRetcode(), 0);
    ASSERT_EQ(record->text.size(), kSize) << poll;
    // kSize means that no byte differs. Stopping at the first wrong one gives its offset in the
    // failure message.
    std::size_t wrong = kSize;
    for (std::size_t i = 0; i < kSize && wrong == kSize; ++i)
      if (record->text[i] != process_test::PatternByte(i)) wrong = i;
    EXPECT_EQ(wrong, kSize) << "first wrong byte at poll interval " << poll;
    ASSERT_FALSE(record->calls.empty());
    EXPECT_TRUE(record->calls.back().last);
    EXPECT_TRUE(record->destroyed);
    if (poll == 0) {
      ASSERT_EQ(record->calls.size(), 1u) << "all output at the end in one call";
      EXPECT_TRUE(record->calls[0].hasText);
    } else {
      EXPECT_GT(record->calls.size(), 2u) << "output passed on as it arrives";
      // Only the closing call may say last, or a receiver would stop listening too early.
      for (std::size_t i = 0; i + 1 < record->calls.size(); ++i) EXPECT_FALSE(record->calls[i].last);
    }
  }
}

TEST(ProcessOutput, NoOutputGivesOneNullTextWithLast) {
  HelperArgs quiet({"exit", "0"});
  auto record = std::make_shared<Record>();
  Process p;
  ASSERT_EQ(p.Run(quiet.argc(), quiet.argv(), CollectInto(record), 0, true, false, false), Process::Finished);
  // A receiver can rely on a closing call even when the child wrote nothing.
  ASSERT_EQ(record->calls.size(), 1u);
  EXPECT_FALSE(record->calls[0].hasText);
  EXPECT_TRUE(record->calls[0].last);
}

TEST(ProcessOutput, StandardErrorAndCarriageReturns) {
  HelperArgs both({"both"});
  auto record = std::make_shared<Record>();
  Process p;
  ASSERT_EQ(p.Run(both.argc(), both.argv(), CollectInto(record), 0, true, false, false), Process::Finished);
  EXPECT_EQ(record->text, "to-stdout\nto-stderr\n");

  // A second run on the same object is allowed because the first was synchronous and is over.
  HelperArgs crlf({"crlf"});
  auto cr = std::make_shared<Record>();
  ASSERT_EQ(p.Run(crlf.argc(), crlf.argv(), CollectInto(cr), 0, true, false, false), Process::Finished);
  EXPECT_EQ(cr->text, "a\nbc");
}

TEST(ProcessOutput, ReceiverIsWaitedOnAtEveryStep) {
  // A child of 120 milliseconds at an interval of 20 leaves room for about six steps. Two are
  // asked for, so a slow machine does not fail the test.
  HelperArgs nap({"sleep", "120"});
  auto record = std::make_shared<Record>();
  Process p;
  ASSERT_EQ(p.Run(nap.argc(), nap.argv(), CollectInto(record), 20, true, false, false), Process::Finished);
  EXPECT_GE(record->waits, 2);
  // Every step that is not the last ends with a null text.
  ASSERT_GE(record->calls.size(), 2u);
  EXPECT_FALSE(record->calls.front().hasText);
  EXPECT_FALSE(record->calls.front().last);
}

// A descendant that keeps the pipe open does not hold the run up: the run
// is over while the descendant still lives.
TEST(ProcessOutput, RunEndsWithTheChildNotWithThePipe) {
  // The shell starts a sleep in the background, which inherits the pipe, prints its id and ends at
  // once.
  const char* argv[] = {"/bin/sh", "-c", "sleep 3 & echo $!", nullptr};
  auto record = std::make_shared<Record>();
  Process p;
  ASSERT_EQ(p.Run(3, argv, CollectInto(record), 0, true, false, false), Process::Finished);
  const std::vector<std::string> lines = process_test::Lines(record->text);
  ASSERT_EQ(lines.size(), 1u) << record->text;
  // Had Run waited for the end of the pipe, the sleep of three seconds would be over by now.
  EXPECT_FALSE(process_test::IsGone(std::stol(lines[0]))) << "the pipe's holder still runs";
}

TEST(ProcessShell, TextAndVectorThroughTheShell) {
  auto text = std::make_shared<Record>();
  Process p;
  // The | in the text sends it to the shell, which sets up both programs.
  ASSERT_EQ(p.Run("echo one two | tr o 0", CollectInto(text), 0, true, false, false), Process::Finished);
  EXPECT_EQ(text->text, "0ne tw0\n");

  // No argument's content is run by the shell; operators still work.
  const char* argv[] = {"echo", "$(echo injected)", "a*b;x", "|", "tr", "a", "A"};
  auto vector = std::make_shared<Record>();
  // Of the seven arguments only | reaches the shell as an operator. tr turns the a of "a*b;x" into
  // A and finds no a in "$(echo injected)", so that text has to come back unchanged.
  ASSERT_EQ(p.Run(7, argv, CollectInto(vector), 0, true, false, false), Process::Finished);
  EXPECT_EQ(vector->text, "$(echo injected) A*b;x\n");

  // Quoted parts of a plain text reach the program without their quotes.
  auto quoted = std::make_shared<Record>();
  ASSERT_EQ(p.Run("/bin/sh -c \"echo 'a  b'\"", CollectInto(quoted), 0, true, false, false), Process::Finished);
  EXPECT_EQ(quoted->text, "a  b\n");
}

TEST(ProcessLimit, SynchronousRunEndsWithCodeZero) {
  // The limit is in milliseconds. The child is killed, yet a synchronous run reports Finished and
  // code 0, so the caller cannot tell this from a normal end by these two values.
  Process p(150);
  EXPECT_EQ(p.Run("sleep 20", true, false), Process::Finished);
  EXPECT_EQ(p.GetChildRetcode(), 0);
  // No waiting here: the child has to be gone when Run returns.
  EXPECT_TRUE(process_test::IsGone(static_cast<long>(p.GetChildPID())));
}

TEST(ProcessLimit, WatchedRunEndsWith199) {
  Process p(150);
  EXPECT_EQ(p.Run("sleep 20", false, false), Process::Running);
  ASSERT_TRUE(EndsRunning(p));
  // The same limit on a watched run shows as Failed with code 199, unlike the synchronous case
  // above.
  EXPECT_EQ(p.ChildProcStatus(), Process::Failed);
  EXPECT_EQ(p.GetChildRetcode(), 199);
}

TEST(ProcessWatched, OutcomeByExitCode) {
  // A watched run turns a nonzero exit code into Failed, while a synchronous one reports Finished
  // and leaves the code to the caller.
  const struct {
    const char* code;
    Process::PROCESS_STATUS status;
  } cases[] = {{"0", Process::Finished}, {"4", Process::Failed}};
  for (const auto& c : cases) {
    HelperArgs exits({"exit", c.code});
    auto record = std::make_shared<Record>();
    Process p;
    // Running, unless the watcher has already seen the quick child end.
    const auto started = p.Run(exits.argc(), exits.argv(), CollectInto(record), 10, false, false, false);
    EXPECT_TRUE(started == Process::Running || started == c.status) << started;
    ASSERT_TRUE(EndsRunning(p)) << c.code;
    EXPECT_EQ(p.ChildProcStatus(), c.status) << c.code;
    EXPECT_EQ(p.GetChildRetcode(), std::stoi(c.code));
    // The status may change before the receiver is deleted, so the deletion is waited for
    // separately.
    EXPECT_TRUE(record->waitFor([&] { return record->destroyed; })) << "the receiver is deleted";
  }
}

TEST(ProcessWatched, NothingStartsWhileAChildIsWatched) {
  Process p;
  ASSERT_EQ(p.Run("sleep 20", false, true), Process::Running);
  const unsigned long pid = p.GetChildPID();
  // Both calls are refused but answer differently: Run gives the status of the child being
  // watched, RunNoWindow gives NotStarted. The unchanged id shows that neither started anything.
  EXPECT_EQ(p.Run("sleep 1", true, false), Process::Running);
  EXPECT_EQ(p.RunNoWindow("sleep 1", true, false), Process::NotStarted);
  EXPECT_EQ(p.GetChildPID(), pid);
  EXPECT_TRUE(p.TerminateChildProc(true));
  ASSERT_TRUE(EndsRunning(p));
  HelperArgs exit5({"exit", "5"});
  // Once the watched child has ended, the object can be used again and reports the new child's
  // code.
  EXPECT_EQ(p.Run(exit5.argc(), exit5.argv(), true, false), Process::Finished);
  EXPECT_EQ(p.GetChildRetcode(), 5);
}

TEST(ProcessWatched, KillOnDestroyEndsTheChild) {
  // The id is kept outside the block because the object is gone when it is checked.
  unsigned long pid = 0;
  {
    Process p;
    ASSERT_EQ(p.Run("sleep 20", false, true), Process::Running);
    pid = p.GetChildPID();
    EXPECT_FALSE(process_test::IsGone(static_cast<long>(pid)));
  }
  // Checked without polling, so the destructor has to wait until the child is really gone.
  EXPECT_TRUE(process_test::IsGone(static_cast<long>(pid)));
}

// The watcher of an object destroyed without killOnDestroy keeps writing
// into state of its own (the sanitizer build checks the memory).
TEST(ProcessWatched, DestroyedObjectLeavesTheWatcherSafe) {
  HelperArgs slow({"write", "200000"});
  auto record = std::make_shared<Record>();
  unsigned long pid = 0;
  {
    auto p = std::make_unique<Process>(5000);
    // The start answers the status of the moment: Running, or Finished when
    // the watcher has already seen the child end.
    const auto status = p->Run(slow.argc(), slow.argv(), CollectInto(record), 1, false, false, false);
    ASSERT_TRUE(status == Process::Running || status == Process::Finished) << status;
    // The id has to be read before the block ends and destroys the object.
    pid = p->GetChildPID();
  }
  // With the object gone, the deletion of the receiver is the sign that the watcher has finished.
  ASSERT_TRUE(record->waitFor([&] { return record->destroyed; }));
  // The output has to be complete although its Process was destroyed while the child may still
  // have been writing.
  EXPECT_EQ(record->text.size(), 200000u);
  EXPECT_TRUE(process_test::Eventually([pid] { return process_test::IsGone(static_cast<long>(pid)); }));
}

TEST(ProcessInput, WriteToChildFeedsItsStandardInput) {
  for (bool vector : {false, true}) {
    HelperArgs echo({"echo"});
    auto record = std::make_shared<Record>();
    Process p;
    const auto status = vector ? p.Run(echo.argc(), echo.argv(), CollectInto(record), 5, false, true, true)
                               : p.Run(echo.text().c_str(), CollectInto(record), 5, false, true, true);
    // The helper blocks until it gets a line, so it cannot end before the write and Running is
    // certain here.
    ASSERT_EQ(status, Process::Running) << vector;
    EXPECT_EQ(p.WriteToChild("hello\n", 6), 6) << vector;
    ASSERT_TRUE(EndsRunning(p));
    // The helper's getline drops the line break and the helper adds its own, hence one "\n" in the
    // result.
    EXPECT_EQ(record->snapshot(), "got:hello\n") << vector;
    EXPECT_EQ(p.WriteToChild("more\n", 5), -1) << "the pipe is closed after the run";
  }
}

TEST(ProcessInput, NoPipeOrEmptyWriteGivesMinusOne) {
  HelperArgs nap({"sleep", "20000"});
  Process p;
  auto record = std::make_shared<Record>();
  // The last argument asks for a pipe to the child's standard input. Without it there is nothing
  // to write to.
  ASSERT_EQ(p.Run(nap.argc(), nap.argv(), CollectInto(record), 5, false, true, false), Process::Running);
  EXPECT_EQ(p.WriteToChild("x\n", 2), -1);
  HelperArgs echo({"echo"});
  Process piped;
  ASSERT_EQ(piped.Run(echo.argc(), echo.argv(), CollectInto(record), 5, false, true, true), Process::Running);
  // A pipe exists here, so the -1 comes from the zero length, and in the next check from the null
  // pointer. The echo helper still waits for its line and is ended when piped is destroyed.
  EXPECT_EQ(piped.WriteToChild("x\n", 0), -1);
  EXPECT_EQ(piped.WriteToChild(nullptr, 2), -1);
  EXPECT_TRUE(p.TerminateChildProc(true));
}

// A child that closed its input makes the write fail with -1, and this
// process is not ended by SIGPIPE.
TEST(ProcessInput, ClosedInputGivesMinusOneWithoutSigpipe) {
  HelperArgs closer({"close-stdin"});
  auto record = std::make_shared<Record>();
  Process p;
  ASSERT_EQ(p.Run(closer.argc(), closer.argv(), CollectInto(record), 5, false, true, true), Process::Running);
  // Without this wait the text could land in the pipe before the child closes it, and the write
  // would succeed.
  ASSERT_TRUE(record->waitFor([&] { return record->text == "closed\n"; }));
  // Writing to a pipe that nobody reads raises SIGPIPE, whose default action would end the whole
  // test program.
  EXPECT_EQ(p.WriteToChild("lost\n", 5), -1);
  EXPECT_TRUE(p.TerminateChildProc(true));
  ASSERT_TRUE(EndsRunning(p));
}

// A three-level tree of helpers, all gone after TerminateChildProc.
TEST(ProcessTerminate, WholeTreeIsEnded) {
  HelperArgs tree({"tree", "3"});
  auto record = std::make_shared<Record>();
  Process p;
  ASSERT_EQ(p.Run(tree.argc(), tree.argv(), CollectInto(record), 5, false, true, false), Process::Running);
  // The third line shows that the deepest level runs. Ending the tree earlier could miss a level
  // that had not started.
  ASSERT_TRUE(record->waitFor([&] { return process_test::Lines(record->text).size() == 3; }));
  std::set<long> pids;
  // The children are still alive, so a snapshot is taken instead of reading the record directly.
  for (const std::string& line : process_test::Lines(record->snapshot())) pids.insert(std::stol(line));
  ASSERT_EQ(pids.size(), 3u);
  // The first level is the direct child, and the other two are its descendants, which this process
  // did not start itself.
  EXPECT_TRUE(pids.count(static_cast<long>(p.GetChildPID())));
  EXPECT_TRUE(p.TerminateChildProc(false));
  ASSERT_TRUE(EndsRunning(p));
  EXPECT_EQ(p.GetChildRetcode(), 199);
  // Descendants may disappear a moment after the direct child, so every id is polled.
  for (long pid : pids)
    EXPECT_TRUE(process_test::Eventually([pid] { return process_test::IsGone(pid); })) << pid;
  EXPECT_FALSE(p.TerminateChildProc(true)) << "nothing left to end";
}

TEST(ProcessTerminate, SynchronousRunEndedFromItsReceiver) {
  // The receiver ends the run it watches once the child has said something.
  struct Stopper : Port::ChildOutput {
    // A plain pointer that owns nothing; the Process has to outlive the run that uses it.
    Process* process = nullptr;
    bool stopped = false;
    void OnOutput(const char* text, bool) override {
      // The flag keeps later output from ending the run a second time. If the call fails, the next
      // text tries again.
      if (text != nullptr && !stopped) stopped = process->TerminateChildProc(true);
    }
    void OnWait() override {}
  };
  HelperArgs tree({"tree", "1"});
  Process p;
  auto stopper = std::make_unique<Stopper>();
  // The pointer is set before the receiver is moved into Run, which then owns it.
  stopper->process = &p;
  // The interval must not be zero: output would then arrive at the end, and the receiver could not
  // stop a helper that sleeps for 20 seconds.
  ASSERT_EQ(p.Run(tree.argc(), tree.argv(), std::move(stopper), 5, true, false, false), Process::Finished);
  // Code 199 tells this end apart from a reached limit, which gives 0 in a synchronous run.
  EXPECT_EQ(p.GetChildRetcode(), 199);
}

}  // namespace
