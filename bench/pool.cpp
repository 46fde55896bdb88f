// The block pool against malloc/free of the same sizes, and the hash table
// against std::unordered_map with the same hash function, in the same run.
//
// Pool: elements of 16, 32 and 64 bytes, 256 to a block. Churn over a live
// set of 10,000 (bursts of 100 taken and given back in reverse), building a
// million elements and releasing them in reverse or in allocation order (at
// least three times faster than malloc/free), and releasing a million in a
// random order (no slower than free in that order).
//
// Hash: a million distinct 64-bit keys in 2^20 buckets; inserting them, then
// looking up every key and a million absent ones (no slower in any row).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

#include "vexmar/memory/FastMem.h"
#include "vexmar/memory/Hash.h"

namespace {

constexpr unsigned long long kPerBlock = 256;
constexpr std::size_t kLiveSet = 10000;
constexpr std::size_t kBurst = 100;
constexpr std::size_t kMillion = 1000000;

constexpr double kPoolBound = 1.0 / 3.0;  // at least three times faster
constexpr double kNoSlower = 1.0;

// The two ways of getting and returning elements of one size.
struct PoolSource {
  explicit PoolSource(std::size_t size) : pool(size, kPerBlock, "bench") {}
  void* take() { return pool.getnewptr(); }
  void give(void* p) { pool.freeptr(p); }
  UT_PORT_FASTMEM pool;
};

struct MallocSource {
  explicit MallocSource(std::size_t elementSize) : size(elementSize) {}
  void* take() { return std::malloc(size); }
  void give(void* p) { std::free(p); }
  std::size_t size;
};

// Touches an element as a user would when it is made.
void use(void* p) { *static_cast<volatile std::uint64_t*>(p) = 1; }

template <class Source>
void Churn(benchmark::State& state, double bound) {
  Source source(static_cast<std::size_t>(state.range(0)));
  std::vector<void*> live(kLiveSet);
  for (void*& p : live) use(p = source.take());
  void* burst[kBurst];
  for (auto _ : state) {
    for (void*& p : burst) use(p = source.take());
    for (std::size_t i = kBurst; i-- > 0;) source.give(burst[i]);
  }
  for (void* p : live) source.give(p);
  if (bound > 0) state.counters["max_ratio"] = bound;
}

// Builds a million elements, then releases them in reverse or in the order
// they were made.
template <class Source>
void BuildRelease(benchmark::State& state, bool reverse, double bound) {
  Source source(static_cast<std::size_t>(state.range(0)));
  std::vector<void*> elements(kMillion);
  for (auto _ : state) {
    for (void*& p : elements) use(p = source.take());
    if (reverse) {
      for (std::size_t i = kMillion; i-- > 0;) source.give(elements[i]);
    } else {
      for (void* p : elements) source.give(p);
    }
  }
  if (bound > 0) state.counters["max_ratio"] = bound;
}

const std::vector<std::size_t>& randomOrder() {
  static const std::vector<std::size_t> order = [] {
    std::vector<std::size_t> o(kMillion);
    std::iota(o.begin(), o.end(), 0);
    std::shuffle(o.begin(), o.end(), std::mt19937_64(19));
    return o;
  }();
  return order;
}

// Releases a million elements in a random order; only the releases count.
template <class Source>
void ReleaseRandom(benchmark::State& state, double bound) {
  Source source(static_cast<std::size_t>(state.range(0)));
  std::vector<void*> elements(kMillion);
  const std::vector<std::size_t>& order = randomOrder();
  for (auto _ : state) {
    state.PauseTiming();
    for (void*& p : elements) use(p = source.take());
    state.ResumeTiming();
    for (std::size_t i : order) source.give(elements[i]);
  }
  if (bound > 0) state.counters["max_ratio"] = bound;
}

void PoolChurn(benchmark::State& s) { Churn<PoolSource>(s, kPoolBound); }
void MallocChurn(benchmark::State& s) { Churn<MallocSource>(s, 0); }
void PoolReverse(benchmark::State& s) { BuildRelease<PoolSource>(s, true, kPoolBound); }
void MallocReverse(benchmark::State& s) { BuildRelease<MallocSource>(s, true, 0); }
void PoolForward(benchmark::State& s) { BuildRelease<PoolSource>(s, false, kPoolBound); }
void MallocForward(benchmark::State& s) { BuildRelease<MallocSource>(s, false, 0); }
void PoolRandom(benchmark::State& s) { ReleaseRandom<PoolSource>(s, kNoSlower); }
void MallocRandom(benchmark::State& s) { ReleaseRandom<MallocSource>(s, 0); }

#define POOL_PAIR(topic, ours, anchor)                                           \
  BENCHMARK(ours)->Name(topic "/ours")->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond); \
  BENCHMARK(anchor)->Name(topic "/anchor")->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)

BENCHMARK(PoolChurn)->Name("pool_churn/ours")->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(MallocChurn)->Name("pool_churn/anchor")->Arg(16)->Arg(32)->Arg(64);
POOL_PAIR("pool_build_release_reverse", PoolReverse, MallocReverse);
POOL_PAIR("pool_build_release_in_order", PoolForward, MallocForward);
POOL_PAIR("pool_release_random", PoolRandom, MallocRandom);

