// AutoArray.h
//
// Port::auto_array<T>: a small owning holder of an array made with array new.
// Functions that hand over a new text can return one, and a Port::StringBase
// takes its text from it and frees the array.
//
//   Port::auto_array<char> a(Port::strdup("text"));
//   Port::StringBase<char> s(std::move(a));   // copies the text, frees the array
#pragma once

#include <cstddef>
#include <utility>

namespace Port {

// auto_array<T>
//
// Owns a T[] and frees it with array delete. Movable, not copyable. release()
// hands the pointer over and leaves the holder empty.
template <class T>
class auto_array {
 public:
  auto_array() noexcept = default;
  explicit auto_array(T* p) noexcept : p_(p) {}
  auto_array(auto_array&& other) noexcept : p_(other.release()) {}
  auto_array& operator=(auto_array&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  auto_array(const auto_array&) = delete;
  auto_array& operator=(const auto_array&) = delete;
  ~auto_array() { delete[] p_; }

  T* get() const noexcept { return p_; }
  T& operator[](std::size_t i) const noexcept { return p_[i]; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Gives up ownership: the caller frees the result with array delete.
  T* release() noexcept { return std::exchange(p_, nullptr); }

  // Frees the held array and takes p.
  void reset(T* p = nullptr) noexcept {
    T* old = std::exchange(p_, p);
    delete[] old;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace Port
