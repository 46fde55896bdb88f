// FastMem.h
//
// UT_PORT_FASTMEM, a pool of fixed-size elements carved from blocks of many
// elements each: a class with many small instances makes one heap call per
// block instead of one per object. Released elements go back to their block;
// an emptied block goes back to the heap unless it is the pool's only one.
// Every pool is listed in a process-wide registry, so report_usage can show
// the occupancy of all of them.
//
//   static UT_PORT_FASTMEM pool(sizeof(Node), 256, "Node");
//   Node* n = new (pool.getnewptr()) Node;
//   n->~Node();  pool.freeptr(n);
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "vexmar/foundation/Export.h"

class Port_ThrMutex;

namespace Port::detail {
class FastMemIndex;
}  // namespace Port::detail

// UT_STATOBJ
//
// The base of the library's statistics objects: one name pointer, which the
// object does not own (the pools pass the literal "UT_PORT_FASTMEM"). It is
// destroyed only as part of the derived object, never through a base pointer.
class PORT_API UT_STATOBJ {
 public:
  explicit UT_STATOBJ(const char* name) : name_(name) {}

  // The name given to the constructor (may be null).
  const char* statobj_name() const { return name_; }

 protected:
  ~UT_STATOBJ() = default;
  UT_STATOBJ(const UT_STATOBJ&) = default;
  UT_STATOBJ& operator=(const UT_STATOBJ&) = default;

 private:
  const char* name_;
};

// UT_PORT_FM_BLOCK_HEAD
//
// The head of one block of a pool, allocated apart from the block's storage.
// `free` is the first free element (null when the block is full); the free
// elements are handed out as a stack, the latest released first. `prev`
// links back to the block before it in the pool's list (null for the
// first), so that a block moves to the front without a walk.
//
// A free element holds the address of the next free element of its block in
// its first 8 bytes, except the elements of the run from `free` to
// `run_last`: each lies `run_step` bytes (plus or minus the element size)
// from the one before and holds nothing; only `run_last` holds its link. A
// new block is one run in address order, and an element released next to
// `free` on the far side from the run extends it, so that neither making a
// block nor releasing in sequence writes into the elements. A release
// elsewhere first writes the links of the run.
struct PORT_API UT_PORT_FM_BLOCK_HEAD {
  UT_PORT_FM_BLOCK_HEAD* next;
  void* free;
  char* memory;
  unsigned long long num_used;
  UT_PORT_FM_BLOCK_HEAD* prev;
  void* run_last;
  long long run_step;
};

// UT_PORT_FASTMEM
//
// A pool of elements of elem_size bytes, elem_cnt to a block. The element
// size is the requested size rounded up to a multiple of 4 and at least 8
// (the free-list link lives in the element); a count of 0 is taken as 1.
// Elements lie elem_size bytes apart from an aligned block start, so an
// element size that is no multiple of 8 (12, 20, ...) gives elements that are
// only 4-byte aligned: request a multiple of the alignment an object needs.
// The block that served the latest request or release sits at the front of
// the list, so allocation and release are constant time while it serves
// them; a release into another block finds it through an address index.
//
// A pool is not locked: one thread uses it at a time, or its owner locks
// around it. Construction and destruction may run on any threads at once
// (the registry has its own lock). Not copyable. When a block cannot be
// allocated, the library's out-of-memory report ends the process (code 19).
// Releasing an address that is no element in use of the pool is fatal, with
// code 19 (source "basutfstmem").
class PORT_API UT_PORT_FASTMEM : public UT_STATOBJ {
 public:
  // Sets the sizes and registers the pool; no block is allocated yet.
  // `classname` is the caller's text, shown by dump (may be null); the pool
  // keeps the pointer, so the text must outlive it.
  UT_PORT_FASTMEM(unsigned long long elemSize, unsigned long long elemCnt, const char* classname);

  // Frees every block and removes the pool from the registry. Elements
  // still in use become invalid.
  ~UT_PORT_FASTMEM();

  UT_PORT_FASTMEM(const UT_PORT_FASTMEM&) = delete;
  UT_PORT_FASTMEM& operator=(const UT_PORT_FASTMEM&) = delete;

  // getnewptr()
  //
  // A free element of elem_size bytes, never null. Its content is not
  // cleared. The serving block moves to the front of the list; a full pool
  // grows by one block.
  //
  // The common case is inline, so that it costs no call into the library:
  // the front block has an element to give and keeps one after it.
  void* getnewptr() {
    UT_PORT_FM_BLOCK_HEAD* front = blocks;
    if (front != nullptr && front->free != nullptr) [[likely]] {
      char* element = static_cast<char*>(front->free);
      if (element != front->run_last) [[likely]] {
        front->free = element + front->run_step;
        ++front->num_used;
        // A run hands out the elements that follow in turn: ask for the one
        // some way ahead now, so that the caller's first write finds it.
        // The address is only a hint (it may lie past the block), so it is
        // computed as a number.
        __builtin_prefetch(reinterpret_cast<const void*>(
                               addressOf(element) +
                               kPrefetchAhead * static_cast<std::uintptr_t>(front->run_step)),
                           1);
        return element;
      }
      if (void* next = loadLink(element); next != nullptr) {
        front->free = next;
        front->run_last = next;
        ++front->num_used;
        return element;
      }
    }
    return getnewptrSlow();
  }

