// TypedArrays.h
//
// The typed dynamic arrays: UT_PORT_DARRAY with a typed pointer member
// `data` that always points at element 0, so that users index the elements
// directly. PORT_DARRAY_NAME holds text pointers (message arguments),
// PORT_DARRAY_UT_CMDOPS command-line opcode cells, PORT_DARRAY_Port_UINT8
// bytes, PORT_DARRAY_Port_PtrDiff pointer-sized integers and
// PORT_DARRAY_PORT_FSTMEMPTR block-pool pointers.
//
//   PORT_DARRAY_Port_UINT8 bytes(2048);
//   *static_cast<Port_UINT8*>(bytes.getaddr(0)) = 'x';
//   use(bytes.data, bytes.a_num());   // `data` follows every reallocation
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>
#include <cstdint>

#include "vexmar/memory/DynamicArray.h"

// Element types of the typed arrays.
typedef unsigned char Port_UINT8;
typedef std::ptrdiff_t Port_PtrDiff;

// One 8-byte cell of a compiled command-line program: an opcode, a number,
// or a text pointer stored as an integer.
typedef std::intptr_t UT_CMDOPS;

// A block pool; its arrays hold pointers to pools they do not own.
class UT_PORT_FASTMEM;
typedef UT_PORT_FASTMEM* PORT_FSTMEMPTR;

namespace Port::detail {

// Holds the typed pointer that a typed array's UT_PORT_DARRAY keeps at
// element 0. As a base class constructed before the array, it exists before
// the array first writes it and after the array last clears it.
template <class T>
struct DArrayTypedPtr {
  T* data = nullptr;
};

// The typed array of element type T: `data` is a T* to element 0 (null once
// the array is destroyed). Not copyable; one thread at a time; failures as
// UT_PORT_DARRAY reports them.
template <class T>
class TypedDArray : private DArrayTypedPtr<T>, public UT_PORT_DARRAY {
 public:
  using DArrayTypedPtr<T>::data;

  // An empty array growing by `step` elements (the step rule of
  // UT_PORT_DARRAY applies), zero-filled when `clear` is set.
  explicit TypedDArray(long long step, unsigned char clear = 0)
      : UT_PORT_DARRAY(reinterpret_cast<void**>(&this->DArrayTypedPtr<T>::data),
                       static_cast<long long>(sizeof(T)), step, clear) {}
  ~TypedDArray() override = default;
};

}  // namespace Port::detail

// PORT_DARRAY_NAME
//
// Wide text pointers: the arguments of a message, whose texts the array does
// not own.
class PORT_API PORT_DARRAY_NAME : public Port::detail::TypedDArray<wchar_t*> {
 public:
  explicit PORT_DARRAY_NAME(long long step = 10, unsigned char clear = 0)
      : TypedDArray(step, clear) {}
  ~PORT_DARRAY_NAME() override;
};

// PORT_DARRAY_UT_CMDOPS
//
// The cells of a compiled command-line program. The array does not own the
// texts that cells point at.
class PORT_API PORT_DARRAY_UT_CMDOPS : public Port::detail::TypedDArray<UT_CMDOPS> {
 public:
  explicit PORT_DARRAY_UT_CMDOPS(long long step = 10, unsigned char clear = 0)
      : TypedDArray(step, clear) {}
  ~PORT_DARRAY_UT_CMDOPS() override;
};

// PORT_DARRAY_Port_UINT8
//
// A byte buffer. A step of 0 grows it by 40 bytes at a time.
class PORT_API PORT_DARRAY_Port_UINT8 : public Port::detail::TypedDArray<Port_UINT8> {
 public:
  explicit PORT_DARRAY_Port_UINT8(long long step = 0, unsigned char clear = 0)
      : TypedDArray(step, clear) {}
  ~PORT_DARRAY_Port_UINT8() override;
};

// PORT_DARRAY_Port_PtrDiff
//
// Pointer-sized signed integers.
class PORT_API PORT_DARRAY_Port_PtrDiff : public Port::detail::TypedDArray<Port_PtrDiff> {
 public:
  explicit PORT_DARRAY_Port_PtrDiff(long long step = 10, unsigned char clear = 0)
      : TypedDArray(step, clear) {}
  ~PORT_DARRAY_Port_PtrDiff() override;
};

// PORT_DARRAY_PORT_FSTMEMPTR
//
// Pointers to block pools, which the array does not own.
class PORT_API PORT_DARRAY_PORT_FSTMEMPTR : public Port::detail::TypedDArray<PORT_FSTMEMPTR> {
 public:
  explicit PORT_DARRAY_PORT_FSTMEMPTR(long long step = 10, unsigned char clear = 0)
      : TypedDArray(step, clear) {}
  ~PORT_DARRAY_PORT_FSTMEMPTR() override;
};
