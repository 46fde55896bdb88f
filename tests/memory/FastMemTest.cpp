#include "vexmar/memory/FastMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "memory/FastMemIndex.h"
#include "memory/FastMemRegistry.h"
#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"

namespace {

std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// What `body` writes to the standard output.
template <class Body>
std::string stdoutOf(Body body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

// The num_used of each block in list order.
std::vector<unsigned long long> blockUse(const UT_PORT_FASTMEM& pool) {
  std::vector<unsigned long long> use;
  for (const UT_PORT_FM_BLOCK_HEAD* b = pool.get_blocks(); b != nullptr; b = b->next)
    use.push_back(b->num_used);
  return use;
}

// The block of `pool` whose storage holds `p`, or null.
const UT_PORT_FM_BLOCK_HEAD* holder(const UT_PORT_FASTMEM& pool, const void* p) {
  for (const UT_PORT_FM_BLOCK_HEAD* b = pool.get_blocks(); b != nullptr; b = b->next)
    if (addressOf(p) >= addressOf(b->memory) && addressOf(p) - addressOf(b->memory) < pool.get_block_size())
      return b;
  return nullptr;
}

TEST(FastMemTest, SizesFromTheRequest) {
  struct Case {
    unsigned long long size, count, elemSize, elemCnt, blockSize;
  };
  const Case cases[] = {
      {10, 100, 12, 100, 1200}, {5, 10, 8, 10, 80},     {6, 10, 8, 10, 80},
      {7, 10, 8, 10, 80},       {8, 10, 8, 10, 80},     {12, 3, 12, 3, 36},
      {13, 3, 16, 3, 48},       {16, 256, 16, 256, 4096}, {63, 2, 64, 2, 128},
      // Below the free-list link: every element is at least 8 bytes.
      {0, 4, 8, 4, 32},         {1, 4, 8, 4, 32},       {4, 4, 8, 4, 32},
      // No element per block would make every block full at birth.
      {16, 0, 16, 1, 16},
  };
  for (const Case& c : cases) {
    UT_PORT_FASTMEM pool(c.size, c.count, "Sizes");
    EXPECT_EQ(pool.get_elem_size(), c.elemSize) << "size " << c.size << " count " << c.count;
    EXPECT_EQ(pool.get_elem_cnt(), c.elemCnt) << "size " << c.size << " count " << c.count;
    EXPECT_EQ(pool.get_block_size(), c.blockSize) << "size " << c.size << " count " << c.count;
    EXPECT_EQ(pool.get_blocks(), nullptr) << "no block before the first request";
  }
}

TEST(FastMemTest, NamesAndFixedAnswers) {
  UT_PORT_FASTMEM pool(16, 4, "Widget");
  EXPECT_STREQ(pool.statobj_name(), "UT_PORT_FASTMEM");
  EXPECT_STREQ(pool.get_classname(), "Widget");
  EXPECT_EQ(pool.fastmem_verify(), 0);
}

TEST(FastMemTest, ElementsComeInAddressOrderAndReleasedOnesFirst) {
  UT_PORT_FASTMEM pool(10, 5, nullptr);
  std::vector<char*> elements;
  for (int i = 0; i < 5; ++i) elements.push_back(static_cast<char*>(pool.getnewptr()));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(elements[i], pool.get_blocks()->memory + 12 * i) << "element " << i;
    std::memset(elements[i], 'a' + i, 12);  // the whole element is the caller's
  }
  EXPECT_EQ(pool.get_blocks()->free, nullptr);
  pool.freeptr(elements[3]);
  pool.freeptr(elements[1]);
  EXPECT_EQ(pool.getnewptr(), elements[1]);
  EXPECT_EQ(pool.getnewptr(), elements[3]);
  for (int i : {0, 2, 4}) EXPECT_EQ(elements[i][11], 'a' + i) << "element " << i;
}

// One step of a dump case: allocate `n` elements, or free the element that
// the n-th allocation (from 0) gave.
struct Step {
  char op;
  int n;
};

struct DumpCase {
  const char* name;
  unsigned long long size, count;
  const char* classname;
  std::vector<Step> steps;
  std::string expected;
};

std::string header(const char* classname, int elemSize, int count) {
  return std::string("UT_PORT_FASTMEM::classname  = ") + classname +
         "\nUT_PORT_FASTMEM::elem_size  = " + std::to_string(elemSize) +
         "\nUT_PORT_FASTMEM::elem_cnt   = " + std::to_string(count) +
         "\nUT_PORT_FASTMEM::block_size = " + std::to_string(elemSize * count) + "\n";
}

TEST(FastMemTest, DumpAfterAllocationsAndReleases) {
  const DumpCase cases[] = {
      {"never allocated", 10, 100, "Widget", {},
       header("Widget", 12, 100) + "   No blocks allocated.\n"},
      {"null class name", 16, 4, nullptr, {}, header("NULL", 16, 4) + "   No blocks allocated.\n"},
      {"one element", 16, 4, "W", {{'a', 1}},
       header("W", 16, 4) + "   Block 0:  num_used = 1\n   Total used:  1 / 4 (25%)\n"},
      {"the 101st element's block in front", 10, 100, "W", {{'a', 101}},
       header("W", 12, 100) +
           "   Block 0:  num_used = 1\n   Block 1:  num_used = 100\n   Total used:  101 / 200 (50%)\n"},
      {"150 of 200", 10, 100, "W", {{'a', 150}},
       header("W", 12, 100) +
           "   Block 0:  num_used = 50\n   Block 1:  num_used = 100\n   Total used:  150 / 200 (75%)\n"},
      {"a release moves its block to the front", 10, 100, "W", {{'a', 150}, {'f', 7}},
       header("W", 12, 100) +
           "   Block 0:  num_used = 99\n   Block 1:  num_used = 50\n   Total used:  149 / 200 (74%)\n"},
      {"a released second block is gone", 10, 100, "W", {{'a', 101}, {'f', 100}},
       header("W", 12, 100) + "   Block 0:  num_used = 100\n   Total used:  100 / 100 (100%)\n"},
      {"the only block stays with num_used 0", 10, 100, "W",
       {{'a', 3}, {'f', 0}, {'f', 2}, {'f', 1}},
       header("W", 12, 100) + "   Block 0:  num_used = 0\n   Total used:  0 / 100 (0%)\n"},
      {"the older block emptied goes, the newer stays", 16, 2, "W",
       {{'a', 3}, {'f', 0}, {'f', 1}},
       header("W", 16, 2) + "   Block 0:  num_used = 1\n   Total used:  1 / 2 (50%)\n"},
      // A full front block: the first block in list order with a free
      // element serves and moves to the front; with none, a new one does.
      {"the walk picks the first block with room", 16, 2, "W",
       {{'a', 5}, {'f', 0}, {'a', 1}, {'a', 1}, {'a', 1}},
       header("W", 16, 2) + "   Block 0:  num_used = 1\n   Block 1:  num_used = 2\n"
                            "   Block 2:  num_used = 2\n   Block 3:  num_used = 2\n"
                            "   Total used:  7 / 8 (87%)\n"},
  };
  for (const DumpCase& c : cases) {
    UT_PORT_FASTMEM pool(c.size, c.count, c.classname);
    std::vector<void*> given;
    for (const Step& s : c.steps) {
      if (s.op == 'a') {
        for (int i = 0; i < s.n; ++i) given.push_back(pool.getnewptr());
      } else {
        pool.freeptr(given.at(static_cast<std::size_t>(s.n)));
      }
    }
    EXPECT_EQ(stdoutOf([&] { pool.dump(); }), c.expected) << c.name;
  }
}

// The pool's list order and block choice, as a plain list of blocks walked
// from the front, the way the pool is meant to behave; the pool's own
// bookkeeping (index, counts, back links) must give the same answers.
class ReferencePool {
 public:
  explicit ReferencePool(int perBlock) : perBlock_(perBlock) {}

