/*
 * Keeps growable arrays of fixed-size elements that are handled as raw bytes, without constructors
 * or destructors. The base class sorts, searches, inserts and copies through getaddr alone;
 * UT_PORT_DARRAY supplies getaddr over one contiguous block and replaces the element-wise loops
 * with block moves. The block's address lives in a variable of the owner, which is rewritten
 * whenever the block moves. Asking getaddr for an index at or past the count lengthens the array,
 * so element addresses must be fetched again after anything that can grow or shrink it.
 */
#include "vexmar/memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "vexmar/foundation/VmrAlloc.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kBaseSource = "basutarray";
constexpr const char* kSource = "basutdarray";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr int kFatalCode = 19;

// Issues the fixed text `message` as a fatal message; the process ends with
// the library's fatal code.
[[noreturn]] void issueArrayFatal(const char* source, int line, const char* message) {
  Port_MsgManData::createObject(kModule, source, line, kRevision).issueFatal(kFatalCode, message);
}

[[noreturn]] void badIndex(const char* source, int line) {
  issueArrayFatal(source, line, "Bad index.\n");
}

// elements × elemSize as a size_t, or false when it cannot be represented.
bool blockBytes(long long elements, long long elemSize, std::size_t& bytes) {
  long long product = 0;
  if (elements < 0 || __builtin_mul_overflow(elements, elemSize, &product)) return false;
  bytes = static_cast<std::size_t>(product);
  return true;
}

// The step rule: 40 / elemSize when elemSize × step is below 40, else `step`.
long long growthStep(long long elemSize, long long step) {
  long long bytes = 0;
  const bool overflow = __builtin_mul_overflow(elemSize, step, &bytes);
  if (!overflow && bytes < 40) step = 40 / elemSize;
  // Elements of more than 40 bytes would give a step of 0; growth needs one.
  return step < 1 ? 1 : step;
}

}  // namespace

// ---------------------------------------------------------------------------
// UT_PORT_BASE_ARRAY

UT_PORT_BASE_ARRAY::UT_PORT_BASE_ARRAY(long long elemSize, long long step, unsigned char clear)
    : clear_(clear), flags_{0, 0, 0}, elemsize_(elemSize), allocated_(0), count_(0), step_(step) {}

UT_PORT_BASE_ARRAY::~UT_PORT_BASE_ARRAY() = default;

void UT_PORT_BASE_ARRAY::clearmem(void* p, long long bytes) {
  if (clear_ && p != nullptr && bytes > 0) std::memset(p, 0, static_cast<std::size_t>(bytes));
}

// Both indexes must be below count_: otherwise the second getaddr could move the block and leave x
// dangling.
void UT_PORT_BASE_ARRAY::swapElements(long long a, long long b) {
  if (a == b) return;
  auto* x = static_cast<unsigned char*>(getaddr(a));
  auto* y = static_cast<unsigned char*>(getaddr(b));
  for (long long k = 0; k < elemsize_; ++k) {
    const unsigned char t = x[k];
    x[k] = y[k];
    y[k] = t;
  }
}

// Sorts lo to hi inclusive, not stably. The middle element becomes the pivot at lo, and elements
// not greater than it are gathered in lo + 1 to last. Only the smaller side is sorted by recursion
// while the loop continues with the larger, which keeps the depth logarithmic even for badly split
// input.
void UT_PORT_BASE_ARRAY::qsort(long long lo, long long hi, Port::ArrayCompareFn cmp) {
  while (lo < hi) {
    swapElements(lo, (lo + hi) / 2);
    long long last = lo;
    bool anyLess = false;
    for (long long i = lo + 1; i <= hi; ++i) {
      const int r = cmp(getaddr(i), getaddr(lo));
      if (r <= 0) {
        if (r < 0) anyLess = true;
        swapElements(++last, i);
      }
    }
    // last is the rightmost element not greater than the pivot, so this swap puts the pivot in its
    // final place.
    swapElements(lo, last);
    // A range of equal elements ends after one pass, since last has then reached hi.
    if (!anyLess) {
      // Everything left of the pivot equals it: only the right part is left.
      lo = last + 1;
    } else if (last - lo < hi - last) {
      qsort(lo, last - 1, cmp);
      lo = last + 1;
    } else {
      qsort(last + 1, hi, cmp);
      hi = last - 1;
    }
  }
}

// The sign of n only selects the direction; the move is by one element. On {A,B,C}, a_shift(1, 1)
// gives {A,B,B,C}, with slot 1 ready to be overwritten, and a_shift(1, 0) removes the element
// before pos, giving {B,C}.
void UT_PORT_BASE_ARRAY::a_shift(long long pos, long long n) {
  const long long count = count_;
  if (n >= 1) {
    if (pos < 0 || pos > count) return;
    // Fetching the address one past the end raises the count by one; null means no memory, and
    // nothing has moved yet.
    if (getaddr(count) == nullptr) return;
    // Runs from the top down so that each element is copied before its slot is overwritten.
    for (long long i = count; i > pos; --i)
      std::memcpy(getaddr(i), getaddr(i - 1), static_cast<std::size_t>(elemsize_));
  } else {
    if (pos <= 0 || pos > count) return;
    for (long long i = pos; i < count; ++i)
      std::memcpy(getaddr(i - 1), getaddr(i), static_cast<std::size_t>(elemsize_));
    a_resetnum(count - 1);
  }
}