  // freeptr()
  //
  // Returns the element `p`, which getnewptr of this pool gave, to its
  // block. A pool that never allocated ends the process with "Unable to free
  // as memory was not allocated.\n"; an address that is no element start of
  // a block, or lies in a block with no element in use, with "Tried to
  // delete a pointer not in list.\n".
  void freeptr(void* p) { int_free(p); }

  // fastmem_verify()
  //
  // Kept for old callers: checks nothing and returns 0.
  int fastmem_verify();

  // dump()
  //
  // Writes the pool's sizes and the use of each block in list order to the
  // standard output, then flushes it.
  void dump() const;

  // report_usage()
  //
  // dump() of every live pool in the order they were constructed. Takes the
  // registry's lock, so pools may come and go meanwhile on other threads;
  // the pools it shows must not be in use while it reads them.
  static void report_usage();

  // set_global_debug(), get_global_debug()
  //
  // Write and read the process-wide debug value (0 at start) under its
  // mutex; a failed lock throws Port_ThrException. The pools do not read it.
  static void set_global_debug(int value);
  static int get_global_debug();

  // The pool's state, for callers and tests.
  const UT_PORT_FM_BLOCK_HEAD* get_blocks() const { return blocks; }
  unsigned long long get_elem_size() const { return elem_size; }
  unsigned long long get_elem_cnt() const { return elem_cnt; }
  unsigned long long get_block_size() const { return block_size; }
  const char* get_classname() const { return classname; }

 private:
  // The common case inline: an element of the front block that neither
  // fills an empty free list nor empties the block, and that goes next to
  // `free` or on top of a run of one. An element next to a free one is an
  // element start when it lies in the block; below the block the offset
  // wraps and fails the size test.
  void int_free(void* p) {
    UT_PORT_FM_BLOCK_HEAD* front = blocks;
    if (front != nullptr && front->free != nullptr && front->num_used > 1 &&
        addressOf(p) - addressOf(front->memory) < block_size) [[likely]] {
      const long long gap = static_cast<long long>(addressOf(front->free) - addressOf(p));
      if (gap == front->run_step) [[likely]] {
        front->free = p;
        --front->num_used;
        return;
      }
      if (front->free == front->run_last) {
        if (gap == -front->run_step) {
          front->run_step = gap;
          front->free = p;
          --front->num_used;
          return;
        }
        if (isElementStart(addressOf(p) - addressOf(front->memory))) {
          storeLink(p, front->free);
          front->free = p;
          front->run_last = p;
          --front->num_used;
          return;
        }
      }
    }
    freeSlow(p);
  }

  // Elements of a size that is a multiple of 4 but not of 8 are only 4-byte
  // aligned, so the link is copied rather than read through a void**.
  static void* loadLink(const void* element) {
    void* link = nullptr;
    std::memcpy(&link, element, sizeof link);
    return link;
  }
  static void storeLink(void* element, const void* link) {
    std::memcpy(element, &link, sizeof link);
  }
  static std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

  // How many elements ahead of the one handed out a run's memory is fetched.
  static constexpr std::uintptr_t kPrefetchAhead = 32;

  // Whether `offset` from a block's start is the start of one of its
  // elements. With elem_size = odd × 2^shift, n × odd⁻¹ (mod 2^64) rotated
  // right by shift is n / elem_size when elem_size divides n and above
  // (2^64 - 1) / elem_size otherwise, so one compare with elem_cnt checks
  // both the alignment and the range (an offset below the block wraps).
  bool isElementStart(unsigned long long offset) const {
    return std::rotr(offset * oddInverse_, static_cast<int>(elemShift_)) < elem_cnt;
  }
  [[noreturn]] void abort();

  // The debug value and its mutex. The mutex is made on first use and never
  // destroyed, so pools constructed or destroyed by static objects of any
  // unit may use it.
  static int global_debug;
  static Port_ThrMutex& global_mutex();

  void* getnewptrSlow();
  void freeSlow(void* p);
  UT_PORT_FM_BLOCK_HEAD* newBlock();
  void releaseBlock(UT_PORT_FM_BLOCK_HEAD* block);
  UT_PORT_FM_BLOCK_HEAD* holderOf(const void* p) const;
  void appendBlock(UT_PORT_FM_BLOCK_HEAD* block);
  void unlinkBlock(UT_PORT_FM_BLOCK_HEAD* block);
  void moveToFront(UT_PORT_FM_BLOCK_HEAD* block);
  void* popElement(UT_PORT_FM_BLOCK_HEAD* block);
  void pushElement(UT_PORT_FM_BLOCK_HEAD* block, void* p);
  void writeRunLinks(UT_PORT_FM_BLOCK_HEAD* block);

  UT_PORT_FM_BLOCK_HEAD* blocks;
  unsigned long long elem_size;
  unsigned long long elem_cnt;
  unsigned long long block_size;
  const char* classname;

  // Beside the list: its last block (appends), the number of blocks with a
  // free element (a full pool grows without a walk), and the address index.
  UT_PORT_FM_BLOCK_HEAD* last_ = nullptr;
  unsigned long long blocksWithFree_ = 0;
  Port::detail::FastMemIndex* index_ = nullptr;
  // elem_size as 2^shift × an odd factor, with the factor's inverse mod
  // 2^64: whether an offset is an element start, without a division.
  unsigned int elemShift_ = 0;
  unsigned long long oddInverse_ = 1;
};