  // The block that serves the next request, created when none has room.
  int allocate() {
    auto it = std::find_if(list_.begin(), list_.end(), [&](int b) { return used_[b] < perBlock_; });
    int block = 0;
    if (it == list_.end()) {
      block = next_++;
      used_[block] = 0;
    } else {
      block = *it;
      list_.erase(it);
    }
    list_.insert(list_.begin(), block);
    ++used_[block];
    return block;
  }
  // Returns true when the block was released.
  bool release(int block) {
    list_.erase(std::find(list_.begin(), list_.end(), block));
    list_.insert(list_.begin(), block);
    if (--used_[block] == 0 && list_.size() > 1) {
      list_.erase(list_.begin());
      used_.erase(block);
      return true;
    }
    return false;
  }
  std::vector<unsigned long long> use() const {
    std::vector<unsigned long long> out;
    for (int b : list_) out.push_back(static_cast<unsigned long long>(used_.at(b)));
    return out;
  }

 private:
  int perBlock_;
  int next_ = 0;
  std::vector<int> list_;
  std::map<int, int> used_;
};

// Random requests and releases over many small blocks, so that blocks are
// created, emptied and released all the time and the heap hands their
// storage out again: every element stays intact and distinct, every release
// finds its block, and the list matches the reference after each step.
TEST(FastMemTest, RandomUseMatchesTheReferenceList) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    const int perBlock = static_cast<int>(2 + seed);
    UT_PORT_FASTMEM pool(24, static_cast<unsigned long long>(perBlock), "Random");
    ReferencePool reference(perBlock);
    struct Live {
      std::uint64_t* element;
      int block;
      std::uint64_t stamp;
    };
    std::vector<Live> live;
    std::mt19937 random(seed);
    std::uint64_t stamp = 0;
    for (int step = 0; step < 4000; ++step) {
      const bool grow = live.empty() || random() % 100 < (step % 1000 < 500 ? 60u : 40u);
      if (grow) {
        auto* element = static_cast<std::uint64_t*>(pool.getnewptr());
        const int block = reference.allocate();
        ASSERT_EQ(holder(pool, element), pool.get_blocks()) << "seed " << seed << " step " << step;
        for (const Live& l : live) ASSERT_NE(l.element, element) << "seed " << seed;
        element[0] = element[1] = element[2] = ++stamp;
        live.push_back({element, block, stamp});
      } else {
        const std::size_t pick = random() % live.size();
        const Live gone = live[pick];
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        ASSERT_EQ(gone.element[0], gone.stamp) << "seed " << seed << " step " << step;
        ASSERT_EQ(gone.element[2], gone.stamp) << "seed " << seed << " step " << step;
        pool.freeptr(gone.element);
        reference.release(gone.block);
      }
      ASSERT_EQ(blockUse(pool), reference.use()) << "seed " << seed << " step " << step;
    }
    for (const Live& l : live) EXPECT_EQ(l.element[1], l.stamp) << "seed " << seed;
  }
}

