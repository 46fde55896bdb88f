// SafeCounter.h
//
// Port::SafeIncr and Port::SafeDecr: lock-free, sequentially consistent
// increment and decrement of an int shared between threads. The string
// buffers' reference counts change only through them.
//
//   int refs = 1;
//   Port::SafeIncr(refs);   // 2, from any thread
//   Port::SafeDecr(refs);   // 1
#pragma once

#include <atomic>

namespace Port {

namespace detail {
// Atomic increment and decrement that give the new value, for callers that
// must know whether they brought a count to zero.
inline int AtomicIncrement(int& value) noexcept {
  return std::atomic_ref<int>(value).fetch_add(1, std::memory_order_seq_cst) + 1;
}
inline int AtomicDecrement(int& value) noexcept {
  return std::atomic_ref<int>(value).fetch_sub(1, std::memory_order_seq_cst) - 1;
}
}  // namespace detail

// SafeIncr()
//
// Adds one to `value` atomically. Any thread may call it.
inline void SafeIncr(int& value) noexcept { detail::AtomicIncrement(value); }

// SafeDecr()
//
// Subtracts one from `value` atomically. Any thread may call it.
inline void SafeDecr(int& value) noexcept { detail::AtomicDecrement(value); }

}  // namespace Port
