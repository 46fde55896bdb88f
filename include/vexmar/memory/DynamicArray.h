// DynamicArray.h
//
// UT_PORT_BASE_ARRAY, the abstract base of arrays of fixed-size raw elements
// that are sorted and searched with C comparison functions, and
// UT_PORT_DARRAY, its contiguous, growable implementation. The array keeps
// the address of its block in a pointer variable of its owner and rewrites it
// after every reallocation, so the owner's typed pointer always points at
// element 0. Elements are copied as raw bytes; no constructor or destructor of
// an element ever runs. The typed arrays of TypedArrays.h are what most code
// uses.
//
//   void* block = nullptr;
//   UT_PORT_DARRAY a(&block, sizeof(int), 10, 1);
//   *static_cast<int*>(a.getaddr(3)) = 7;   // count is now 4, elements 0..2 zero
#pragma once

#include "vexmar/foundation/Export.h"

namespace Port {

// ArrayCompareFn
//
// The C comparison function of the arrays: negative, zero or positive as the
// first operand sorts before, with or after the second.
using ArrayCompareFn = int (*)(const void*, const void*);

}  // namespace Port

// UT_PORT_BASE_ARRAY
//
// Abstract base of the raw-element arrays. It holds the element size, the
// number of elements the block can hold (allocated), the number in use
// (count), the growth step and the clear flag; when the clear flag is set,
// memory added to the array reads as zero. Its sort, search, shift and resize
// algorithms reach the elements only through getaddr, so any storage can sit
// behind them.
//
// Not copyable. An array is used by one thread at a time; its owner locks
// around it when threads share it. A negative index, a negative count or an
// unsorted sort result is fatal: the message goes through the message
// subsystem and the process ends with code 19.
class PORT_API UT_PORT_BASE_ARRAY {
 public:
  UT_PORT_BASE_ARRAY(const UT_PORT_BASE_ARRAY&) = delete;
  UT_PORT_BASE_ARRAY& operator=(const UT_PORT_BASE_ARRAY&) = delete;

  // The virtual operations, in slot order.

  // clearmem()
  //
  // Zero-fills `bytes` bytes at `p` when the clear flag is set; otherwise
  // leaves them as they are.
  virtual void clearmem(void* p, long long bytes);

  // qsort()
  //
  // Sorts the elements lo..hi (inclusive) by `cmp`, which receives element
  // addresses. Elements are swapped byte by byte; the sort is not stable.
  virtual void qsort(long long lo, long long hi, Port::ArrayCompareFn cmp);

  // a_shift()
  //
  // Only the sign of `n` counts; the gap is always one element. n >= 1 opens
  // a gap at `pos` (0 <= pos < count: the array grows by one and elements
  // pos.. move up, element pos keeping its old bytes; pos == count appends
  // one element). n <= 0 closes the gap before `pos` (0 < pos <= count:
  // elements pos.. move down over element pos - 1 and the count drops by one).
  // Any other `pos` changes nothing.
  virtual void a_shift(long long pos, long long n);

  // a_sort()
  //
  // Sorts elements from..to with qsort (a `to` of -1 means the last element)
  // and checks the result: an element that compares after its successor is
  // fatal ("Sort produced an unsorted list.\n"), which is what a comparison
  // that is no consistent order leads to. An empty array is left alone.
  virtual void a_sort(Port::ArrayCompareFn cmp, long long from = 0, long long to = -1);

  // a_sortadd()
  //
  // Inserts the element at `key` (element-size bytes) into an array sorted by
  // `cmp`, in front of the elements that compare equal to it: a_bsearch with
  // insertion.
  virtual void a_sortadd(const void* key, Port::ArrayCompareFn cmp);

  // a_bsearch()
  //
  // Binary search of an array sorted by `cmp`, which receives `key` first and
  // an element address second. Returns the index of the first element equal
  // to the key, or -1. With `insert` set, the key (element-size bytes) is
  // inserted as well, even when it was found: in front of the equal elements,
  // or where it sorts when absent. The result is the search result either
  // way. `key` may point into the array itself.
  virtual long long a_bsearch(const void* key, Port::ArrayCompareFn cmp, unsigned char insert);

  // a_bsearch() without insertion.
  virtual long long a_bsearch(const void* key, Port::ArrayCompareFn cmp);

  // a_resetnum()
  //
  // Sets the count to `n`: a larger `n` grows the array through getaddr, a
  // smaller one drops the elements from `n` on (zero-filled with the clear
  // flag). A negative `n` is fatal ("Bad index.\n").
  virtual void a_resetnum(long long n);

  // intgetindex()
  //
  // The index of the element that starts at address `p`, or -1 when `p` is
  // no element start of the block. The count is not checked.
  virtual long long intgetindex(void* p) = 0;

  // a_makearray()
  //
  // A new block with a copy of the count elements, or null when the array is
  // empty (or memory ran out). The caller frees it with vmr_free.
  virtual void* a_makearray();

  virtual ~UT_PORT_BASE_ARRAY();

  // getaddr()
  //
  // The address of element `i`. An index at or past the count extends the
  // array to i + 1 elements, growing the block when needed. A negative index
  // is fatal ("Bad index.\n"). Null only when memory ran out; the array is
  // then left as it was.
  virtual void* getaddr(long long i) = 0;

  // testaddr()
  //
  // Kept for old callers; it checks nothing.
  void testaddr(long long) const {}

  // The state, for callers and tests.
  long long a_num() const { return count_; }
  long long a_allocated() const { return allocated_; }
  long long a_step() const { return step_; }
  long long a_elemsize() const { return elemsize_; }
  unsigned char a_clearflag() const { return clear_; }

 protected:
  // Stores the element size, the step and the clear flag; allocated and count
  // start at 0 and the three flag bytes at 0.
  UT_PORT_BASE_ARRAY(long long elemSize, long long step, unsigned char clear);

  unsigned char clear_;
  unsigned char flags_[3];  // not used by the array; always 0
  long long elemsize_;
  long long allocated_;
  long long count_;
  long long step_;

 private:
  void swapElements(long long a, long long b);
  void checkSorted(Port::ArrayCompareFn cmp, long long from, long long to);
};

// UT_PORT_DARRAY
//
// The contiguous UT_PORT_BASE_ARRAY: one block from vmr_malloc/vmr_realloc
// whose address lives in the owner's variable `*data`. The step is the
// number of elements the block grows by: a step whose elements make less
// than 40 bytes becomes 40 / element size, and never less than one element.
// getaddr grows the block to the next multiple of the step; a_resetnum
// shrinks it again when a whole step falls free.
//
// Not copyable. One thread at a time. The destructor frees the block and
// sets `*data` to null. An element size below 1 is fatal. When memory runs
// out, getaddr returns null and the array stays as it was.
class PORT_API UT_PORT_DARRAY : public UT_PORT_BASE_ARRAY {
 public:
  // Allocates room for one step of elements (zero-filled with `clear`) and
  // stores the block's address in `*data`.
  UT_PORT_DARRAY(void** data, long long elemSize, long long step, unsigned char clear);

  void a_shift(long long pos, long long n) override;
  void a_resetnum(long long n) override;
  long long intgetindex(void* p) override;
  void* a_makearray() override;
  ~UT_PORT_DARRAY() override;
  void* getaddr(long long i) override;

 private:
  char* block() const;
  void storeBlock(void* block);
  bool resizeBlock(long long elements);

  void** data_;
};