// Which element each request gets, within one block of 8: a new block gives
// its elements in address order, a released element is the next one given,
// whether elements were released one next to the other (in either order),
// apart, or mixed, and whether the block was full or emptied meanwhile.
TEST(FastMemTest, ElementsComeBackInTheOrderTheyWereReleased) {
  struct Case {
    const char* name;
    int first;                 // requests before the releases
    std::vector<int> release;  // element numbers, in order
    std::vector<int> expected;  // element numbers of the next requests
  };
  const Case cases[] = {
      {"a new block in address order", 0, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"released in address order", 6, {0, 1, 2}, {2, 1, 0, 6, 7}},
      {"released in reverse", 6, {5, 4, 3}, {3, 4, 5, 6, 7}},
      {"released next to the part never given", 3, {2, 1}, {1, 2, 3, 4}},
      {"released apart", 6, {4, 0, 2}, {2, 0, 4, 6, 7}},
      {"a sequence, then one elsewhere", 6, {0, 1, 2, 5}, {5, 2, 1, 0, 6, 7}},
      {"one elsewhere, then a sequence", 6, {5, 0, 1, 2}, {2, 1, 0, 5, 6, 7}},
      {"a lone element joined from above", 6, {3, 4}, {4, 3, 6, 7}},
      {"a lone element joined from below", 6, {3, 2}, {2, 3, 6, 7}},
      {"a sequence that turns back", 6, {2, 3, 1}, {1, 3, 2, 6, 7}},
      {"two sequences", 6, {0, 1, 4, 3}, {3, 4, 1, 0, 6, 7}},
      {"into a full block in order", 8, {0, 1, 2}, {2, 1, 0}},
      {"into a full block in reverse", 8, {7, 6, 5}, {5, 6, 7}},
      {"into a full block apart", 8, {6, 1, 3}, {3, 1, 6}},
      {"the first requests interrupted", 3, {0}, {0, 3, 4, 5, 6, 7}},
      {"the only block emptied", 3, {1, 0, 2}, {2, 0, 1, 3}},
      {"the only block emptied in order", 3, {0, 1, 2}, {2, 1, 0, 3}},
  };
  for (const Case& c : cases) {
    UT_PORT_FASTMEM pool(16, 8, "Order");
    std::vector<char*> given;
    for (int i = 0; i < c.first; ++i) given.push_back(static_cast<char*>(pool.getnewptr()));
    const char* memory = pool.get_blocks() != nullptr ? pool.get_blocks()->memory : nullptr;
    for (int n : c.release) pool.freeptr(given.at(static_cast<std::size_t>(n)));
    std::vector<int> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      char* p = static_cast<char*>(pool.getnewptr());
      if (memory == nullptr) memory = pool.get_blocks()->memory;
      got.push_back(static_cast<int>((p - memory) / 16));
    }
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(pool.get_blocks()->next, nullptr) << c.name << ": one block serves them all";
  }
}

