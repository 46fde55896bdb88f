// UtFileEncodeImp.h
//
// UT_FILEENCODEIMP, the data of a UT_FILEENCODE: a byte array with its
// byte count, the read position and the end flag.
#pragma once

#include <cstddef>

#include "vexmar/memory/TypedArrays.h"

class UT_FILEENCODEIMP {
 public:
  UT_FILEENCODEIMP();
  UT_FILEENCODEIMP(const UT_FILEENCODEIMP& other);
  UT_FILEENCODEIMP& operator=(const UT_FILEENCODEIMP& other);

  unsigned char load(const char* name);
  unsigned char dump(const char* name, unsigned char encode);
  void encodebuff(long start, std::size_t count);
  void decodebuff(long start, std::size_t count);
  void writeline(const char* text);
  std::size_t readline(char* buf, std::size_t size);
  std::size_t peek(char* buf, std::size_t n);
  std::size_t readkey(char* buf, std::size_t n, const char* terminators);
  unsigned char setfoffset(long pos);
  long getfoffset() const { return position_; }
  unsigned char geteof() const { return end_ ? 1 : 0; }
  unsigned char rewind();

 private:
  // Room for `extra` more bytes after the count; false when memory ran out.
  bool Reserve(std::size_t extra);
  void Append(const unsigned char* bytes, std::size_t n);
  // The range [start, start + count) clipped to the data; false when empty.
  bool Clip(long start, std::size_t count, std::size_t& from, std::size_t& n) const;
  unsigned char* bytes() const { return data_.data; }

  bool end_ = false;
  PORT_DARRAY_Port_UINT8 data_;
  std::size_t count_ = 0;  // bytes in use; the array may hold more room
  long position_ = 0;
};
