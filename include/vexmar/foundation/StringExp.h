// StringExp.h
//
// Port::StringExp<T>: a Port::StringBase<T> for texts built piece by piece,
// such as the temporary of a concatenation. It behaves as its base in every
// operation, but the blocks its constructors create carry the expression
// flag, so they grow in steps of 32 characters instead of 16. The flag
// travels with the block: a StringBase that shares it grows it the same way.
//
//   Port::StringExp<char> path("dir");      // capacity 15, grows by 32
//   path += "/";
//   Port::StringBase<char> done(path);      // shares the block
#pragma once

#include "vexmar/foundation/StringBase.h"

namespace Port {

// StringExp<T>
//
// Copies share blocks as StringBase copies do. Threads and failures: as
// StringBase.
template <class T>
class StringExp : public StringBase<T> {
  using Base = StringBase<T>;

 public:
  // The shared empty text; the first block it grows into carries the flag.
  StringExp() noexcept { this->InitExpressionBuffer(); }

  // As the StringBase constructors of the same shape, with the flag set on
  // the new block.
  StringExp(T c, unsigned int n, unsigned int capacity) : Base(c, n, capacity) {
    this->SetExpressionFlag();
  }
  StringExp(const T* s, unsigned int n) : Base(s, n) { this->SetExpressionFlag(); }
  StringExp(const T* s, int n) : Base(s, n) { this->SetExpressionFlag(); }
  StringExp(const T* s) : Base(s) { this->SetExpressionFlag(); }  // NOLINT: implicit by design
  StringExp(const T* a1, const T* a2, const T* a3 = nullptr, const T* a4 = nullptr,
            const T* a5 = nullptr, const T* a6 = nullptr, const T* a7 = nullptr,
            const T* a8 = nullptr, const T* a9 = nullptr)
      : Base(a1, a2, a3, a4, a5, a6, a7, a8, a9) {
    this->SetExpressionFlag();
  }

  // The characters of `s` selected by `r` (end clipped) in a new flagged
  // block; empty when `r` selects nothing.
  StringExp(const StringExp& s, const Port_Range& r) : Base(s, r) { this->SetExpressionFlag(); }

  // Share the block of `s`; its flag does not change. A copy of a default
  // StringExp flags its own first block as well (a StringBase copy does not).
  StringExp(const Base& s) noexcept : Base(s) {}  // NOLINT: implicit by design
  StringExp(const StringExp& s) noexcept : Base(s) {
    if (s.HoldsExpressionBuffer()) this->InitExpressionBuffer();
  }

  StringExp& operator=(const StringExp& s) noexcept {
    Base::operator=(s);
    if (s.HoldsExpressionBuffer()) this->InitExpressionBuffer();
    return *this;
  }
  StringExp& operator=(T c) {
    Base::operator=(c);
    return *this;
  }

 protected:
  int mark_ = 1;  // set to 1 by every constructor; nothing reads it
};

}  // namespace Port