// The order every element comes in, against each block's free list kept as
// a plain stack, as the pool is meant to behave: a new block's elements in
// address order, each release on top. Releases are biased towards the
// neighbours of the latest one, so that runs in both directions grow, meet
// the elements never given, turn, and are broken by releases elsewhere.
// Every live element keeps its whole content.
TEST(FastMemTest, RandomUseMatchesPlainFreeLists) {
  struct Shape {
    unsigned long long size, count;
  };
  for (const Shape shape : {Shape{8, 8}, Shape{12, 7}, Shape{24, 16}, Shape{16, 1}}) {
    for (unsigned seed : {1u, 2u, 3u}) {
      UT_PORT_FASTMEM pool(shape.size, shape.count, "Stacks");
      const unsigned long long size = pool.get_elem_size();
      std::map<const char*, std::vector<char*>> stacks;  // by block storage, top last
      std::map<char*, unsigned char> live;                // element, fill byte
      std::mt19937 random(seed * 977 + static_cast<unsigned>(shape.size));
      char* lastReleased = nullptr;
      unsigned char fill = 0;
      const std::string where = "size " + std::to_string(shape.size) + " seed " + std::to_string(seed);
      auto blockOf = [&](const char* p) {
        const UT_PORT_FM_BLOCK_HEAD* b = holder(pool, p);
        return b != nullptr ? b->memory : nullptr;
      };
      for (int step = 0; step < 3000; ++step) {
        const bool grow = live.empty() || random() % 100 < (step % 600 < 300 ? 60u : 40u);
        if (grow) {
          char* p = static_cast<char*>(pool.getnewptr());
          const char* memory = blockOf(p);
          ASSERT_NE(memory, nullptr) << where << " step " << step;
          if (stacks.count(memory) == 0) {
            std::vector<char*>& fresh = stacks[memory];
            for (unsigned long long i = shape.count; i-- > 0;)
              fresh.push_back(const_cast<char*>(memory) + i * size);
          }
          std::vector<char*>& stack = stacks[memory];
          ASSERT_FALSE(stack.empty()) << where << " step " << step;
          ASSERT_EQ(p, stack.back()) << where << " step " << step;
          stack.pop_back();
          ASSERT_EQ(live.count(p), 0u) << where << " step " << step;
          std::memset(p, ++fill, size);
          live[p] = fill;
          continue;
        }
        // A neighbour of the latest release when one is live, else any.
        auto pick = live.end();
        if (lastReleased != nullptr && random() % 4 != 0) {
          const bool up = random() % 2 == 0;
          pick = live.find(up ? lastReleased + size : lastReleased - size);
          if (pick == live.end()) pick = live.find(up ? lastReleased - size : lastReleased + size);
        }
        if (pick == live.end()) pick = std::next(live.begin(), static_cast<long>(random() % live.size()));
        char* p = pick->first;
        for (unsigned long long i = 0; i < size; ++i)
          ASSERT_EQ(static_cast<unsigned char>(p[i]), pick->second) << where << " step " << step;
        live.erase(pick);
        const char* memory = blockOf(p);
        pool.freeptr(p);
        lastReleased = p;
        stacks[memory].push_back(p);
        // An emptied block that was not the only one is gone.
        if (blockOf(p) == nullptr) stacks.erase(memory);
      }
      for (const auto& [p, value] : live)
        for (unsigned long long i = 0; i < size; ++i)
          ASSERT_EQ(static_cast<unsigned char>(p[i]), value) << where << " at the end";
    }
  }
}

