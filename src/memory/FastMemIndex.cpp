#include "memory/FastMemIndex.h"

#include <algorithm>

namespace Port::detail {

namespace {

std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Vacant entries are dropped once there are more of them than blocks, and
// not before there are a few: the cost of a drop is spread over as many
// removals as it clears.
constexpr std::size_t kVacantSlack = 16;

}  // namespace

// The first entry at or above `address`, by a binary search without
// branches on the data: block addresses come from the heap in no useful
// order, so an ordinary search would mispredict half of its branches.
std::size_t FastMemIndex::lowerBound(std::uintptr_t address) const {
  std::size_t n = begins_.size();
  if (n == 0) return 0;
  const std::uintptr_t* base = begins_.data();
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half] < address ? base + half : base;
    n -= half;
  }
  return static_cast<std::size_t>(base - begins_.data()) + (*base < address ? 1 : 0);
}

// Entries never overlap each other, so a new block can overlap (the storage
// of a released block that the heap gave out again) only the vacant entries
// right before and at its sorted place.
bool FastMemIndex::overlaps(std::size_t i, std::uintptr_t begin) const {
  if (i >= begins_.size()) return false;
  const std::uintptr_t other = begins_[i];
  return other < begin ? begin - other < blockSize_ : other - begin < blockSize_;
}

void FastMemIndex::fill(std::size_t i, std::uintptr_t begin, UT_PORT_FM_BLOCK_HEAD* block) {
  begins_[i] = begin;
  heads_[i] = block;
  --vacant_;
}

void FastMemIndex::insert(UT_PORT_FM_BLOCK_HEAD* block) {
  const std::uintptr_t begin = addressOf(block->memory);
  const std::size_t pos = lowerBound(begin);
  const bool before = pos > 0 && vacantAt(pos - 1);
  const bool at = pos < begins_.size() && vacantAt(pos);
  const bool overlapBefore = before && overlaps(pos - 1, begin);
  const bool overlapAt = at && overlaps(pos, begin);
  // Each branch keeps the order: the new address lies after entry pos - 1's
  // predecessor and before entry pos's successor.
  if (overlapBefore) {
    fill(pos - 1, begin, block);
    if (overlapAt) {
      begins_.erase(begins_.begin() + static_cast<std::ptrdiff_t>(pos));
      heads_.erase(heads_.begin() + static_cast<std::ptrdiff_t>(pos));
      --vacant_;
    }
  } else if (overlapAt) {
    fill(pos, begin, block);
  } else if (before) {
    fill(pos - 1, begin, block);
  } else if (at) {
    fill(pos, begin, block);
  } else {
    begins_.insert(begins_.begin() + static_cast<std::ptrdiff_t>(pos), begin);
    heads_.insert(heads_.begin() + static_cast<std::ptrdiff_t>(pos), block);
  }
}

void FastMemIndex::erase(const UT_PORT_FM_BLOCK_HEAD* block) {
  const std::size_t pos = lowerBound(addressOf(block->memory));
  if (pos >= begins_.size() || heads_[pos] != block) return;
  heads_[pos] = nullptr;
  ++vacant_;
  if (vacant_ > kVacantSlack && vacant_ > begins_.size() - vacant_) dropVacant();
}

void FastMemIndex::dropVacant() {
  std::size_t out = 0;
  for (std::size_t i = 0; i < begins_.size(); ++i) {
    if (vacantAt(i)) continue;
    begins_[out] = begins_[i];
    heads_[out] = heads_[i];
    ++out;
  }
  begins_.resize(out);
  heads_.resize(out);
  vacant_ = 0;
}

// The last entry at or below `address`, by a binary search without
// branches on the data: a release in random order would mispredict half of
// the branches of an ordinary one.
UT_PORT_FM_BLOCK_HEAD* FastMemIndex::find(const void* p) const {
  const std::uintptr_t address = addressOf(p);
  std::size_t n = begins_.size();
  if (n == 0 || begins_[0] > address) return nullptr;
  const std::uintptr_t* base = begins_.data();
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half] <= address ? base + half : base;
    n -= half;
  }
  const std::size_t i = static_cast<std::size_t>(base - begins_.data());
  // A vacant nearest entry means no block holds p: none overlaps it.
  if (vacantAt(i) || address - begins_[i] >= blockSize_) return nullptr;
  return heads_[i];
}

}  // namespace Port::detail
