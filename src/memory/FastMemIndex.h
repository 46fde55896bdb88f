// FastMemIndex.h
//
// The address index of a block pool: finds the block whose storage holds an
// address, so that a release into a block other than the first needs no walk
// of the block list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexmar/memory/FastMem.h"

namespace Port::detail {

// FastMemIndex
//
// A hash table over the address space cut into granules: the smallest power
// of two at least as large as a block, so that at most two blocks start in
// one granule and an address lies in a block that starts in its own granule
// or in the one before. Each block is entered under the granule it starts
// in. Insertion, removal and look-up take expected constant time whatever
// order the heap gives storage in. The table keeps the size it grew to (16
// bytes a slot, at least twice as many slots as blocks), so that a pool
// that fills and empties again does not rebuild it each time. All blocks
// have `blockSize` bytes. Used by the pool's one thread at a time.
class FastMemIndex {
 public:
  explicit FastMemIndex(unsigned long long blockSize);

  void insert(UT_PORT_FM_BLOCK_HEAD* block);
  void erase(const UT_PORT_FM_BLOCK_HEAD* block);

  // Asks for the table's cache line where a block at `memory` will be
  // entered, so that other work can go on while it comes.
  void prefetchFor(const void* memory) const;

  // The block whose storage holds `p`, or null.
  UT_PORT_FM_BLOCK_HEAD* find(const void* p) const;

  // Blocks entered, and entries kept for removed ones (for tests): a removal
  // closes its gap in the table at once, so none are kept.
  std::size_t blockCount() const { return blocks_; }
  std::size_t vacantCount() const { return 0; }

 private:
  // A block's storage address beside its head, so that a look-up reads
  // no head it does not return. The granule is begin >> granuleShift_.
  struct Slot {
    std::uintptr_t begin;
    UT_PORT_FM_BLOCK_HEAD* block;  // null: empty
  };

  std::size_t home(std::uintptr_t granule) const;
  UT_PORT_FM_BLOCK_HEAD* findIn(std::uintptr_t granule, std::uintptr_t address) const;
  std::size_t homeOf(const Slot& slot) const { return home(slot.begin >> granuleShift_); }
  void put(UT_PORT_FM_BLOCK_HEAD* block);
  void remove(const UT_PORT_FM_BLOCK_HEAD* block);
  void resize(std::size_t capacity);

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t entries_ = 0;
  std::size_t blocks_ = 0;
  unsigned int homeShift_ = 63;  // 64 - log2(slots), set with the table
  unsigned int granuleShift_;
  unsigned long long blockSize_;
};

}  // namespace Port::detail