TEST(FastMemIndexTest, FindsTheHolderAndNothingElse) {
  std::vector<char> storage(1000);
  std::vector<UT_PORT_FM_BLOCK_HEAD> heads(10);
  Port::detail::FastMemIndex index(50);
  // Blocks of 50 bytes at offsets 0, 100, ... 900, entered out of order.
  for (int i : {5, 1, 9, 0, 3, 7, 2, 8, 4, 6}) {
    heads[i].memory = storage.data() + 100 * i;
    index.insert(&heads[i]);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(index.find(storage.data() + 100 * i), &heads[i]) << "start of block " << i;
    EXPECT_EQ(index.find(storage.data() + 100 * i + 49), &heads[i]) << "end of block " << i;
    EXPECT_EQ(index.find(storage.data() + 100 * i + 50), nullptr) << "past block " << i;
  }
  // Released blocks leave vacant entries; a new block over part of two of
  // them takes their place, and nothing vacant is ever found.
  index.erase(&heads[3]);
  index.erase(&heads[4]);
  EXPECT_EQ(index.find(storage.data() + 310), nullptr);
  EXPECT_EQ(index.find(storage.data() + 410), nullptr);
  UT_PORT_FM_BLOCK_HEAD across{};
  across.memory = storage.data() + 330;  // covers 330..379
  index.insert(&across);
  EXPECT_EQ(index.find(storage.data() + 329), nullptr);
  EXPECT_EQ(index.find(storage.data() + 330), &across);
  EXPECT_EQ(index.find(storage.data() + 379), &across);
  EXPECT_EQ(index.find(storage.data() + 410), nullptr);
  EXPECT_EQ(index.find(storage.data() + 200), &heads[2]);
  EXPECT_EQ(index.find(storage.data() + 500), &heads[5]);
  EXPECT_EQ(index.blockCount(), 9u);
  // A vacant entry before a new block and one inside it: the one inside
  // must go, or it would hide the new block's upper part.
  index.erase(&heads[6]);
  index.erase(&heads[7]);
  UT_PORT_FM_BLOCK_HEAD late{};
  late.memory = storage.data() + 680;  // covers 680..729, over the old 700
  index.insert(&late);
  EXPECT_EQ(index.find(storage.data() + 680), &late);
  EXPECT_EQ(index.find(storage.data() + 710), &late);
  EXPECT_EQ(index.find(storage.data() + 729), &late);
  EXPECT_EQ(index.find(storage.data() + 610), nullptr);
}

