/*
 * Checks the accounting of memory: the byte counters for monitored objects and for tracked
 * amounts, the report of the process size, and the way out when memory runs out. The counter tests
 * take a usage snapshot first and compare its getDelta(), so most results do not depend on what
 * was counted earlier in the process. Anything decided once per process, and any call that ends
 * the process, runs in a child through EXPECT_EXIT. The out-of-memory tests expect exit code 19 on
 * both routes, through a connected dispatcher and by direct printing.
 */
#include "vexmar/foundation/VmrAlloc.h"
#include "vexmar/memory/HeapMonitor.h"
#include "vexmar/memory/MemTracker.h"
#include "vexmar/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "vexmar/foundation/Thread.h"

#include "memory/MemoryImp.h"
#include "memory/MemoryManager.h"
#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"

// The out-of-memory tests need a malloc that gives null for an impossible
// size, which the address and thread sanitizers do only when asked to.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using Port::detail::MemoryManager;

// Too large for an allocator to satisfy. In the vmr_calloc case it is multiplied by 4, so that
// product no longer fits in size_t at all.
constexpr std::size_t kImpossible = SIZE_MAX / 2;

// Runs `body` in a child process that starts afresh (the monitor switch is
// decided once per process); the child reports a non-empty result as the
// failure text and exits 1.
void ExpectInFreshProcess(const std::function<std::string()>& body) {
  // The threadsafe style runs the test binary again for the child, whereas a plain fork would
  // inherit a switch the parent has already decided.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts any text on standard error, so the exit code alone decides; the
  // printed failure then appears in the report of the parent.
  EXPECT_EXIT(
      {
        const std::string failure = body();
        if (!failure.empty()) std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
        std::exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The tests expect exactly 24 bytes per object, which holds only while the monitor base adds
// nothing to the object's size.
struct Counted24 : Port::HeapMonitor {
  char bytes[24];
};
struct CountedNoLock24 : Port::HeapMonitorNoLock {
  char bytes[24];
};
struct alignas(16) Aligned16 : Port::HeapMonitor {
  long double value;
};

// Returns the first mismatch as text instead of using EXPECT, because it runs in the child, and an
// empty string on success. The deltas go 24, 96, 24, 0. The last check reads the absolute counter,
// so nothing else counted by Monitor may be alive in the process.
template <class Object, class Monitor, class Usage>
std::string CountsObjectSizes() {
  Usage before;
  Object* one = new Object;
  if (before.getDelta() != 24) return "one object: delta " + std::to_string(before.getDelta());
  Object* many = new Object[3];
  // Three objects add 72 bytes to the first 24, making 96; a length cookie counted in front of the
  // array would show up here.
  if (before.getDelta() != 24 + 3 * 24) {
    return "array: delta " + std::to_string(before.getDelta());
  }
  delete[] many;
  if (before.getDelta() != 24) return "array freed: delta " + std::to_string(before.getDelta());
  delete one;
  if (before.getDelta() != 0) return "all freed: delta " + std::to_string(before.getDelta());
  if (Monitor::getBytesAllocated() != 0) return "counter not back to 0";
  return {};
}

TEST(HeapMonitorTest, CountsObjectSizesWhileSwitchedOn) {
  ExpectInFreshProcess([] {
    ::setenv("VMR_MEM_MONITOR", "1", 1);
    std::string failure = CountsObjectSizes<Counted24, Port::HeapMonitor, Port::HeapMonitorUsage>();
    if (failure.empty()) {
      failure = CountsObjectSizes<CountedNoLock24, Port::HeapMonitorNoLock,
                                  Port::HeapMonitorNoLockUsage>();
    }
    if (!failure.empty()) return failure;
    auto* aligned = new Aligned16;  // the size header keeps the alignment
    // A header whose size is not a multiple of 16, say 8 bytes, would leave the object at an
    // address with remainder 8.
    const bool misaligned = reinterpret_cast<std::uintptr_t>(aligned) % 16 != 0;
    delete aligned;
    if (misaligned) return std::string("object behind the size header misaligned");
    // The decision stays for the process.
    ::unsetenv("VMR_MEM_MONITOR");
    // Taken after the variable is gone: the balanced pair must leave no trace and the kept object
    // must still count 24.
    Port::HeapMonitorUsage before;
    delete new Counted24;
    Counted24* kept = new Counted24;
    const long long delta = before.getDelta();
    delete kept;
    return delta == 24 ? std::string() : "switch revised: delta " + std::to_string(delta);
  });
}

TEST(HeapMonitorTest, CountsNothingWhenUnsetOrEmpty) {
  // The cast gives both list elements the same type, without which the type of the braced list
  // could not be deduced.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ExpectInFreshProcess([value] {
      if (value == nullptr) {
        ::unsetenv("VMR_MEM_MONITOR");
      } else {
        ::setenv("VMR_MEM_MONITOR", value, 1);
      }
      Counted24* one = new Counted24;
      CountedNoLock24* two = new CountedNoLock24[2];
      const long long locked = Port::HeapMonitor::getBytesAllocated();
      const long long unlocked = Port::HeapMonitorNoLock::getBytesAllocated();
      ::setenv("VMR_MEM_MONITOR", "1", 1);  // too late: decided off
      // These objects were allocated uncounted, so freeing them must not subtract anything, even
      // though the variable now says on.
      delete one;
      delete[] two;
      if (locked != 0 || unlocked != 0 || Port::HeapMonitor::getBytesAllocated() != 0) {
        return std::string("counted while off");
      }
      return std::string();
    });
  }
}

