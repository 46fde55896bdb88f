#include "vexmar/memory/Hash.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"

namespace {

// A key is a number carried in the pointer itself; the number is its hash.
void* key(std::uintptr_t n) { return reinterpret_cast<void*>(n); }
std::uintptr_t number(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Items are records of the test's own that carry their key and a tag.
struct Item {
  std::uintptr_t key;
  int tag;
};

// Keys are numbers; an item matches when it is an Item with that key, or,
// for entries added without an item, the key pointer itself.
class NumberTable : public UT_PORT_HASH {
 public:
  NumberTable(unsigned int buckets, unsigned char flagValue = 0) : UT_PORT_HASH(buckets, flagValue) {}

  unsigned int hash_func(void* k) override { return static_cast<unsigned int>(number(k)); }
  int comp_func(void* k, void* item) override {
    ++compares;
    if (item == k) return 0;
    const auto found = items.find(item);
    return (found != items.end() && found->second->key == number(k)) ? 0 : 1;
  }
  void del_func(void* item) override { deleted.push_back(item); }

  Item* newItem(std::uintptr_t k, int tag) {
    auto owned = std::make_unique<Item>(Item{k, tag});
    Item* raw = owned.get();
    items.emplace(raw, std::move(owned));
    return raw;
  }
  unsigned char flagValue() const { return flag; }
  void runProcessAndKill(unsigned char useDelFunc, void (*f)(void*)) { process_and_kill(useDelFunc, f); }

  int compares = 0;
  std::vector<void*> deleted;
  std::map<void*, std::unique_ptr<Item>> items;
};

int tagOf(void* item) { return item != nullptr ? static_cast<Item*>(item)->tag : -1; }

TEST(HashTest, DuplicatesAreFoundAndRemovedLastAddedFirst) {
  NumberTable table(8);
  Item* first = table.newItem(5, 1);
  Item* second = table.newItem(5, 2);
  EXPECT_TRUE(table.s_add(key(5), first));
  EXPECT_TRUE(table.s_add(key(5), second));
  EXPECT_EQ(table.entry_count(), 2u);
  EXPECT_EQ(table.s_find(key(5)), second);
  EXPECT_EQ(table.s_remove(key(5)), second);
  EXPECT_EQ(table.entry_count(), 1u);
  EXPECT_EQ(table.s_find(key(5)), first);
  EXPECT_EQ(table.s_remove(key(5)), first);
  EXPECT_EQ(table.s_remove(key(5)), nullptr);
  EXPECT_EQ(table.s_find(key(5)), nullptr);
  EXPECT_EQ(table.entry_count(), 0u);
}

TEST(HashTest, AnEntryWithoutItemIsFoundAsItsKey) {
  NumberTable table(4);
  table.add(key(42), nullptr);
  EXPECT_EQ(table.s_find(key(42)), key(42));
  EXPECT_EQ(table.s_remove(key(42)), key(42));
  EXPECT_EQ(table.s_find(key(42)), nullptr);
}

TEST(HashTest, AnEmptyBucketCallsNoComparison) {
  NumberTable table(4);
  table.add(key(1), table.newItem(1, 1));  // bucket 1
  for (std::uintptr_t k : {0u, 2u, 3u, 4u, 6u}) {
    table.compares = 0;
    EXPECT_EQ(table.s_find(key(k)), nullptr) << "key " << k;
    EXPECT_EQ(table.s_remove(key(k)), nullptr) << "key " << k;
    EXPECT_EQ(table.compares, 0) << "key " << k;
  }
  // Key 5 shares bucket 1 with key 1: one comparison, no match.
  table.compares = 0;
  EXPECT_EQ(table.s_find(key(5)), nullptr);
  EXPECT_EQ(table.compares, 1);
}

// Two keys meet in one bucket exactly when their hashes agree mod the
// bucket count: a search then compares once, otherwise not at all.
TEST(HashTest, TheBucketIsTheHashModTheBucketCount) {
  struct Case {
    unsigned int buckets;
    std::uintptr_t stored, searched;
  };
  const Case cases[] = {
      {1, 0, UINT_MAX},           {2, 1, 3},
      {2, 1, 4},                  {3, UINT_MAX, 0},
      {3, UINT_MAX, 1},           {7, 100, 2},
      {7, 100, 3},                {1u << 20, 5, 5 + (1u << 20)},
      {1u << 20, 5, 6 + (1u << 20)}, {1000003, UINT_MAX, UINT_MAX % 1000003},
      {1000003, UINT_MAX, UINT_MAX % 1000003 + 1}, {65537, UINT_MAX, 0},
      {65537, UINT_MAX - 1, 0},
  };
  for (const Case& c : cases) {
    NumberTable table(c.buckets);
    table.add(key(c.stored), table.newItem(c.stored, 1));
    table.compares = 0;
    table.s_find(key(c.searched));
    const bool same = c.stored % c.buckets == c.searched % c.buckets;
    EXPECT_EQ(table.compares, same ? 1 : 0)
        << c.buckets << " buckets, hashes " << c.stored << " and " << c.searched;
  }
}

// Bucket = hash mod the bucket count, also for hashes near the top of
// unsigned int; removal from the front, middle and end of a chain.
TEST(HashTest, ChainsByBucketAndRemovalAnywhereInAChain) {
  NumberTable table(3);
  const std::uintptr_t keys[] = {4, 0, 3, 1, 2, 5, UINT_MAX, UINT_MAX - 1};
  for (std::uintptr_t k : keys) table.add(key(k), table.newItem(k, static_cast<int>(k % 1000)));
  std::vector<std::uintptr_t> order;
  static std::vector<std::uintptr_t>* seen = nullptr;
  seen = &order;
  table.runProcessAndKill(0, [](void* item) { seen->push_back(static_cast<Item*>(item)->key); });
  // UINT_MAX % 3 == 0 and (UINT_MAX - 1) % 3 == 2; each chain from its newest entry.
  const std::vector<std::uintptr_t> expected = {UINT_MAX, 3, 0, 1, 4, UINT_MAX - 1, 5, 2};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(table.deleted.empty());
  EXPECT_EQ(table.entry_count(), 8u);

  struct Removal {
    std::uintptr_t key;
    const char* where;
  };
  const Removal removals[] = {{3, "middle"}, {UINT_MAX, "front"}, {4, "end"}, {0, "last one"}};
  for (const Removal& r : removals) {
    EXPECT_EQ(tagOf(table.s_remove(key(r.key))), static_cast<int>(r.key % 1000)) << r.where;
    EXPECT_EQ(table.s_find(key(r.key)), nullptr) << r.where;
  }
  for (std::uintptr_t k : {1u, 2u, 5u})
    EXPECT_EQ(tagOf(table.s_find(key(k))), static_cast<int>(k)) << "key " << k;
  EXPECT_EQ(table.entry_count(), 4u);
}

TEST(HashTest, ProcessAndKillCallsDelFuncInTableOrderAndKeepsTheTable) {
  NumberTable table(2, 7);
  EXPECT_EQ(table.flagValue(), 7);
  void* a = table.newItem(2, 1);
  void* b = table.newItem(1, 2);
  void* c = table.newItem(4, 3);
  table.add(key(2), a);
  table.add(key(1), b);
  table.add(key(4), c);
  static int calls = 0;
  calls = 0;
  table.runProcessAndKill(1, [](void*) { ++calls; });
  EXPECT_EQ(calls, 0) << "with del_func the function is not called";
  EXPECT_EQ(table.deleted, (std::vector<void*>{c, a, b}));
  table.runProcessAndKill(0, nullptr);  // nothing to call
  EXPECT_EQ(table.deleted.size(), 3u);
  EXPECT_EQ(table.s_find(key(4)), c);
  EXPECT_EQ(table.entry_count(), 3u);
}

// A table that owns its items releases them itself; the table's destructor
// touches none, so heap items released after the table are intact, and
// under the address sanitizer nothing leaks either way.
TEST(HashTest, TheDestructorLeavesItemsAlone) {
  std::vector<std::unique_ptr<Item>> owned;
  {
    NumberTable table(16);
    for (std::uintptr_t k = 0; k < 100; ++k) {
      owned.push_back(std::make_unique<Item>(Item{k, static_cast<int>(k)}));
      table.add(key(k), owned.back().get());
    }
  }
  for (std::size_t i = 0; i < owned.size(); ++i) EXPECT_EQ(owned[i]->tag, static_cast<int>(i));

  class Owning : public NumberTable {
   public:
    Owning() : NumberTable(8) {}
    ~Owning() override { process_and_kill(1, nullptr); }
    void del_func(void* item) override { delete static_cast<Item*>(item); }
  };
  Owning table;
  for (std::uintptr_t k = 0; k < 50; ++k) table.add(key(k), new Item{k, 0});
}

TEST(HashTest, DumpstatsPrintsNothing) {
  NumberTable table(4);
  table.add(key(1), nullptr);
  testing::internal::CaptureStdout();
  table.dumpstats();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Many keys over few buckets against a model of per-key stacks: the table
// finds and removes, per key, the newest entry first.
TEST(HashTest, RandomUseMatchesPerKeyStacks) {
  NumberTable table(17);
  std::map<std::uintptr_t, std::vector<int>> model;
  std::mt19937 random(7);
  int tag = 0;
  for (int step = 0; step < 20000; ++step) {
    const std::uintptr_t k = random() % 300;
    const unsigned op = random() % 3;
    std::vector<int>& stack = model[k];
    if (op == 0) {
      table.add(key(k), table.newItem(k, ++tag));
      stack.push_back(tag);
    } else if (op == 1) {
      ASSERT_EQ(tagOf(table.s_find(key(k))), stack.empty() ? -1 : stack.back()) << "step " << step;
    } else {
      ASSERT_EQ(tagOf(table.s_remove(key(k))), stack.empty() ? -1 : stack.back()) << "step " << step;
      if (!stack.empty()) stack.pop_back();
    }
  }
  std::size_t total = 0;
  for (const auto& [k, stack] : model) total += stack.size();
  EXPECT_EQ(table.entry_count(), total);
}

TEST(HashDeathTest, ZeroBucketsEndsWithCode3) {
  EXPECT_EXIT(
      {
        testing_msg::CallLog log;
        testing_msg::RecordingDispatcher dispatcher(log);
        testing_msg::ScopedConnection connection(&dispatcher);
        NumberTable table(0);
      },
      ::testing::ExitedWithCode(3),
      "issueFatalMsg\\(Portability,basuthash,[0-9]+,[^,]*,3,Invalid Bucket Count: 0\n");
}

}  // namespace