TEST(FastMemIndexTest, VacantEntriesAreDroppedOnceTheyOutnumberBlocks) {
  std::vector<char> storage(64 * 200);
  std::vector<UT_PORT_FM_BLOCK_HEAD> heads(200);
  Port::detail::FastMemIndex index(64);
  for (int i = 0; i < 200; ++i) {
    heads[i].memory = storage.data() + 64 * i;
    index.insert(&heads[i]);
  }
  for (int i = 0; i < 150; ++i) index.erase(&heads[i]);
  EXPECT_EQ(index.blockCount(), 50u);
  EXPECT_LE(index.vacantCount(), 50u);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(index.find(storage.data() + 64 * i + 1), i < 150 ? nullptr : &heads[i]) << i;
}

// Thousands of blocks entered and removed in random order, their storage
// handed out again at shifted places over released blocks: every block is
// found from its first to its last byte, nothing else is, and vacant
// entries never outnumber the blocks by much.
TEST(FastMemIndexTest, ManyBlocksInRandomOrder) {
  constexpr int kSlots = 3000;
  constexpr std::size_t kSize = 24;
  std::vector<char> storage(kSlots * 64);
  std::vector<UT_PORT_FM_BLOCK_HEAD> heads(kSlots);
  std::vector<bool> in(kSlots, false);
  Port::detail::FastMemIndex index(kSize);
  std::mt19937 random(5);
  std::vector<int> order(kSlots);
  for (int i = 0; i < kSlots; ++i) order[i] = i;
  auto check = [&](const char* when, int round) {
    std::size_t count = 0;
    for (int i = 0; i < kSlots; ++i) {
      const char* start = heads[i].memory;
      const UT_PORT_FM_BLOCK_HEAD* expected = in[i] ? &heads[i] : nullptr;
      if (!in[i]) continue;
      ASSERT_EQ(index.find(start), expected) << when << " " << round << ", slot " << i;
      ASSERT_EQ(index.find(start + kSize - 1), expected) << when << " " << round << ", slot " << i;
      ++count;
    }
    // Every byte of the storage: found exactly when a block holds it.
    for (std::size_t b = 0; b < storage.size(); ++b) {
      const UT_PORT_FM_BLOCK_HEAD* found = index.find(storage.data() + b);
      if (found == nullptr) continue;
      const std::size_t slot = static_cast<std::size_t>(found - heads.data());
      ASSERT_TRUE(in[slot]) << when << " " << round << ", byte " << b;
      ASSERT_LT(static_cast<std::size_t>(storage.data() + b - found->memory), kSize) << b;
    }
    EXPECT_EQ(index.blockCount(), count) << when;
    EXPECT_LE(index.vacantCount(), count + 17) << when;
  };
  for (int round = 0; round < 12; ++round) {
    // Each slot owns 64 bytes; a block entered again lies at one of five
    // places in them, over part of the storage its released predecessors
    // held (before it, after it, or both).
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order) {
      if (in[i] || random() % 4 == 0) continue;
      heads[i].memory = storage.data() + 64 * i + 8 * (random() % 5);
      index.insert(&heads[i]);
      in[i] = true;
    }
    check("after inserting", round);
    std::shuffle(order.begin(), order.end(), random);
    // Few enough go that their vacant entries stay (they never outnumber
    // the blocks) and meet the blocks entered next round.
    for (int i : order) {
      if (!in[i] || random() % 4 != 0) continue;
      index.erase(&heads[i]);
      in[i] = false;
    }
    check("after removing", round);
  }
}

