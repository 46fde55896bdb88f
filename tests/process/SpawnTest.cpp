// UT_SPAWN with real programs and a fixture PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ProcessTestSupport.h"
#include "vexmar/process/Spawn.h"

namespace {

using process_test::HelperArgs;
namespace fs = std::filesystem;

TEST(Spawn, WaitsAndKeepsTheExitCode) {
  UT_SPAWN spawn;
  EXPECT_EQ(spawn.get_name(), nullptr);
  HelperArgs exit3({"exit", "3"});
  EXPECT_EQ(spawn.spawn_and_wait(exit3.argc(), exit3.argv()), UT_SPAWN::Success);
  EXPECT_EQ(spawn.get_child_retcode(), 3);
  EXPECT_EQ(spawn.get_child_sig(), 0);
  EXPECT_STREQ(spawn.get_name(), process_test::SelfPath().c_str());
  EXPECT_STREQ(spawn.errmsg(), "");
  EXPECT_EQ(spawn.spawn_and_wait("/bin/sh -c \"exit 6\""), UT_SPAWN::Success);
  EXPECT_EQ(spawn.get_child_retcode(), 6);
  // The shell puts its own process number in place of $$, so the child kills itself with signal 9
  // instead of exiting.
  EXPECT_EQ(spawn.spawn_and_wait("sh -c \"kill -9 $$\""), UT_SPAWN::Success);
  // A death by signal comes back through the exit code: 0xC0000000 with the signal number 9 in the
  // low bits. The cast is needed because the value lies above the largest positive int.
  // get_child_sig stays 0 even here.
  EXPECT_EQ(spawn.get_child_retcode(), static_cast<int>(0xC0000009u));
  EXPECT_EQ(spawn.get_child_sig(), 0);
}

TEST(Spawn, UnusableCommandLinesAreInternalErrors) {
  // Null, empty, blank and a quote left open: none of them yields a program name and arguments, so
  // the call fails before there is a system error to report.
  const char* texts[] = {nullptr, "", "   ", "prog \"never closed"};
  for (const char* text : texts) {
    UT_SPAWN spawn;
    EXPECT_EQ(spawn.spawn(text, 1), UT_SPAWN::Error) << (text ? text : "(null)");
    EXPECT_STREQ(spawn.errmsg(), "Internal spawn error.") << (text ? text : "(null)");
  }
  UT_SPAWN spawn;
  EXPECT_EQ(spawn.spawn(0, nullptr, 1), UT_SPAWN::Error);
  // One argument of 2100 characters makes the line too long for a run without wait (last argument
  // 0). The same vector then succeeds through spawn_and_wait, which shows that the length alone is
  // no error there.
  const std::string longArg(2100, 'x');
  const char* argv[] = {"true", longArg.c_str(), nullptr};
  EXPECT_EQ(spawn.spawn(2, argv, 0), UT_SPAWN::Error);
  EXPECT_STREQ(spawn.errmsg(), "Internal spawn error.");
  EXPECT_EQ(spawn.spawn_and_wait(2, argv), UT_SPAWN::Success) << "a waited run has no line limit";
}

TEST(Spawn, MissingProgramGivesNameAndSystemText) {
  UT_SPAWN spawn;
  // With and without wait the call itself reports the missing program, so a caller that doesn't
  // wait still learns of it. The text names the program without its argument -x.
  for (unsigned char wait : {0, 1}) {
    EXPECT_EQ(spawn.spawn("no_such_program_17 -x", wait), UT_SPAWN::Error);
    EXPECT_EQ(spawn.get_spawn_errno(), ENOENT);
    EXPECT_STREQ(spawn.errmsg(), "no_such_program_17:  No such file or directory");
  }
}

// Without wait the call returns while the program still runs: the mark it
// leaves at its end is not there yet, and comes later.
TEST(Spawn, WithoutWaitReturnsWhileTheProgramRuns) {
  const fs::path mark = fs::temp_directory_path() / ("port_spawn_mark_" + std::to_string(Port::Process::GetParentPID()));
  // A mark left by an earlier run would make the check right after the spawn fail.
  fs::remove(mark);
  // The sleep gives the check below 0.3 seconds to find the mark still missing.
  const std::string line = "sh -c \"sleep 0.3; touch " + mark.string() + "\"";
  UT_SPAWN spawn;
  EXPECT_EQ(spawn.spawn(line.c_str(), 0), UT_SPAWN::Success);
  EXPECT_FALSE(fs::exists(mark));
  EXPECT_STREQ(spawn.get_name(), "sh");
  // Polls for up to ten seconds, so a slow machine delays the test but doesn't fail it.
  EXPECT_TRUE(process_test::Eventually([&mark] { return fs::exists(mark); }));
  fs::remove(mark);
}

TEST(Spawn, CopiesAreIndependent) {
  UT_SPAWN first;
  HelperArgs exit4({"exit", "4"});
  first.spawn_and_wait(exit4.argc(), exit4.argv());
  // Taken while the code is 4. The next run of the first object ends with 0, which must not show
  // through in the copy.
  UT_SPAWN copy(first);
  first.spawn_and_wait("true");
  EXPECT_EQ(copy.get_child_retcode(), 4);
  EXPECT_EQ(first.get_child_retcode(), 0);
  copy = first;
  EXPECT_STREQ(copy.get_name(), "true");
}

// A directory of PATH that holds a program of the name without the right to
// run it: the search goes on; when nothing else is found the error is EACCES.
TEST(Spawn, PermissionDeniedOnPath) {
  const fs::path root = fs::temp_directory_path() / ("port_spawn_" + std::to_string(Port::Process::GetParentPID()));
  fs::create_directories(root / "locked");
  fs::create_directories(root / "open");
  std::ofstream(root / "locked" / "tool17") << "#!/bin/sh\nexit 1\n";
  // No execute bit is set for anyone, so even root is refused when it tries to run the file.
  fs::permissions(root / "locked" / "tool17", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(root / "open" / "tool17") << "#!/bin/sh\nexit 5\n";
  fs::permissions(root / "open" / "tool17", fs::perms::owner_all);

  UT_SPAWN spawn;
  {
    // PATH holds the locked folder alone until this block ends, then the old value comes back.
    process_test::ScopedEnv path("PATH", (root / "locked").string());
    EXPECT_EQ(spawn.spawn_and_wait("tool17"), UT_SPAWN::Error);
    EXPECT_EQ(spawn.get_spawn_errno(), EACCES);
    EXPECT_STREQ(spawn.errmsg(), "tool17:  Permission denied");
  }
  {
    // The locked folder comes first, so the search has to pass the refused file. Exit code 5
    // instead of 1 proves that the script in the second folder ran.
    process_test::ScopedEnv path("PATH", (root / "locked").string() + ":" + (root / "open").string());
    EXPECT_EQ(spawn.spawn_and_wait("tool17"), UT_SPAWN::Success);
    EXPECT_EQ(spawn.get_child_retcode(), 5);
  }
  fs::remove_all(root);
}

TEST(Spawn, ErrorTextsArePerThread) {
  UT_SPAWN failing;
  failing.spawn("no_such_program_17", 1);
  // The pointer is kept across the other thread's failure. With one buffer for the whole program
  // it would read "Internal spawn error." afterwards.
  const char* mine = failing.errmsg();
  std::string other;
  std::thread([&other] {
    UT_SPAWN internal;
    internal.spawn("", 1);
    other = internal.errmsg();
  }).join();
  EXPECT_EQ(other, "Internal spawn error.");
  EXPECT_STREQ(mine, "no_such_program_17:  No such file or directory");
}

}  // namespace