void UT_PORT_BASE_ARRAY::checkSorted(Port::ArrayCompareFn cmp, long long from, long long to) {
  for (long long i = from + 1; i <= to; ++i) {
    if (cmp(getaddr(i - 1), getaddr(i)) > 0)
      issueArrayFatal(kBaseSource, __LINE__, "Sort produced an unsorted list.\n");
  }
}

// The bounds are inclusive and a `to` of -1 stands for the last element. Both must lie within the
// count, because getaddr would lengthen the array for a larger index.
void UT_PORT_BASE_ARRAY::a_sort(Port::ArrayCompareFn cmp, long long from, long long to) {
  if (count_ < 1) return;
  if (to == -1) to = count_ - 1;
  qsort(from, to, cmp);
  checkSorted(cmp, from, to);
}

void UT_PORT_BASE_ARRAY::a_sortadd(const void* key, Port::ArrayCompareFn cmp) {
  a_bsearch(key, cmp, 1);
}

// Needs an array already sorted by cmp, which gets the key as its first argument. Returns the
// first matching index or -1, also when inserting, so the result tells whether an equal element
// was there before.
long long UT_PORT_BASE_ARRAY::a_bsearch(const void* key, Port::ArrayCompareFn cmp,
                                        unsigned char insert) {
  long long lo = 0;
  long long hi = count_ - 1;
  long long probe = -1;  // the last element compared with the key
  int last = 0;          // and what that comparison gave
  long long found = -1;
  while (lo <= hi) {
    const long long mid = lo + (hi - lo) / 2;
    probe = mid;
    last = cmp(key, getaddr(mid));
    if (last == 0) {
      found = mid;
      break;
    }
    if (last < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  if (found >= 0) {
    // Steps back over duplicates to the first match, one comparison for each.
    while (found > 0) {
      probe = found - 1;
      last = cmp(key, getaddr(probe));
      if (last != 0) break;
      found = probe;
    }
  }
  if (!insert) return found;

  // The last comparison decides the place. For key 25 in {10,20,30} the last probe is 30 at index
  // 2, which is greater, so the key goes to 2; key 35 ends on the same probe and goes to 3. Among
  // equals the new element comes first, and an empty array leaves probe at -1.
  const long long at = probe < 0 ? count_ : (last > 0 ? probe + 1 : probe);
  const auto size = static_cast<std::size_t>(elemsize_);
  // The key may be an element of this array, which the shift can move.
  std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
  std::memcpy(copy.get(), key, size);
  const long long before = count_;
  a_shift(at, 1);
  if (count_ == before) return found;  // no memory for the new element
  std::memcpy(getaddr(at), copy.get(), size);
  return found;
}

long long UT_PORT_BASE_ARRAY::a_bsearch(const void* key, Port::ArrayCompareFn cmp) {
  return a_bsearch(key, cmp, 0);
}

void UT_PORT_BASE_ARRAY::a_resetnum(long long n) {
  if (n < 0) badIndex(kBaseSource, __LINE__);
  if (n > count_) {
    // getaddr raises count_ itself; without memory the count stays as it was.
    getaddr(n - 1);
  } else if (n < count_) {
    // Element by element: the base knows nothing of how elements are stored.
    if (clear_)
      for (long long i = n; i < count_; ++i) clearmem(getaddr(i), elemsize_);
    // Lowered only after the clearing loop, as getaddr would raise the count again for an index
    // past it.
    count_ = n;
  }
}

// The copy is contiguous however the elements are stored, and the caller releases it with
// vmr_free. An empty array gives null.
void* UT_PORT_BASE_ARRAY::a_makearray() {
  std::size_t bytes = 0;
  if (count_ < 1 || !blockBytes(count_, elemsize_, bytes)) return nullptr;
  auto* copy = static_cast<char*>(vmr_malloc(bytes));
  if (copy == nullptr) return nullptr;
  const auto size = static_cast<std::size_t>(elemsize_);
  for (long long i = 0; i < count_; ++i) std::memcpy(copy + i * elemsize_, getaddr(i), size);
  return copy;
}

// ---------------------------------------------------------------------------
// UT_PORT_DARRAY

UT_PORT_DARRAY::UT_PORT_DARRAY(void** data, long long elemSize, long long step,
                               unsigned char clear)
    : UT_PORT_BASE_ARRAY(elemSize, 1, clear), data_(data) {
  // Must come before growthStep, which divides by the element size; until then the base holds a
  // step of 1.
  if (elemSize < 1) issueArrayFatal(kSource, __LINE__, "Bad element size.\n");
  step_ = growthStep(elemSize, step);
  // The owner's variable may hold anything before this, and resizeBlock would pass its value to
  // vmr_realloc.
  storeBlock(nullptr);
  std::size_t bytes = 0;
  void* p = blockBytes(step_, elemsize_, bytes) ? vmr_malloc(bytes) : nullptr;
  if (p == nullptr) return;  // no memory: an empty block, growth tries again
  storeBlock(p);
  allocated_ = step_;
  clearmem(p, static_cast<long long>(bytes));
}

// Writes null into the owner's variable, which must therefore still exist at this point.
UT_PORT_DARRAY::~UT_PORT_DARRAY() {
  vmr_free(block());
  storeBlock(nullptr);
  data_ = nullptr;
}

// The owner's variable may be of any object-pointer type, so it is read and
// written as bytes.
char* UT_PORT_DARRAY::block() const {
  void* p = nullptr;
  std::memcpy(&p, data_, sizeof p);
  return static_cast<char*>(p);
}

void UT_PORT_DARRAY::storeBlock(void* p) { std::memcpy(data_, &p, sizeof p); }

// Reallocates the block to `elements` elements; false, with the block as it
// was, when there is no memory for it. The new part is zero-filled with the
// clear flag.
bool UT_PORT_DARRAY::resizeBlock(long long elements) {
  std::size_t bytes = 0;
  if (!blockBytes(elements, elemsize_, bytes)) return false;
  void* p = vmr_realloc(block(), bytes);
  if (p == nullptr) return false;
  storeBlock(p);
  // allocated_ still marks the old end here, so it may be updated only after the clearing.
  if (elements > allocated_) clearmem(static_cast<char*>(p) + allocated_ * elemsize_,
                                      (elements - allocated_) * elemsize_);
  allocated_ = elements;
  return true;
}

void* UT_PORT_DARRAY::getaddr(long long i) {
  if (i < 0) badIndex(kSource, __LINE__);
  if (i >= count_) {
    if (i >= allocated_) {
      long long elements = 0;
      // Rounds up to whole steps: with a step of 5, index 12 needs (12 / 5 + 1) * 5 = 15 elements.
      if (__builtin_mul_overflow(i / step_ + 1, step_, &elements)) return nullptr;
      if (!resizeBlock(elements)) return nullptr;
    }
    // Even a mere read at index i makes the count i + 1.
    count_ = i + 1;
  }
  return block() + i * elemsize_;
}

void UT_PORT_DARRAY::a_shift(long long pos, long long n) {
  const long long count = count_;
  const auto size = static_cast<std::size_t>(elemsize_);
  if (n >= 1) {
    if (pos < 0 || pos > count) return;
    if (getaddr(count) == nullptr) return;
    // Read the block address only now, since getaddr may have moved the block.
    char* at = block() + pos * elemsize_;
    std::memmove(at + size, at, static_cast<std::size_t>(count - pos) * size);
  } else {
    if (pos <= 0 || pos > count) return;
    char* at = block() + pos * elemsize_;
    std::memmove(at - size, at, static_cast<std::size_t>(count - pos) * size);
    a_resetnum(count - 1);
  }
}

void UT_PORT_DARRAY::a_resetnum(long long n) {
  if (n < 0) badIndex(kSource, __LINE__);
  if (n > count_) {
    getaddr(n - 1);
    return;
  }
  if (n == count_) return;
  const long long old = count_;
  count_ = n;
  long long clearTo = old;
  // Gives memory back once at least one whole step is unused, but keeps one step even for an empty
  // array. With a step of 5 and 15 allocated, n = 6 shrinks the block to 10, while n = 11 leaves
  // it alone.
  if (allocated_ > step_ && allocated_ - n >= step_) {
    const long long elements = n == 0 ? step_ : ((n - 1) / step_ + 1) * step_;
    // After shrinking, the old count may lie beyond the block, so clearing has to stop at the new
    // end.
    if (resizeBlock(elements)) clearTo = elements;
  }
  clearmem(block() + n * elemsize_, (clearTo - n) * elemsize_);
}

// With 8-byte elements, an address 24 bytes into the block gives 3 and one 20 bytes in gives -1.
// The result is not compared with count_, so it can lie past the last element.
long long UT_PORT_DARRAY::intgetindex(void* p) {
  const auto start = reinterpret_cast<std::uintptr_t>(block());
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  if (start == 0 || at < start) return -1;
  const std::uintptr_t distance = at - start;
  const auto size = static_cast<std::uintptr_t>(elemsize_);
  if (distance % size != 0) return -1;
  return static_cast<long long>(distance / size);
}

void* UT_PORT_DARRAY::a_makearray() {
  std::size_t bytes = 0;
  if (count_ < 1 || !blockBytes(count_, elemsize_, bytes)) return nullptr;
  void* copy = vmr_malloc(bytes);
  if (copy != nullptr) std::memcpy(copy, block(), bytes);
  return copy;
}
