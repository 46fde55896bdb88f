// FastMemIndex.h
//
// The address index of a block pool: the blocks of one pool ordered by the
// address of their storage, so that a release finds its block by binary
// search instead of walking the block list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexmar/memory/FastMem.h"

namespace Port::detail {

// FastMemIndex
//
// Holds (storage address, head) pairs in address order. A removed block
// leaves a vacant entry that keeps its address, so that removal costs no
// move of the entries behind it; vacant entries are reused by later blocks
// that sort next to them and dropped together once they outnumber the
// blocks. No vacant entry ever overlaps a block in the index, which is what
// lets find() trust the nearest entry. All blocks have `blockSize` bytes.
// Used by the pool's one thread at a time.
class FastMemIndex {
 public:
  explicit FastMemIndex(unsigned long long blockSize) : blockSize_(blockSize) {}

  void insert(UT_PORT_FM_BLOCK_HEAD* block);
  void erase(const UT_PORT_FM_BLOCK_HEAD* block);

  // The block whose storage holds `p`, or null.
  UT_PORT_FM_BLOCK_HEAD* find(const void* p) const;

  // Entries in use and vacant (for tests).
  std::size_t blockCount() const { return begins_.size() - vacant_; }
  std::size_t vacantCount() const { return vacant_; }

 private:
  std::size_t lowerBound(std::uintptr_t address) const;
  bool vacantAt(std::size_t i) const { return heads_[i] == nullptr; }
  bool overlaps(std::size_t i, std::uintptr_t begin) const;
  void fill(std::size_t i, std::uintptr_t begin, UT_PORT_FM_BLOCK_HEAD* block);
  void dropVacant();

  std::vector<std::uintptr_t> begins_;          // ascending
  std::vector<UT_PORT_FM_BLOCK_HEAD*> heads_;   // null: vacant
  std::size_t vacant_ = 0;
  unsigned long long blockSize_;
};

}  // namespace Port::detail
