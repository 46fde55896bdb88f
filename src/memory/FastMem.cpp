#include "vexmar/memory/FastMem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "memory/FastMemIndex.h"
#include "memory/FastMemRegistry.h"
#include "memory/MemoryManager.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutfstmem";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr int kFatalCode = 19;

// A free element keeps the address of the next one in its first bytes.
constexpr unsigned long long kMinElemSize = sizeof(void*);

[[noreturn]] void issuePoolFatal(int line, const char* message) {
  Port_MsgManData::createObject(kModule, kSource, line, kRevision).issueFatal(kFatalCode, message);
}

// The requested size rounded up to a multiple of 4 (5, 6 and 7 give 8), and
// never below the link a free element holds. A size too large to round keeps
// its value; no block of it can be had.
unsigned long long roundedElemSize(unsigned long long size) {
  if (size < kMinElemSize) return kMinElemSize;
  if (size % 4 == 0 || size > ~0ULL - 4) return size;
  return (size + 4) & ~3ULL;
}

// elem_size × elem_cnt; a product past 64 bits saturates, which no
// allocation can satisfy.
unsigned long long blockBytes(unsigned long long elemSize, unsigned long long elemCnt) {
  unsigned long long bytes = 0;
  return __builtin_mul_overflow(elemSize, elemCnt, &bytes) ? ~0ULL : bytes;
}

// used × 100 / total, truncated, without overflow of the product.
unsigned long long percentOf(unsigned long long used, unsigned long long total) {
  __extension__ typedef unsigned __int128 Wide;
  return total == 0 ? 0 : static_cast<unsigned long long>(static_cast<Wide>(used) * 100 / total);
}

}  // namespace

int UT_PORT_FASTMEM::global_debug = 0;

Port_ThrMutex& UT_PORT_FASTMEM::global_mutex() {
  static Port_ThrMutex* mutex = new Port_ThrMutex();
  return *mutex;
}

UT_PORT_FASTMEM::UT_PORT_FASTMEM(unsigned long long elemSize, unsigned long long elemCnt,
                                 const char* name)
    : UT_STATOBJ("UT_PORT_FASTMEM"),
      blocks(nullptr),
      elem_size(roundedElemSize(elemSize)),
      // A count of 0 would make every block empty and growth endless.
      elem_cnt(elemCnt == 0 ? 1 : elemCnt),
      block_size(blockBytes(elem_size, elem_cnt)),
      classname(name) {
  elemShift_ = static_cast<unsigned int>(__builtin_ctzll(elem_size));
  const unsigned long long odd = elem_size >> elemShift_;
  // Newton's iteration doubles the correct low bits of the inverse each step:
  // 3, 6, 12, 24, 48, 96.
  unsigned long long inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  oddInverse_ = inverse;
  Port::detail::FastMemRegistry::add(this);
}

UT_PORT_FASTMEM::~UT_PORT_FASTMEM() {
  // Out of the registry first, so that no report reads the blocks below.
  Port::detail::FastMemRegistry::remove(this);
  UT_PORT_FM_BLOCK_HEAD* block = blocks;
  while (block != nullptr) {
    UT_PORT_FM_BLOCK_HEAD* next = block->next;
    delete[] block->memory;
    delete block;
    block = next;
  }
  delete index_;
}

// A new block, its elements one run in address order (only the last one's
// null link is written), entered in the index but not yet linked into the
// list. Failing memory takes the library's out-of-memory report, which ends
// the process.
UT_PORT_FM_BLOCK_HEAD* UT_PORT_FASTMEM::newBlock() {
  if (block_size > static_cast<unsigned long long>(PTRDIFF_MAX))
    Port::detail::MemoryManager::OutOfMemory();
  char* memory = new (std::nothrow) char[block_size];
  if (index_ == nullptr) index_ = new Port::detail::FastMemIndex(block_size);
  if (memory != nullptr) index_->prefetchFor(memory);
  auto* block = memory != nullptr ? new (std::nothrow) UT_PORT_FM_BLOCK_HEAD : nullptr;
  if (block == nullptr) {
    delete[] memory;
    Port::detail::MemoryManager::OutOfMemory();
  }
  char* last = memory + (elem_cnt - 1) * elem_size;
  storeLink(last, nullptr);
  *block = UT_PORT_FM_BLOCK_HEAD{nullptr, memory, memory, 0, nullptr, last,
                                 static_cast<long long>(elem_size)};
  index_->insert(block);
  ++blocksWithFree_;
  return block;
}

void UT_PORT_FASTMEM::releaseBlock(UT_PORT_FM_BLOCK_HEAD* block) {
  unlinkBlock(block);
  index_->erase(block);
  if (block->free != nullptr) --blocksWithFree_;
  delete[] block->memory;
  delete block;
}

// The list helpers are inline so that the hot paths make no call through the
// library's symbol table.
inline void UT_PORT_FASTMEM::appendBlock(UT_PORT_FM_BLOCK_HEAD* block) {
  block->prev = last_;
  block->next = nullptr;
  if (last_ != nullptr) last_->next = block;
  else blocks = block;
  last_ = block;
}

inline void UT_PORT_FASTMEM::unlinkBlock(UT_PORT_FM_BLOCK_HEAD* block) {
  if (block->prev != nullptr) block->prev->next = block->next;
  else blocks = block->next;
  if (block->next != nullptr) block->next->prev = block->prev;
  else last_ = block->prev;
  block->next = block->prev = nullptr;
}

