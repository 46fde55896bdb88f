#include "memory/FastMemIndex.h"

#include <bit>

namespace Port::detail {

namespace {

std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

constexpr std::size_t kMinSlots = 16;

}  // namespace

FastMemIndex::FastMemIndex(unsigned long long blockSize)
    : granuleShift_(static_cast<unsigned int>(std::bit_width(blockSize > 1 ? blockSize - 1 : 0))),
      blockSize_(blockSize) {
  if (granuleShift_ > 63) granuleShift_ = 63;
  resize(kMinSlots);
}

// The slot a granule's search starts at: the high bits of a multiplicative
// hash, so that neighbouring granules spread over the table (in neighbouring
// slots they would form long clusters, which a search for an absent granule
// walks to the end).
std::size_t FastMemIndex::home(std::uintptr_t granule) const {
  return static_cast<std::size_t>((granule * 0x9E3779B97F4A7C15ULL) >> homeShift_);
}

void FastMemIndex::put(UT_PORT_FM_BLOCK_HEAD* block) {
  const std::size_t mask = slots_.size() - 1;
  const Slot entry{addressOf(block->memory), block};
  std::size_t i = homeOf(entry);
  while (slots_[i].block != nullptr) i = (i + 1) & mask;
  slots_[i] = entry;
  ++entries_;
}

// Removes the entry and moves later entries of the same probe sequence
// back into the gap, so that every search still reaches its entries.
void FastMemIndex::remove(const UT_PORT_FM_BLOCK_HEAD* block) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(addressOf(block->memory) >> granuleShift_);
  while (slots_[i].block != block) {
    if (slots_[i].block == nullptr) return;
    i = (i + 1) & mask;
  }
  for (std::size_t j = (i + 1) & mask; slots_[j].block != nullptr; j = (j + 1) & mask) {
    // Entry j may fill the gap at i unless its home lies after i, up to j.
    const std::size_t k = homeOf(slots_[j]);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{0, nullptr};
  --entries_;
}

void FastMemIndex::resize(std::size_t capacity) {
  std::vector<Slot> old(capacity, Slot{0, nullptr});
  old.swap(slots_);
  homeShift_ = 64 - static_cast<unsigned int>(std::countr_zero(capacity));
  entries_ = 0;
  for (const Slot& slot : old)
    if (slot.block != nullptr) put(slot.block);
}

void FastMemIndex::prefetchFor(const void* memory) const {
  __builtin_prefetch(&slots_[home(addressOf(memory) >> granuleShift_)], 1);
}

void FastMemIndex::insert(UT_PORT_FM_BLOCK_HEAD* block) {
  if ((entries_ + 1) * 2 > slots_.size()) resize(slots_.size() * 2);
  put(block);
  ++blocks_;
}

void FastMemIndex::erase(const UT_PORT_FM_BLOCK_HEAD* block) {
  const std::size_t before = entries_;
  remove(block);
  if (entries_ != before) --blocks_;
}

UT_PORT_FM_BLOCK_HEAD* FastMemIndex::findIn(std::uintptr_t granule, std::uintptr_t address) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(granule); slots_[i].block != nullptr; i = (i + 1) & mask) {
    // Blocks do not overlap: the one that holds the address is the answer,
    // whichever granule it was entered under.
    if (address - slots_[i].begin < blockSize_) return slots_[i].block;
  }
  return nullptr;
}

UT_PORT_FM_BLOCK_HEAD* FastMemIndex::find(const void* p) const {
  const std::uintptr_t address = addressOf(p);
  const std::uintptr_t granule = address >> granuleShift_;
  UT_PORT_FM_BLOCK_HEAD* block = findIn(granule, address);
  return block != nullptr || granule == 0 ? block : findIn(granule - 1, address);
}

}  // namespace Port::detail
