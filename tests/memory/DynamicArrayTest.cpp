/*
 * Exercises a growing array that keeps its elements in one block behind the owner's pointer, and
 * the base class algorithms it can share with other layouts. Growth, count changes, gap shifting,
 * searching, sorting and copying are checked against literal tables or the standard library.
 * Several tables run twice, once on a contiguous array and once on separately allocated cells, so
 * both routes must give the same contents. Elements are appended by asking for the address at the
 * current count, which raises the count. Misuse ends the process, so those tests run in child
 * processes and match the logged message.
 */
#include "vexmar/memory/DynamicArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "vexmar/foundation/VmrAlloc.h"
#include "vexmar/memory/TypedArrays.h"

namespace {

// An array of ints over a block of the owner's, read back as a vector.
struct IntArray {
  explicit IntArray(long long step = 10, unsigned char clear = 0)
      : array(reinterpret_cast<void**>(&data), sizeof(int), step, clear) {}
  // The delegated constructor sets up the empty array first; each getaddr at the current count
  // then appends one element, possibly moving the block.
  explicit IntArray(const std::vector<int>& values, unsigned char clear = 0) : IntArray(10, clear) {
    for (int v : values) *static_cast<int*>(array.getaddr(array.a_num())) = v;
  }
  // Two pointers select the iterator range constructor, and a count of 0 gives an empty vector.
  std::vector<int> values() const { return {data, data + array.a_num()}; }

  // Must stay declared before array: the null initialiser has to run before the array's
  // constructor stores its block here, and the array's destructor writes null through this address
  // while the member still exists.
  int* data = nullptr;
  UT_PORT_DARRAY array;
};

// A UT_PORT_BASE_ARRAY whose elements are separate heap blocks, so that the
// base class's own algorithms (which reach elements only through getaddr)
// run without the contiguous overrides.
class ScatteredArray : public UT_PORT_BASE_ARRAY {
 public:
  explicit ScatteredArray(long long elemSize) : UT_PORT_BASE_ARRAY(elemSize, 1, 1) {}
  // Searches the cells for an exact match, since scattered blocks allow no pointer arithmetic. An
  // address inside a cell but past its start gives -1.
  long long intgetindex(void* p) override {
    for (std::size_t i = 0; i < cells_.size(); ++i)
      if (cells_[i].get() == p) return static_cast<long long>(i);
    return -1;
  }
  // Asking for an address is what makes the array grow: cells are added up to index i and the
  // count rises to i + 1, so getaddr(3) on an empty array leaves four elements. New cells start as
  // zero bytes, while existing ones keep whatever they held. Addresses stay valid through growth,
  // because the vector moves only the owning pointers.
  void* getaddr(long long i) override {
    if (i < 0) return nullptr;
    while (static_cast<long long>(cells_.size()) <= i)
      cells_.emplace_back(new unsigned char[static_cast<std::size_t>(elemsize_)]());
    allocated_ = static_cast<long long>(cells_.size());
    if (i >= count_) count_ = i + 1;
    return cells_[static_cast<std::size_t>(i)].get();
  }

