// Range.h
//
// Port_Range: an inclusive pair of character positions (start, end). A range
// with end < start selects nothing; (1, 0) is the cleared range, meaning "no
// range set yet". Port_RangeXL builds one from start and length,
// Port_RangeXX from start and end.
//
//   Port_RangeXL r(2, 3);            // (2, 4): three characters from index 2
//   if (r) use(r.GetStartIndex(), r.GetLength());
#pragma once

#include "vexmar/foundation/Export.h"

// Port_Range
//
// Plain value type; copies are independent. Lengths are computed in 32-bit
// unsigned arithmetic, so the cleared range has length 0.
class PORT_API Port_Range {
  struct PtrTester;  // never defined: only its pointer type is used

 public:
  Port_Range() noexcept = default;

  bool IsClear() const noexcept { return start_ == 1 && end_ == 0; }
  bool IsValid() const noexcept { return end_ >= start_; }

  // Non-null exactly when the range is valid, so a range tests in a condition.
  operator PtrTester*() const noexcept {
    return IsValid() ? reinterpret_cast<PtrTester*>(const_cast<Port_Range*>(this)) : nullptr;
  }

  unsigned int GetStartIndex() const noexcept { return start_; }
  unsigned int GetEndIndex() const noexcept { return end_; }
  unsigned int GetLength() const noexcept { return end_ - start_ + 1u; }

  void Clear() noexcept { start_ = 1; end_ = 0; }

  // (1, 0) when both are 0; otherwise (start, start + length - 1), so a length
  // of 0 at a start above 0 is an empty range at that start.
  void SetStartAndLength(unsigned int start, unsigned int length) noexcept {
    if (start == 0 && length == 0) {
      Clear();
    } else {
      start_ = start;
      end_ = start + length - 1u;
    }
  }
  void SetStartAndEnd(unsigned int start, unsigned int end) noexcept { start_ = start; end_ = end; }
  void SetStartIndex(unsigned int start) noexcept { start_ = start; }
  void SetEndIndex(unsigned int end) noexcept { end_ = end; }
  void SetLength(unsigned int length) noexcept { end_ = start_ + length - 1u; }

 protected:
  Port_Range(unsigned int start, unsigned int end) noexcept : start_(start), end_(end) {}
  Port_Range(unsigned int start, unsigned int length, int) noexcept
      : start_(start), end_(start + length - 1u) {}

 private:
  unsigned int start_ = 1;
  unsigned int end_ = 0;
};

// Port_RangeXL
//
// A range given by start and length, as SetStartAndLength on a cleared range.
class PORT_API Port_RangeXL : public Port_Range {
 public:
  Port_RangeXL(unsigned int start, unsigned int length) noexcept {
    SetStartAndLength(start, length);
  }
};

// Port_RangeXX
//
// A range given by start and end, both included.
class PORT_API Port_RangeXX : public Port_Range {
 public:
  Port_RangeXX(unsigned int start, unsigned int end) noexcept : Port_Range(start, end) {}
};
