/*
 * Checks three small helpers: counter operations shared between threads, an owning array pointer,
 * and the fixed values that describe the Linux platform.
 */
#include "vexmar/foundation/SafeCounter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/PlatformIdentity.h"
#include "vexmar/foundation/AutoArray.h"
#include "vexmar/foundation/LibraryInfo.h"

TEST(SafeCounter, ConcurrentIncrementsAndDecrementsBalance) {
  int value = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop goes on changing t. Four threads add
    // 20000 each and four subtract as much, so a single lost update leaves a value other than 0.
    threads.emplace_back([&value, t] {
      for (int i = 0; i < 20000; ++i) {
        if (t % 2 == 0) Port::SafeIncr(value);
        else Port::SafeDecr(value);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(value, 0);
  Port::SafeIncr(value);
  EXPECT_EQ(value, 1);
}

TEST(AutoArray, ReleaseHandsOverAndResetFrees) {
  Port::auto_array<char> a(new char[4]{'a', 'b', 'c', '\0'});
  EXPECT_STREQ(a.get(), "abc");
  Port::auto_array<char> b(std::move(a));
  EXPECT_FALSE(a);
  char* p = b.release();
  EXPECT_FALSE(b);
  // release() gave up ownership, so the test has to free the array itself.
  delete[] p;
  b.reset(new char[1]{'\0'});
  EXPECT_TRUE(b);
}

TEST(PlatformIdentity, LinuxTable) {
  const auto& id = Port::platform::identity();
  EXPECT_EQ(id.machineType, 8);
  EXPECT_STREQ(id.directory, "lin64");
  EXPECT_STREQ(id.exeSuffix, "");
  EXPECT_STREQ(id.libraryType, ".so");
  EXPECT_STREQ(id.lineEnd, "\n");
  EXPECT_EQ(id.lineEndFlag, 0);
  EXPECT_STREQ(Port::PlatformDirectory(), "lin64");
  EXPECT_STRNE(Port::LibraryRelease(), "");
}
