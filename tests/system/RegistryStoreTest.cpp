// The store under concurrent writers and writers that die: nothing written
// is lost, and the store holds the old or the new content, never a torn one.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/StoreFile.h"
#include "system/RegistryFixture.h"
#include "system/RegistryFormat.h"

namespace {

using R = Port_Registry;

// Adds to the fixture what the tests share: a writer that can run in a forked child or a thread,
// and checks that read the store file directly as well as through the registry.
class RegistryStoreTest : public test_system::RegistryFixture {
 protected:
  // Writes `count` values "<prefix><i>" = i into the key "shared".
  static bool WriteValues(const std::string& prefix, int count) {
    // Failure is returned, not asserted, because a forked child can report to the test only
    // through its exit status. The first failed write ends the run.
    for (int i = 0; i < count; ++i) {
      if (!R::SetDataValue(CU(), "shared", (prefix + std::to_string(i)).c_str(), i)) return false;
    }
    return true;
  }

  // Checks that every value "<prefix><i>" for i < count is stored with its
  // data (read from one parse of the store: a query per value would parse
  // it a thousand times).
  void ExpectValues(const std::string& prefix, int count) {
    Port::detail::RegistryKeyNode tree;
    std::string why;
    ASSERT_TRUE(Port::detail::ParseRegistryStore(ReadFile(storeFile()), tree, why)) << why;
    const Port::detail::RegistryKeyNode* shared = tree.FindSubkey("shared");
    ASSERT_NE(shared, nullptr);
    for (int i = 0; i < count; ++i) {
      const Port::detail::RegistryValue* value = shared->FindValue(prefix + std::to_string(i));
      ASSERT_NE(value, nullptr) << prefix << i;
      EXPECT_EQ(value->number, i) << prefix << i;
    }
    // One query through the registry itself confirms that it sees the same store as the parse of
    // the file.
    EXPECT_EQ(Query(CU(), "shared", (prefix + "0").c_str()), "0");
  }

  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      // Temporary files lie in the store's own folder and are known by this prefix; the store
      // file, ending in ".reg", does not match it.
      const std::string name = entry.path().filename().string();
      if (name.rfind("HKEY_CURRENT_USER.tmp.", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // The store parses, and holds exactly the value "v" with data `text`.
  void ExpectStoreHolds(const std::string& text) {
    Port::detail::RegistryKeyNode tree;
    std::string why;
    // The parse only proves that the file is whole; the data is then read through the registry.
    ASSERT_TRUE(Port::detail::ParseRegistryStore(ReadFile(storeFile()), tree, why)) << why;
    EXPECT_EQ(Query(CU(), "shared", "v"), text);
  }
};

// SIGKILL cannot be caught, so no destructor or cleanup runs and the temporary file stays behind
// as after a real crash. At other stages the write goes on.
void KillSelfAt(Port::platform::StoreWriteStage stage, Port::platform::StoreWriteStage when) {
  if (stage == when) ::kill(::getpid(), SIGKILL);
}

void KillBeforeRename(Port::platform::StoreWriteStage stage, const char*) {
  KillSelfAt(stage, Port::platform::StoreWriteStage::BeforeRename);
}

void KillMidWrite(Port::platform::StoreWriteStage stage, const char*) {
  KillSelfAt(stage, Port::platform::StoreWriteStage::PartWritten);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
  ASSERT_TRUE(R::CreateKey(CU(), "shared", ""));
  const pid_t first = StartChild([] { return WriteValues("first", 500); });
  const pid_t second = StartChild([] { return WriteValues("second", 500); });
  EXPECT_EQ(WaitChild(first), 0);
  EXPECT_EQ(WaitChild(second), 0);
  ExpectValues("first", 500);
  ExpectValues("second", 500);
  const std::string listed = Values(CU(), "shared");
  // The listing has one line feed for each value, so 500 from each writer make 1000; a lost or
  // doubled entry would change the count.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1000);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(RegistryStoreTest, EightThreadsWritingAtOnceLoseNothing) {
  ASSERT_TRUE(R::CreateKey(CU(), "shared", ""));
  std::vector<std::thread> threads;
  bool ok[8] = {};
  // The thread number is captured by value because the loop goes on changing it. Each thread
  // writes only its own element of `ok`, which is read after the joins.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &ok] { ok[t] = WriteValues("t" + std::to_string(t) + "_", 125); });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_TRUE(ok[t]) << "thread " << t;
    ExpectValues("t" + std::to_string(t) + "_", 125);
  }
  const std::string listed = Values(CU(), "shared");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1000);
}

TEST_F(RegistryStoreTest, AWriterKilledBeforeTheRenameLeavesTheOldStore) {
  ASSERT_TRUE(R::CreateKey(CU(), "shared", ""));
  ASSERT_TRUE(R::SetDataValue(CU(), "shared", "v", "old"));
  const std::string before = ReadFile(storeFile());
  const pid_t child = StartChild([] {
    // The hook is set inside the child, whose memory is its own after the fork, so the parent's
    // later writes run without it.
    Port::platform::SetStoreWriteHook(&KillBeforeRename);
    return R::SetDataValue(CU(), "shared", "v", "new");
  });
  // A child that survived its write would exit with 0 or 1, so this status proves that the hook
  // fired.
  EXPECT_EQ(WaitChild(child), 128 + SIGKILL);
  EXPECT_EQ(ReadFile(storeFile()), before);
  ExpectStoreHolds("old");
  ASSERT_EQ(Leftovers().size(), 1U) << "the dead writer's temporary file";
  // Its content was complete: only the rename was missing.
  Port::detail::RegistryKeyNode tree;
  std::string why;
  EXPECT_TRUE(Port::detail::ParseRegistryStore(ReadFile(folder() + "/" + Leftovers()[0]), tree, why)) << why;

  ASSERT_TRUE(R::SetDataValue(CU(), "shared", "v", "next"));
  EXPECT_TRUE(Leftovers().empty()) << "the next writer removed it";
  ExpectStoreHolds("next");
}

TEST_F(RegistryStoreTest, AWriterKilledMidWriteLeavesTheOldStore) {
  ASSERT_TRUE(R::CreateKey(CU(), "shared", ""));
  ASSERT_TRUE(R::SetDataValue(CU(), "shared", "v", "old"));
  const std::string before = ReadFile(storeFile());
  const pid_t child = StartChild([] {
    Port::platform::SetStoreWriteHook(&KillMidWrite);
    // Larger than one part of the write, so that it dies with part written.
    return R::SetDataValue(CU(), "shared", "v", std::string(200000, 'n').c_str());
  });
  EXPECT_EQ(WaitChild(child), 128 + SIGKILL);
  EXPECT_EQ(ReadFile(storeFile()), before);
  ExpectStoreHolds("old");
  ASSERT_EQ(Leftovers().size(), 1U);
  // A complete file would hold the 200000 characters and the records around them, so a smaller
  // size shows that the write was cut off.
  EXPECT_LT(std::filesystem::file_size(folder() + "/" + Leftovers()[0]), 200000U) << "torn temporary";

  // Writing a different value makes the new store carry "v" over from the old one, which must
  // still read "old".
  ASSERT_TRUE(R::SetDataValue(CU(), "shared", "w", 1));
  EXPECT_TRUE(Leftovers().empty());
  ExpectStoreHolds("old");
  EXPECT_EQ(Query(CU(), "shared", "w"), "1");
}

TEST_F(RegistryStoreTest, ReadersSeeTheOldOrTheNewStoreWhileAWriterWorks) {
  ASSERT_TRUE(R::CreateKey(CU(), "shared", ""));
  const std::string large(100000, 'a');
  // The two texts differ in both letter and length, so a mixture or a shortened read equals
  // neither.
  const std::string other(150000, 'b');
  ASSERT_TRUE(R::SetDataValue(CU(), "shared", "v", large.c_str()));
  const pid_t writer = StartChild([&] {
    for (int i = 0; i < 40; ++i) {
      // The store starts with `large` and the first round writes `other`, so each of the 40 writes
      // changes the content.
      if (!R::SetDataValue(CU(), "shared", "v", (i % 2 ? large : other).c_str())) return false;
    }
    return true;
  });
  int seen = 0;
  while (seen < 200) {
    const std::string got = Query(CU(), "shared", "v");
    // A failed query gives "(false)", which matches neither text, so a moment without a readable
    // store would fail here too.
    ASSERT_TRUE(got == large || got == other) << "length " << got.size();
    ++seen;
  }
  EXPECT_EQ(WaitChild(writer), 0);
}

}  // namespace