TEST(MemTrackerTest, SnapshotsGiveTheChangeSinceTaken) {
  Port::MemTrackerUsage before;
  Port::MemTracker::incrementUsage(100);
  Port::MemTracker::decrementUsage(40);
  EXPECT_EQ(before.getDelta(), 60);
  // The copy takes over the old starting point, so it still shows 60 after `before` is reset.
  Port::MemTrackerUsage copy(before);
  before.reset();
  EXPECT_EQ(before.getDelta(), 0);
  EXPECT_EQ(copy.getDelta(), 60);
  // The counter is back where the test began: 0 for the copy, but -60 for `before`, which was
  // reset 60 higher. Assigning `before` to the copy hands over that starting point too.
  Port::MemTracker::decrementUsage(60);
  EXPECT_EQ(copy.getDelta(), 0);
  copy = before;
  EXPECT_EQ(copy.getDelta(), -60);

  Port::MemTrackerNoLockUsage quiet;
  Port::MemTrackerNoLock::incrementUsage(7);
  EXPECT_EQ(quiet.getDelta(), 7);
  EXPECT_EQ(before.getDelta(), -60) << "the two families share a counter";
  Port::MemTrackerNoLock::decrementUsage(7);
  EXPECT_EQ(quiet.getDelta(), 0);
}

// Each round adds 3 and takes 1, so four threads of 20000 rounds must leave 160000; a single lost
// update changes the sum.
TEST(MemTrackerTest, LockedCounterLosesNoUpdateAcrossThreads) {
  Port::MemTrackerUsage before;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::unique_ptr<Port_ThrThread>> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back(new Port_ThrThread(
        [](void*) -> void* {
          for (int i = 0; i < kRounds; ++i) {
            Port::MemTracker::incrementUsage(3);
            Port::MemTracker::decrementUsage(1);
          }
          return nullptr;
        },
        nullptr));
  }
  for (auto& thread : threads) thread->join();
  EXPECT_EQ(before.getDelta(), 2LL * kThreads * kRounds);
  // Gives the net amount back, so the shared counter leaves the test as it entered.
  Port::MemTracker::decrementUsage(2LL * kThreads * kRounds);
}

TEST(UtMemoryTest, UsageIsTheProcessVirtualSize) {
  const unsigned long long usage = UT_MEMORY::getMemoryUsage();
  EXPECT_GT(usage, 1024ULL * 1024ULL) << "a process with a C++ run time uses more than 1 MB";
  const std::unique_ptr<wchar_t[]> text(UT_MEMORY::getMemoryUsageString());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text.get()).rfind(L"Total memory usage is ", 0), 0U);
}