// ---------------------------------------------------------------------------
// Hash table

constexpr unsigned int kBuckets = 1u << 20;

// Distinct keys: a bijection of 64-bit values, never 0 for i >= 1.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= 0x7fb5d329728ea185ULL;
  x ^= x >> 27;
  x *= 0x81dadef4bc2dd44dULL;
  x ^= x >> 33;
  return x;
}

// The one hash function of both tables.
unsigned int hashOf(std::uint64_t key) {
  return static_cast<unsigned int>((key * 0x9E3779B97F4A7C15ULL) >> 32);
}

struct SameHash {
  std::size_t operator()(std::uint64_t key) const { return hashOf(key); }
};

const std::vector<std::uint64_t>& presentKeys() {
  static const std::vector<std::uint64_t> keys = [] {
    std::vector<std::uint64_t> k(kMillion);
    for (std::size_t i = 0; i < kMillion; ++i) k[i] = mix(i + 1);
    return k;
  }();
  return keys;
}

const std::vector<std::uint64_t>& absentKeys() {
  static const std::vector<std::uint64_t> keys = [] {
    std::vector<std::uint64_t> k(kMillion);
    for (std::size_t i = 0; i < kMillion; ++i) k[i] = mix(kMillion + 1 + i);
    return k;
  }();
  return keys;
}

// Keys are carried in the key pointer; entries hold no item, so the item is
// the key itself.
class KeyTable final : public UT_PORT_HASH {
 public:
  KeyTable() : UT_PORT_HASH(kBuckets, 0) {}
  unsigned int hash_func(void* key) override { return hashOf(reinterpret_cast<std::uint64_t>(key)); }
  int comp_func(void* key, void* item) override { return key == item ? 0 : 1; }
};

void* asKey(std::uint64_t k) { return reinterpret_cast<void*>(k); }

using AnchorMap = std::unordered_map<std::uint64_t, std::uint64_t, SameHash>;

void HashInsertOurs(benchmark::State& state) {
  for (auto _ : state) {
    auto* table = new KeyTable();
    for (std::uint64_t k : presentKeys()) table->add(asKey(k), nullptr);
    state.PauseTiming();
    delete table;
    state.ResumeTiming();
  }
  state.counters["max_ratio"] = kNoSlower;
}

void HashInsertAnchor(benchmark::State& state) {
  for (auto _ : state) {
    auto* map = new AnchorMap();
    map->reserve(kBuckets);
    for (std::uint64_t k : presentKeys()) map->emplace(k, k);
    state.PauseTiming();
    delete map;
    state.ResumeTiming();
  }
}

template <class Lookup>
void Lookups(benchmark::State& state, const std::vector<std::uint64_t>& keys, Lookup lookup,
             std::size_t expected) {
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::uint64_t k : keys) found += lookup(k);
    if (found != expected) state.SkipWithError("wrong number of keys found");
    benchmark::DoNotOptimize(found);
  }
}

KeyTable& filledTable() {
  static KeyTable* table = [] {
    auto* t = new KeyTable();
    for (std::uint64_t k : presentKeys()) t->add(asKey(k), nullptr);
    return t;
  }();
  return *table;
}

AnchorMap& filledMap() {
  static AnchorMap* map = [] {
    auto* m = new AnchorMap();
    m->reserve(kBuckets);
    for (std::uint64_t k : presentKeys()) m->emplace(k, k);
    return m;
  }();
  return *map;
}

void HashFindOurs(benchmark::State& state) {
  KeyTable& table = filledTable();
  Lookups(state, presentKeys(), [&](std::uint64_t k) { return table.s_find(asKey(k)) != nullptr; },
          kMillion);
  state.counters["max_ratio"] = kNoSlower;
}

void HashFindAnchor(benchmark::State& state) {
  AnchorMap& map = filledMap();
  Lookups(state, presentKeys(), [&](std::uint64_t k) { return map.find(k) != map.end(); }, kMillion);
}

void HashMissOurs(benchmark::State& state) {
  KeyTable& table = filledTable();
  Lookups(state, absentKeys(), [&](std::uint64_t k) { return table.s_find(asKey(k)) != nullptr; }, 0);
  state.counters["max_ratio"] = kNoSlower;
}

void HashMissAnchor(benchmark::State& state) {
  AnchorMap& map = filledMap();
  Lookups(state, absentKeys(), [&](std::uint64_t k) { return map.find(k) != map.end(); }, 0);
}

BENCHMARK(HashInsertOurs)->Name("hash_insert_1m/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(HashInsertAnchor)->Name("hash_insert_1m/anchor")->Unit(benchmark::kMillisecond);
BENCHMARK(HashFindOurs)->Name("hash_find_present_1m/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(HashFindAnchor)->Name("hash_find_present_1m/anchor")->Unit(benchmark::kMillisecond);
BENCHMARK(HashMissOurs)->Name("hash_find_absent_1m/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(HashMissAnchor)->Name("hash_find_absent_1m/anchor")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
