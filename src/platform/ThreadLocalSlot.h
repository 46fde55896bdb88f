// ThreadLocalSlot.h
//
// One pointer slot per thread, backed by the operating system's thread-local
// keys. A destructor given at creation receives a thread's non-null pointer
// when that thread ends; the slot itself never frees anything.
#pragma once

namespace Port::platform {

class ThreadLocalSlot {
 public:
  using Destructor = void (*)(void*);

  // Creates the key; `destructor` may be null. ok() tells whether it worked.
  explicit ThreadLocalSlot(Destructor destructor) noexcept;
  // Deletes the key. Pointers still stored stay with their threads and their
  // destructor is no longer called.
  ~ThreadLocalSlot();
  ThreadLocalSlot(const ThreadLocalSlot&) = delete;
  ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

  bool ok() const noexcept { return error_ == 0; }
  // The error number of the key's creation, 0 when it worked.
  int error() const noexcept { return error_; }

  // The calling thread's pointer, null until set.
  void* get() const noexcept;
  // Stores the calling thread's pointer; 0 or an error number.
  int set(void* value) noexcept;

 private:
  unsigned int key_ = 0;
  int error_ = 0;
};

}  // namespace Port::platform