 private:
  std::vector<std::unique_ptr<unsigned char[]>> cells_;
};

// Takes a non-const array because getaddr may grow it. The loop stays below the count, so reading
// adds nothing.
std::vector<int> valuesOf(UT_PORT_BASE_ARRAY& a) {
  std::vector<int> out;
  for (long long i = 0; i < a.a_num(); ++i) out.push_back(*static_cast<int*>(a.getaddr(i)));
  return out;
}

// Appends behind whatever the array already holds, because the index is the count at that moment.
void fill(UT_PORT_BASE_ARRAY& a, const std::vector<int>& values) {
  for (int v : values) *static_cast<int*>(a.getaddr(a.a_num())) = v;
}

// Compares instead of subtracting, since x - y can overflow for values of opposite sign.
int compareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Ordered by `key` only, so that `tag` tells equal elements apart.
struct Tagged {
  int key;
  int tag;
};

int compareTagged(const void* a, const void* b) {
  return compareInts(&static_cast<const Tagged*>(a)->key, &static_cast<const Tagged*>(b)->key);
}

// Claims that the first argument belongs after the second for each pair, even for equal elements,
// so no arrangement can satisfy it.
int alwaysAfter(const void*, const void*) { return 1; }

TEST(DynamicArrayTest, StepRuleAndFirstBlock) {
  struct Case {
    long long elemSize, step, expected;
  };
  // The step is the larger of the requested step and 40 / elemSize, with 1 as the lower limit. For
  // 8-byte elements the division gives 5, so a request for 3 becomes 5 and 10 stays 10. For 41
  // bytes it gives 0, which becomes 1. Zero and negative requests take the computed value.
  const Case cases[] = {
      {1, 0, 40},   {4, 0, 10},    {8, 0, 5},      {40, 0, 1},    {41, 0, 1},
      {1000, 0, 1}, {8, 3, 5},     {8, 10, 10},    {8, 50, 50},   {1, 2048, 2048},
      {41, 3, 3},   {1000, 3, 3},  {4, -2, 10},    {1000, -2, 1},
  };
  for (const Case& c : cases) {
    void* block = nullptr;
    UT_PORT_DARRAY a(&block, c.elemSize, c.step, 0);
    EXPECT_EQ(a.a_step(), c.expected) << "elemSize " << c.elemSize << " step " << c.step;
    // The constructor allocates one whole step at once, while the count stays 0.
    EXPECT_EQ(a.a_allocated(), c.expected) << "elemSize " << c.elemSize << " step " << c.step;
    EXPECT_EQ(a.a_num(), 0);
    EXPECT_NE(block, nullptr);
  }
}

// Elements above 40 bytes used to get a step of 0, so growth divided by it.
TEST(DynamicArrayTest, LargeElementsGrowOneAtATime) {
  // 41 is the first size for which 40 / size falls to 0, and 1000 is far beyond it. Both must end
  // up with a step of 1.
  for (long long size : {41LL, 1000LL}) {
    void* block = nullptr;
    UT_PORT_DARRAY a(&block, size, 0, 1);
    for (long long i = 0; i < 5; ++i) {
      auto* e = static_cast<unsigned char*>(a.getaddr(i));
      ASSERT_NE(e, nullptr) << "size " << size << " index " << i;
      EXPECT_EQ(a.a_allocated(), i + 1) << "size " << size;
      // Looks at the last byte, so clearing has to cover the whole element and not just its
      // beginning.
      EXPECT_EQ(e[size - 1], 0) << "size " << size;
      std::memset(e, 0xAB, static_cast<std::size_t>(size));
    }
    // Index 3 starts 3 * size bytes into the block, which holds only if elements lie back to back
    // without padding.
    EXPECT_EQ(a.intgetindex(static_cast<char*>(block) + 3 * size), 3);
  }
}

TEST(DynamicArrayTest, GetaddrGrowsToTheNextStep) {
  IntArray a(10, 1);
  // Index 25 needs 26 elements, which the step of 10 rounds up to 30 allocated. The skipped
  // elements count too and read as zero because the clear flag is set.
  void* first = a.array.getaddr(25);
  EXPECT_EQ(a.array.a_allocated(), 30);
  EXPECT_EQ(a.array.a_num(), 26);
  // The result must point into the block the owner sees now, not the one from before the growth.
  EXPECT_EQ(first, a.data + 25);
  EXPECT_EQ(a.values(), std::vector<int>(26, 0));
  // Inside the count nothing changes.
  a.array.getaddr(3);
  EXPECT_EQ(a.array.a_num(), 26);
  EXPECT_EQ(a.array.a_allocated(), 30);
  // Index 30 is the first one outside the 30 allocated elements, so a further step is added and
  // the count becomes 31.
  a.array.getaddr(30);
  EXPECT_EQ(a.array.a_allocated(), 40);
  // A size that cannot be represented leaves the array as it was.
  EXPECT_EQ(a.array.getaddr(LLONG_MAX), nullptr);
  EXPECT_EQ(a.array.a_num(), 31);
  EXPECT_EQ(a.array.a_allocated(), 40);
}

TEST(DynamicArrayTest, ResetnumGrowsAndShrinks) {
  struct Case {
    long long n, allocated;
  };
  // From 35 elements with step 10 (40 allocated).
  const Case cases[] = {{0, 10}, {1, 10}, {12, 20}, {20, 20}, {30, 30},
                        {31, 40}, {35, 40}, {50, 50}};
  // The allocation becomes n rounded up to the step, but at least one step: 12 gives 20, 20 stays
  // 20, and 0 still keeps 10.
  for (const Case& c : cases) {
    std::vector<int> all(35);
    for (int i = 0; i < 35; ++i) all[static_cast<std::size_t>(i)] = i + 1;
    IntArray a(all, 1);
    ASSERT_EQ(a.array.a_allocated(), 40);
    a.array.a_resetnum(c.n);
    EXPECT_EQ(a.array.a_num(), c.n) << "n " << c.n;
    EXPECT_EQ(a.array.a_allocated(), c.allocated) << "n " << c.n;
    // Kept elements keep their values; whatever was dropped reads as zero
    // when the array grows back over it.
    a.array.getaddr(a.array.a_allocated() - 1);
    const std::vector<int> v = a.values();
    for (long long i = 0; i < static_cast<long long>(v.size()); ++i) {
      // For n 12 the array grows back to 20 elements: 1 to 12 survive and the other eight read 0.
      // For n 50 the 35 original values are followed by 15 zeros.
      const int want = i < std::min(c.n, 35LL) ? static_cast<int>(i + 1) : 0;
      EXPECT_EQ(v[static_cast<std::size_t>(i)], want) << "n " << c.n << " index " << i;
    }
  }
  // The base algorithm only sets the count.
  ScatteredArray s(sizeof(int));
  fill(s, {1, 2, 3, 4});
  s.a_resetnum(2);
  EXPECT_EQ(valuesOf(s), (std::vector<int>{1, 2}));
  // The cells at 2 and 3 held 3 and 4 and were not freed by the shrink. ScatteredArray clears only
  // new cells, so the expected zeros must come from a_resetnum.
  s.a_resetnum(4);
  EXPECT_EQ(valuesOf(s), (std::vector<int>{1, 2, 0, 0}));
}

TEST(DynamicArrayTest, ShiftOpensAndClosesOneGapWithClipping) {
  struct Case {
    long long pos, n;
    std::vector<int> expected;
  };
  // Only the sign of n matters. Above 0, the elements from pos on move up one place and the old
  // value stays at pos, so {2, 7} gives 1 2 3 3 4; pos equal to the count appends a cleared
  // element. At 0 or below, the elements from pos on move down one place and overwrite the one at
  // pos - 1, so {2, -1} drops the 2. Positions that leave nothing to move or drop change nothing.
  const Case cases[] = {
      {2, 1, {1, 2, 3, 3, 4}},  {2, 7, {1, 2, 3, 3, 4}}, {0, 1, {1, 1, 2, 3, 4}},
      {4, 1, {1, 2, 3, 4, 0}},  {5, 1, {1, 2, 3, 4}},    {-1, 1, {1, 2, 3, 4}},
      {2, -1, {1, 3, 4}},       {2, 0, {1, 3, 4}},       {1, -9, {2, 3, 4}},
      {4, -1, {1, 2, 3}},       {0, -1, {1, 2, 3, 4}},   {5, -1, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    IntArray a({1, 2, 3, 4}, 1);
    a.array.a_shift(c.pos, c.n);
    EXPECT_EQ(a.values(), c.expected) << "contiguous pos " << c.pos << " n " << c.n;
    ScatteredArray s(sizeof(int));
    fill(s, {1, 2, 3, 4});
    s.a_shift(c.pos, c.n);
    EXPECT_EQ(valuesOf(s), c.expected) << "base pos " << c.pos << " n " << c.n;
  }
  // Opening a gap in a full block moves every element into the grown block.
  IntArray full({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Ten elements fill the first block exactly, so this shift has to allocate a second step.
  full.array.a_shift(0, 1);
  EXPECT_EQ(full.values(), (std::vector<int>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(DynamicArrayTest, BsearchFindsFirstEqualAndInsertsInFront) {
  struct Case {
    std::vector<int> keys;
    int key;
    unsigned char insert;
    long long result;
    std::vector<int> expected;  // keys after the call
    long long newAt;            // where the inserted element sits, -1 for none
  };
  const std::vector<int> base{1, 5, 5, 7};
  // The result is the index of the first equal element, or -1 if there was none, even when the key
  // has just been inserted. Key 6 returns -1 although it now sits at 3, so callers can't take the
  // insertion place from the result. An inserted key goes in front of its equals: 5 lands at 1,
  // before both older fives.
  const Case cases[] = {
      {base, 5, 0, 1, base, -1},
      {base, 4, 0, -1, base, -1},
      {base, 5, 1, 1, {1, 5, 5, 5, 7}, 1},
      {base, 6, 1, -1, {1, 5, 5, 6, 7}, 3},
      {base, 0, 1, -1, {0, 1, 5, 5, 7}, 0},
      {base, 1, 1, 0, {1, 1, 5, 5, 7}, 0},
      {base, 7, 1, 3, {1, 5, 5, 7, 7}, 3},
      {base, 9, 1, -1, {1, 5, 5, 7, 9}, 4},
      {{5, 5, 5, 5, 5}, 5, 1, 0, {5, 5, 5, 5, 5, 5}, 0},
      {{}, 3, 0, -1, {}, -1},
      {{}, 3, 1, -1, {3}, 0},
  };
  for (const Case& c : cases) {
    Tagged* data = nullptr;
    UT_PORT_DARRAY a(reinterpret_cast<void**>(&data), sizeof(Tagged), 10, 0);
    // Stored elements carry tag 0 and the key carries 99, so the inserted copy can be told apart
    // from elements with the same key.
    for (int k : c.keys) *static_cast<Tagged*>(a.getaddr(a.a_num())) = {k, 0};
    const Tagged key{c.key, 99};
    EXPECT_EQ(a.a_bsearch(&key, compareTagged, c.insert), c.result)
        << "key " << c.key << " insert " << int(c.insert) << " in " << c.keys.size();
    std::vector<int> keys;
    long long newAt = -1;
    for (long long i = 0; i < a.a_num(); ++i) {
      keys.push_back(data[i].key);
      if (data[i].tag == 99) newAt = i;
    }
    EXPECT_EQ(keys, c.expected) << "key " << c.key << " insert " << int(c.insert);
    EXPECT_EQ(newAt, c.newAt) << "key " << c.key << " insert " << int(c.insert);
    // Leaving out the last argument must search like an explicit 0. Both calls see the array as
    // the call above left it.
    EXPECT_EQ(a.a_bsearch(&key, compareTagged), a.a_bsearch(&key, compareTagged, 0));
  }
}

TEST(DynamicArrayTest, BsearchInsertsAKeyTakenFromTheArrayItself) {
  IntArray a({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});  // full: the insertion reallocates
  // The key points into the block that the insertion replaces, so its value has to outlive the
  // move. The first equal element is the key itself at 9, and the copy goes in front of it.
  EXPECT_EQ(a.array.a_bsearch(a.data + 9, compareInts, 1), 9);
  EXPECT_EQ(a.values(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
}

TEST(DynamicArrayTest, SortaddKeepsTheArraySorted) {
  std::mt19937 rng(7);
  std::vector<int> input(200);
  // 200 values drawn from 0 to 49 must contain duplicates, and the fixed seed repeats the same
  // input on each run.
  for (int& v : input) v = static_cast<int>(rng() % 50);
  IntArray a;
  for (int v : input) a.array.a_sortadd(&v, compareInts);
  std::sort(input.begin(), input.end());
  EXPECT_EQ(a.values(), input);
}

TEST(DynamicArrayTest, SortMatchesStdSort) {
  std::mt19937 rng(12345);
  struct Case {
    const char* name;
    std::size_t size;
    int range;  // 0: ascending, -1: descending, else random in 0..range-1
  };
  // A range of 4 leaves only the values 0 to 3 among 100 elements, and a range of 1 makes all 64
  // equal. Already sorted and reversed inputs cover the orders that partitioning sorts tend to
  // handle badly.
  const Case cases[] = {{"empty", 0, 10},      {"one", 1, 10},          {"two", 2, 10},
                        {"three", 3, 3},       {"small", 10, 1000},     {"dups", 100, 4},
                        {"equal", 64, 1},      {"wide", 1000, 1 << 30}, {"ascending", 300, 0},
                        {"descending", 300, -1}};
  for (const Case& c : cases) {
    std::vector<int> input(c.size);
    for (std::size_t i = 0; i < c.size; ++i)
      input[i] = c.range == 0    ? static_cast<int>(i)
                 : c.range == -1 ? static_cast<int>(c.size - i)
                                 : static_cast<int>(rng() % static_cast<unsigned>(c.range));
    IntArray a(input);
    // A last index of -1 means up to the final element; the base array below gets the same effect
    // from the default arguments.
    a.array.a_sort(compareInts, 0, -1);
    ScatteredArray s(sizeof(int));
    fill(s, input);
    s.a_sort(compareInts);
    std::sort(input.begin(), input.end());
    EXPECT_EQ(a.values(), input) << c.name;
    EXPECT_EQ(valuesOf(s), input) << c.name;
  }
  // A sub-range leaves the rest alone.
  IntArray part({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
  // Both bounds are inclusive: indices 2 to 6 hold 7 6 5 4 3 and become 3 4 5 6 7.
  part.array.a_sort(compareInts, 2, 6);
  EXPECT_EQ(part.values(), (std::vector<int>{9, 8, 3, 4, 5, 6, 7, 2, 1, 0}));
}

TEST(DynamicArrayTest, IntgetindexAcceptsOnlyElementStarts) {
  IntArray a({1, 2, 3, 4});
  char* start = reinterpret_cast<char*>(a.data);
  EXPECT_EQ(a.array.intgetindex(start), 0);
  EXPECT_EQ(a.array.intgetindex(a.data + 3), 3);
  // Four elements with a step of 10 have 10 allocated, so index 8 lies inside the block though
  // beyond the count.
  EXPECT_EQ(a.array.intgetindex(a.data + 8), 8);  // the count is not checked
  EXPECT_EQ(a.array.intgetindex(start + 1), -1);
  // Computed as an integer, because forming a pointer in front of an array is undefined behaviour.
  const auto before = reinterpret_cast<std::uintptr_t>(start) - sizeof(int);
  EXPECT_EQ(a.array.intgetindex(reinterpret_cast<void*>(before)), -1);
  EXPECT_EQ(a.array.intgetindex(nullptr), -1);
}

TEST(DynamicArrayTest, MakearrayCopiesTheElements) {
  IntArray empty;
  EXPECT_EQ(empty.array.a_makearray(), nullptr);
  ScatteredArray emptyBase(sizeof(int));
  EXPECT_EQ(emptyBase.a_makearray(), nullptr);

  const std::vector<int> values{4, 8, 15, 16, 23, 42};
  IntArray a(values);
  ScatteredArray s(sizeof(int));
  fill(s, values);
  // Both layouts must yield one contiguous copy, even where the elements themselves are scattered.
  for (UT_PORT_BASE_ARRAY* array : {static_cast<UT_PORT_BASE_ARRAY*>(&a.array),
                                    static_cast<UT_PORT_BASE_ARRAY*>(&s)}) {
    int* copy = static_cast<int*>(array->a_makearray());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<int>(copy, copy + values.size()), values);
    EXPECT_NE(static_cast<void*>(copy), array->getaddr(0));
    // The copy belongs to the caller and comes from the vmr_ heap, so it is returned there.
    vmr_free(copy);
  }
}

TEST(DynamicArrayTest, DestructorFreesAndClearsTheOwnersPointer) {
  void* block = nullptr;
  {
    UT_PORT_DARRAY a(&block, 8, 10, 0);
    // Forces growth first, so the destructor has to free the current block rather than the initial
    // one.
    a.getaddr(100);
    EXPECT_NE(block, nullptr);
  }
  EXPECT_EQ(block, nullptr);
}

TEST(DynamicArrayTest, TypedPointerFollowsReallocation) {
  PORT_DARRAY_Port_PtrDiff a;
  EXPECT_EQ(a.a_elemsize(), 8);
  EXPECT_EQ(a.a_step(), 10);
  for (Port_PtrDiff i = 0; i < 1000; ++i) {
    *static_cast<Port_PtrDiff*>(a.getaddr(i)) = i * 3;
    // Checked after each append, because any growth may move the block and leave a stale typed
    // pointer behind.
    ASSERT_EQ(static_cast<void*>(a.data), a.getaddr(0)) << "after index " << i;
  }
  for (Port_PtrDiff i = 0; i < 1000; ++i) ASSERT_EQ(a.data[i], i * 3) << "index " << i;
  // Shrinking to 5 gives back all but one step and may move the block as well; element 4 keeps 4 *
  // 3 = 12.
  a.a_resetnum(5);
  EXPECT_EQ(a.a_allocated(), 10);
  EXPECT_EQ(static_cast<void*>(a.data), a.getaddr(0));
  EXPECT_EQ(a.data[4], 12);

  struct Case {
    UT_PORT_DARRAY* array;
    long long elemSize, step;
  };
  PORT_DARRAY_NAME names;
  PORT_DARRAY_UT_CMDOPS ops;
  PORT_DARRAY_Port_UINT8 bytes;
  PORT_DARRAY_Port_UINT8 buffer(2048);
  PORT_DARRAY_PORT_FSTMEMPTR pools(50);
  // Without an argument the step is 10 for 8-byte elements, but bytes are raised to 40 by the
  // minimum rule. An explicit 2048 or 50 is kept.
  const Case cases[] = {{&names, 8, 10}, {&ops, 8, 10}, {&bytes, 1, 40},
                        {&buffer, 1, 2048}, {&pools, 8, 50}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.array->a_elemsize(), c.elemSize) << "step " << c.step;
    EXPECT_EQ(c.array->a_step(), c.step) << "step " << c.step;
  }
  wchar_t text[] = L"arg";
  *static_cast<wchar_t**>(names.getaddr(0)) = text;
  EXPECT_EQ(names.data[0], text);
  *static_cast<Port_UINT8*>(bytes.getaddr(99)) = 0x7f;
  // Index 99 needs 100 bytes, which is three steps of 40, hence 120 allocated.
  EXPECT_EQ(bytes.data[99], 0x7f);
  EXPECT_EQ(bytes.a_allocated(), 120);
}

using DynamicArrayDeathTest = ::testing::Test;

// Runs `body` with a recording dispatcher connected; its abort prints the
// calls it saw to standard error and ends the process with the exit value
// that the fatal path stored.
template <class Body>
void withDispatcher(Body body) {
  // The order matters: the dispatcher writes to the log and the connection refers to the
  // dispatcher, so on a normal return they are torn down in reverse.
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  testing_msg::ScopedConnection connection(&dispatcher);
  body();
}

// The fatal message as the recording dispatcher logs it.
std::string fatalLog(const char* source, const char* text) {
  // This is a regular expression: the line number may be any digits and the next field any text
  // without a comma, while 19 is fixed. The text argument is part of the pattern too, so callers
  // escape its full stop.
  return std::string("issueFatalMsg\\(Portability,") + source + ",[0-9]+,[^,]*,19," + text;
}

TEST(DynamicArrayDeathTest, NegativeIndexIsFatal) {
  EXPECT_EXIT(withDispatcher([] {
                // The vector is spelled out because a bare {1, 2} could also stand for the step
                // and clear flag of the other constructor.
                IntArray a(std::vector<int>{1, 2});
                a.array.getaddr(-1);
              }),
              ::testing::ExitedWithCode(19), fatalLog("basutdarray", "Bad index\\."));
  EXPECT_EXIT(withDispatcher([] {
                IntArray a(std::vector<int>{1, 2});
                a.array.a_resetnum(-1);
              }),
              ::testing::ExitedWithCode(19), fatalLog("basutdarray", "Bad index\\."));
  // The source name in the message shows which class refused the index: basutarray for the base
  // algorithm, basutdarray for the contiguous override.
  EXPECT_EXIT(withDispatcher([] {
                ScatteredArray s(sizeof(int));
                s.a_resetnum(-1);
              }),
              ::testing::ExitedWithCode(19), fatalLog("basutarray", "Bad index\\."));
}

TEST(DynamicArrayDeathTest, InconsistentComparisonIsFatal) {
  EXPECT_EXIT(withDispatcher([] {
                // After any sort the comparison still reports neighbours as out of order, so the
                // check that follows sorting has to fail. It names basutarray although the array
                // is contiguous.
                IntArray a({3, 1, 2});
                a.array.a_sort(alwaysAfter, 0, -1);
              }),
              ::testing::ExitedWithCode(19),
              fatalLog("basutarray", "Sort produced an unsorted list\\."));
}

TEST(DynamicArrayDeathTest, ElementSizeBelowOneIsFatal) {
  EXPECT_EXIT(withDispatcher([] {
                void* block = nullptr;
                // The constructor itself ends the process, before any element is requested.
                UT_PORT_DARRAY a(&block, 0, 10, 0);
              }),
              ::testing::ExitedWithCode(19), fatalLog("basutdarray", "Bad element size\\."));
}

}  // namespace