// Blocks packed end to end, so that one granule of the index holds the
// starts of two blocks and most blocks reach into the next granule: every
// byte is found in its block while blocks are entered and removed in a
// shuffled order and the table grows.
TEST(FastMemIndexTest, PackedBlocksSharingGranules) {
  constexpr std::size_t kSize = 24;
  constexpr int kBlocks = 700;
  std::vector<char> storage(kSize * kBlocks);
  std::vector<UT_PORT_FM_BLOCK_HEAD> heads(kBlocks);
  std::vector<int> order(kBlocks);
  for (int i = 0; i < kBlocks; ++i) {
    heads[i].memory = storage.data() + kSize * i;
    order[i] = i;
  }
  std::mt19937 random(11);
  std::shuffle(order.begin(), order.end(), random);
  Port::detail::FastMemIndex index(kSize);
  std::vector<bool> in(kBlocks, false);
  auto check = [&](const char* when) {
    for (std::size_t b = 0; b < storage.size(); ++b) {
      const int slot = static_cast<int>(b / kSize);
      ASSERT_EQ(index.find(storage.data() + b), in[slot] ? &heads[slot] : nullptr)
          << when << ", byte " << b;
    }
  };
  for (int i : order) {
    index.insert(&heads[i]);
    in[i] = true;
  }
  check("all entered");
  std::shuffle(order.begin(), order.end(), random);
  for (int k = 0; k < kBlocks / 2; ++k) {
    index.erase(&heads[order[k]]);
    in[order[k]] = false;
  }
  check("half removed");
  EXPECT_EQ(index.blockCount(), static_cast<std::size_t>(kBlocks - kBlocks / 2));
  for (int k = 0; k < kBlocks / 2; k += 2) {
    index.insert(&heads[order[k]]);
    in[order[k]] = true;
  }
  check("some entered again");
}

TEST(FastMemTest, ReportUsageListsLivePoolsInOrder) {
  auto first = std::make_unique<UT_PORT_FASTMEM>(16, 4, "ReportFirst");
  auto gone = std::make_unique<UT_PORT_FASTMEM>(16, 4, "ReportGone");
  auto last = std::make_unique<UT_PORT_FASTMEM>(16, 4, "ReportLast");
  last->getnewptr();
  gone.reset();
  const std::string out = stdoutOf([] { UT_PORT_FASTMEM::report_usage(); });
  const std::size_t a = out.find("classname  = ReportFirst\n");
  const std::size_t b = out.find("classname  = ReportLast\n");
  ASSERT_NE(a, std::string::npos) << out;
  ASSERT_NE(b, std::string::npos) << out;
  EXPECT_LT(a, b);
  EXPECT_EQ(out.find("ReportGone"), std::string::npos) << out;
  EXPECT_NE(out.find(stdoutOf([&] { last->dump(); })), std::string::npos) << out;
}

TEST(FastMemTest, GlobalDebugValue) {
  EXPECT_EQ(UT_PORT_FASTMEM::get_global_debug(), 0);
  for (int value : {3, -1, 0}) {
    UT_PORT_FASTMEM::set_global_debug(value);
    EXPECT_EQ(UT_PORT_FASTMEM::get_global_debug(), value);
  }
}

