// UtFileEncode.h
//
// UT_FILEENCODE: a whole text file held in memory, read line by line, by
// key or by peeking, extended by lines, and written back plain or in the
// encoded form, which text editors do not show readably. Loading tells the
// two forms apart by the encoded form's header, so callers treat both alike.
//
//   UT_FILEENCODE f;
//   f.writeline("secret=1");
//   f.dump("settings.dat", 1);            // encoded
//   UT_FILEENCODE g; g.load("settings.dat"); char line[256]; g.readline(line, sizeof line);
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>

class UT_FILEENCODEIMP;

// UT_FILEENCODE
//
// The encoded form is the 5-byte header 06 1E 43 00 09 followed by the
// content, the byte at distance k from the start of the content stored as
// (byte + k mod 13 - k mod 7) mod 256. Any other file is plain.
//
// Copies hold their own data, position and end flag. One thread at a time
// per object. Failures give false or 0; nothing throws but a failed
// allocation.
class PORT_API UT_FILEENCODE {
 public:
  UT_FILEENCODE();
  UT_FILEENCODE(const UT_FILEENCODE& other);
  UT_FILEENCODE& operator=(const UT_FILEENCODE& other);
  ~UT_FILEENCODE();

  // load()
  //
  // Appends the content of the file `name` (decoded when it is in the
  // encoded form; compressed files of the stream library are read
  // decompressed) to the data. The position stays, the end flag is cleared.
  // A file shorter than the header is loaded as plain data after an
  // internal message. False when the file cannot be opened.
  unsigned char load(const char* name);

  // dump()
  //
  // Writes the data to the file `name`, encoded when `encode` is set. The
  // old file is replaced only once every byte is written and closed: a dump
  // that fails leaves it as it was. The data in memory are unchanged. False
  // with Port::File's error stored when it cannot be written.
  unsigned char dump(const char* name, unsigned char encode);

  // encodebuff(), decodebuff()
  //
  // Scrambles or unscrambles `count` bytes of the data in place from
  // `start` (count 0: up to the end), k counted from `start`. A range
  // outside the data is clipped to it.
  void encodebuff(long start, std::size_t count);
  void decodebuff(long start, std::size_t count);

  // writeline()
  //
  // Appends `text` at the end of the data, with a line feed unless it is
  // empty or already ends with one. Null appends nothing.
  void writeline(const char* text);

  // readline()
  //
  // Copies from the position up to and including the next line feed, or
  // `size` bytes. A line that fits is NUL-terminated without its line feed
  // (and a carriage return before it) and its length returned; one that
  // fills `size` is returned unterminated with the count `size`. 0 at the
  // end. Sets the end flag when the position reaches the end.
  std::size_t readline(char* buf, std::size_t size);

  // peek()
  //
  // Copies up to `n` of the bytes left, without moving; 0 at the end.
  std::size_t peek(char* buf, std::size_t n);

  // readkey()
  //
  // Copies bytes until one of `terminators` (a NUL byte always counts) has
  // been copied, or `n` bytes are; returns the count, the terminator
  // included. No NUL is added. 0 at the end; sets the end flag there.
  std::size_t readkey(char* buf, std::size_t n, const char* terminators);

  // setfoffset()
  //
  // Moves the position to `pos` when 0 <= pos < the byte count (clearing
  // the end flag); false otherwise, the position unchanged.
  unsigned char setfoffset(long pos);

  // The position, and whether it reached the end of the data.
  long getfoffset();
  unsigned char geteof();

  // rewind()
  //
  // Clears the end flag; with data, moves the position to 0 and gives true.
  unsigned char rewind();

 private:
  UT_FILEENCODEIMP* imp_;
};