inline void UT_PORT_FASTMEM::moveToFront(UT_PORT_FM_BLOCK_HEAD* block) {
  if (block == blocks) return;
  unlinkBlock(block);
  block->next = blocks;
  if (blocks != nullptr) blocks->prev = block;
  else last_ = block;
  blocks = block;
}

// Takes the first free element of a block that has one: the next one of the
// run, or past the run's end the one its link names, which starts a run of
// one.
inline void* UT_PORT_FASTMEM::popElement(UT_PORT_FM_BLOCK_HEAD* block) {
  char* element = static_cast<char*>(block->free);
  if (element != block->run_last) {
    block->free = element + block->run_step;
  } else {
    block->free = loadLink(element);
    block->run_last = block->free;
  }
  ++block->num_used;
  if (block->free == nullptr) --blocksWithFree_;
  return element;
}

// Writes the links of the run from `free`, so that something else can go on
// top of it: each run element names the one after it.
void UT_PORT_FASTMEM::writeRunLinks(UT_PORT_FM_BLOCK_HEAD* block) {
  const long long step = block->run_step;
  for (char* element = static_cast<char*>(block->free); element != block->run_last;
       element += step)
    storeLink(element, element + step);
  block->run_last = block->free;
}

// Puts a released element of `block` first in its free list. Next to `free`
// it extends the run (a run of one may grow either way) and writes nothing;
// elsewhere it starts a run of one, linked to `free`.
inline void UT_PORT_FASTMEM::pushElement(UT_PORT_FM_BLOCK_HEAD* block, void* p) {
  if (block->free == nullptr) {
    ++blocksWithFree_;
    storeLink(p, nullptr);
    block->run_last = p;
  } else {
    const long long gap = static_cast<long long>(addressOf(block->free) - addressOf(p));
    if (gap == block->run_step) {
      // p + run_step is free: p extends the run.
    } else if (block->free == block->run_last && gap == -block->run_step) {
      block->run_step = gap;
    } else {
      writeRunLinks(block);
      storeLink(p, block->free);
      block->run_last = p;
    }
  }
  block->free = p;
  --block->num_used;
}

void* UT_PORT_FASTMEM::getnewptrSlow() {
  if (blocks == nullptr) appendBlock(newBlock());
  if (blocks->free != nullptr) return popElement(blocks);
  // The first block of the list with a free element serves and moves to the
  // front; with none, a new block is appended and serves. The count tells
  // which case it is before any walk.
  UT_PORT_FM_BLOCK_HEAD* block = nullptr;
  if (blocksWithFree_ == 0) {
    block = newBlock();
    appendBlock(block);
  } else {
    block = blocks->next;
    while (block->free == nullptr) block = block->next;
  }
  moveToFront(block);
  return popElement(block);
}

inline UT_PORT_FM_BLOCK_HEAD* UT_PORT_FASTMEM::holderOf(const void* p) const {
  const std::uintptr_t address = addressOf(p);
  const std::uintptr_t front = addressOf(blocks->memory);
  if (address >= front && address - front < block_size) return blocks;
  return index_->find(p);
}

void UT_PORT_FASTMEM::freeSlow(void* p) {
  if (blocks == nullptr) issuePoolFatal(__LINE__, "Unable to free as memory was not allocated.\n");
  UT_PORT_FM_BLOCK_HEAD* block = holderOf(p);
  // An address inside an element, or into a block with nothing handed out,
  // would chain a bogus element into the free list.
  if (block == nullptr || !isElementStart(addressOf(p) - addressOf(block->memory)) ||
      block->num_used == 0)
    issuePoolFatal(__LINE__, "Tried to delete a pointer not in list.\n");
  moveToFront(block);
  pushElement(block, p);
  if (block->num_used == 0 && block->next != nullptr) releaseBlock(block);
}

int UT_PORT_FASTMEM::fastmem_verify() { return 0; }

void UT_PORT_FASTMEM::dump() const {
  std::printf("UT_PORT_FASTMEM::classname  = %s\n", classname != nullptr ? classname : "NULL");
  std::printf("UT_PORT_FASTMEM::elem_size  = %llu\n", elem_size);
  std::printf("UT_PORT_FASTMEM::elem_cnt   = %llu\n", elem_cnt);
  std::printf("UT_PORT_FASTMEM::block_size = %llu\n", block_size);
  if (blocks == nullptr) {
    std::printf("   No blocks allocated.\n");
  } else {
    unsigned long long number = 0;
    unsigned long long used = 0;
    for (const UT_PORT_FM_BLOCK_HEAD* block = blocks; block != nullptr; block = block->next) {
      std::printf("   Block %llu:  num_used = %llu\n", number++, block->num_used);
      used += block->num_used;
    }
    const unsigned long long total = number * elem_cnt;
    std::printf("   Total used:  %llu / %llu (%llu%%)\n", used, total, percentOf(used, total));
  }
  std::fflush(stdout);
}

void UT_PORT_FASTMEM::report_usage() {
  Port::detail::FastMemRegistry::forEach([](const UT_PORT_FASTMEM& pool) { pool.dump(); });
}

void UT_PORT_FASTMEM::set_global_debug(int value) {
  Port_ThrGuard<Port_ThrMutex> guard(global_mutex());
  global_debug = value;
}

int UT_PORT_FASTMEM::get_global_debug() {
  Port_ThrGuard<Port_ThrMutex> guard(global_mutex());
  return global_debug;
}

void UT_PORT_FASTMEM::abort() { std::abort(); }