TEST(UtMemoryTest, TextWithoutAndWithADispatcher) {
  const std::unique_ptr<wchar_t[]> english(Port::detail::MemoryUsageText(10240ULL * 1024ULL));
  EXPECT_STREQ(english.get(), L"Total memory usage is 10240 kilobytes\n");

  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  dispatcher.addMessage("Portability", "Total memory usage is %lI kilobytes\n", 12,
                        L"Speicher %llu KB\n");
  testing_msg::ScopedConnection connection(&dispatcher);
  // The extra 1023 bytes are less than a kilobyte and must be dropped, not rounded up to 10241.
  const std::unique_ptr<wchar_t[]> translated(Port::detail::MemoryUsageText(10240ULL * 1024ULL + 1023));
  EXPECT_STREQ(translated.get(), L"Speicher 10240 KB\n");
  EXPECT_EQ(log.last(), "translateMsg1(Portability)");

  UT_MEMORY::reportMemoryUsage();
  const std::string issued = log.last();
  // Only the start is compared, since the rest of the entry varies with the source line and the
  // memory in use.
  EXPECT_EQ(issued.rfind("issueStatusMsg(Portability,basutmemory,", 0), 0U) << issued;
}

TEST(MemoryManagerTest, HoldsTheReserveAndTheNewHandlerFromLoad) {
  EXPECT_TRUE(MemoryManager::HoldsReserve());
  EXPECT_EQ(std::get_new_handler(), &MemoryManager::NewHandler);
  // The checks above come before this call, so the reserve and the handler must already have been
  // set up without it.
  MemoryManager::Initialize();  // idempotent
  EXPECT_TRUE(MemoryManager::HoldsReserve());
  EXPECT_EQ(MemoryManager::kReserveBytes, 300U * 1024U);
}

// Each failing entry point, by name.
const std::pair<const char*, std::function<void*()>> kFailingAllocations[] = {
    {"vmr_malloc", [] { return vmr_malloc(kImpossible); }},
    {"vmr_calloc", [] { return vmr_calloc(kImpossible, 4); }},
    {"vmr_realloc", [] { return vmr_realloc(nullptr, kImpossible); }},
};

constexpr const char kDirectText[] =
    "A Vexmar application has run out of memory, the current memory usage is:  [0-9]+ kb\n";

TEST(MemoryManagerDeathTest, WithoutDispatcherPrintsAndExits19) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  for (const auto& [name, allocate] : kFailingAllocations) {
    // Each allocation ends its process and so needs its own child; one that returned null instead
    // would fail the expectation.
    EXPECT_EXIT(allocate(), ::testing::ExitedWithCode(19), kDirectText) << name;
  }
}

TEST(MemoryManagerDeathTest, FirstReportIsAUserFatalMessageWithCode19) {
  for (const auto& [name, allocate] : kFailingAllocations) {
    // The variable is cleared because with it set the text bypasses the dispatcher, as the next
    // test shows. The pattern also fixes the order: message, exit value 19, abort.
    EXPECT_EXIT(
        {
          ::unsetenv("VMR_NO_REALLY_DIE");
          testing_msg::CallLog log;
          testing_msg::RecordingDispatcher dispatcher(log);
          testing_msg::ScopedConnection connection(&dispatcher);
          allocate();
        },
        ::testing::ExitedWithCode(19),
        "issueUserFatalMsg\\(Portability,basutmemory,[0-9]+,\\$Revision: 1.1 \\$,19,A Vexmar "
        "application has run out of memory, the current memory usage is:  [0-9]+ kb.\n"
        "\\)\nsetExitVal\\(19\\)\nabort")
        << name;
  }
}

TEST(MemoryManagerDeathTest, NoReallyDiePrintsDirectlyEvenWithADispatcher) {
  EXPECT_EXIT(
      {
        ::setenv("VMR_NO_REALLY_DIE", "1", 1);
        testing_msg::CallLog log;
        testing_msg::RecordingDispatcher dispatcher(log);
        testing_msg::ScopedConnection connection(&dispatcher);
        vmr_malloc(kImpossible);
        log.dump();  // not reached
      },
      ::testing::ExitedWithCode(19), kDirectText);  // "kb\n", not the message's "kb.\n"
}

TEST(MemoryManagerDeathTest, NewHandlerReportsAndExits19) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  EXPECT_EXIT(
      {
        std::new_handler handler = std::get_new_handler();
        handler();
      },
      ::testing::ExitedWithCode(19), kDirectText);
}

}  // namespace