// One pool per thread, as pools are meant to be used: eight threads make and
// drop pools while another reports them all; the registry ends as it began.
TEST(FastMemTest, PoolsComeAndGoOnManyThreadsWhileAnotherReports) {
  const long long before = Port::detail::FastMemRegistry::size();
  std::atomic<bool> done{false};
  stdoutOf([&] {
    std::thread reporter([&] {
      for (int reports = 0; reports < 100 && !done.load(); ++reports) UT_PORT_FASTMEM::report_usage();
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
      workers.emplace_back([t] {
        for (int round = 0; round < 60; ++round) {
          std::vector<std::unique_ptr<UT_PORT_FASTMEM>> pools;
          for (int i = 0; i < 3; ++i)
            pools.push_back(std::make_unique<UT_PORT_FASTMEM>(16 + 8 * t, 4, "Threaded"));
          pools.erase(pools.begin() + round % 3);  // not always in reverse
        }
      });
    }
    for (std::thread& w : workers) w.join();
    done = true;
    reporter.join();
  });
  EXPECT_EQ(Port::detail::FastMemRegistry::size(), before);
}

// A function-level static pool is destroyed at exit, after the static
// objects of the library's units may already be gone; the registry is not.
TEST(FastMemTest, StaticPoolDestroyedAtExitStillFindsTheRegistry) {
  EXPECT_EXIT(
      {
        static UT_PORT_FASTMEM pool(16, 4, "AtExit");
        pool.getnewptr();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

using FastMemDeathTest = ::testing::Test;

template <class Body>
void withDispatcher(Body body) {
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  testing_msg::ScopedConnection connection(&dispatcher);
  body();
}

std::string fatalLog(const char* text) {
  return std::string("issueFatalMsg\\(Portability,basutfstmem,[0-9]+,[^,]*,19,") + text;
}

constexpr const char kNotInList[] = "Tried to delete a pointer not in list\\.";

TEST(FastMemDeathTest, FreeOnAPoolThatNeverAllocated) {
  EXPECT_EXIT(withDispatcher([] {
                UT_PORT_FASTMEM pool(16, 4, "W");
                long other = 0;
                pool.freeptr(&other);
              }),
              ::testing::ExitedWithCode(19),
              fatalLog("Unable to free as memory was not allocated\\."));
}

TEST(FastMemDeathTest, FreeOfAnAddressNoElementHolds) {
  struct Case {
    const char* name;
    void (*body)();
  };
  const Case cases[] = {
      {"outside every block",
       [] {
         UT_PORT_FASTMEM pool(16, 4, "W");
         pool.getnewptr();
         long other = 0;
         pool.freeptr(&other);
       }},
      {"inside an element",
       [] {
         UT_PORT_FASTMEM pool(16, 4, "W");
         pool.getnewptr();
         char* second = static_cast<char*>(pool.getnewptr());
         pool.freeptr(second + 4);
       }},
      {"a multiple of 4 inside an element of 12 bytes",
       [] {
         UT_PORT_FASTMEM pool(12, 4, "W");
         char* first = static_cast<char*>(pool.getnewptr());
         pool.getnewptr();
         pool.freeptr(first + 8);
       }},
      {"inside an element of a block behind the front",
       [] {
         UT_PORT_FASTMEM pool(16, 2, "W");
         char* first = static_cast<char*>(pool.getnewptr());
         pool.getnewptr();
         pool.getnewptr();
         pool.freeptr(first + 8);
       }},
      {"into a block with nothing handed out",
       [] {
         UT_PORT_FASTMEM pool(16, 4, "W");
         void* p = pool.getnewptr();
         pool.freeptr(p);
         pool.freeptr(p);
       }},
      {"from a block already released",
       [] {
         UT_PORT_FASTMEM pool(16, 1, "W");
         pool.getnewptr();
         void* second = pool.getnewptr();
         pool.freeptr(second);
         pool.freeptr(second);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(withDispatcher(c.body), ::testing::ExitedWithCode(19), fatalLog(kNotInList))
        << c.name;
  }
}

TEST(FastMemDeathTest, ABlockTooLargeForMemoryTakesTheOutOfMemoryReport) {
  test_support::NoDispatcher noDispatcher;
  EXPECT_EXIT(
      {
        UT_PORT_FASTMEM pool(1ULL << 40, 1ULL << 40, "Huge");
        pool.getnewptr();
      },
      ::testing::ExitedWithCode(19),
      "A Vexmar application has run out of memory, the current memory usage is:  [0-9]+ kb\n");
}

}  // namespace
