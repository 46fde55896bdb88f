// Stream.h
//
// Port::Stream, the one byte-stream type of the library: files by descriptor
// or by name, and the process's standard input, output and error. It offers
// raw and big-endian binary transfer, line, string, token and key reading,
// text output, positioning and size. Port::SeekType names the three seek
// directions; Port::FileCallback is the base of callbacks handed a file name.
//
//   Port::Stream out("data.bin", Port::Stream::Write);
//   out.writeint32(258);                  // bytes 00 00 01 02
//   out << "count " << 3 << Port::Stream::endl;
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Port {

template <class T>
class StringBase;
class Stream;
class stream_imp;

// SeekType
//
// A seek direction: three shared instances, from the start, from the current
// position and from the end. Instances are compared by identity. Not
// copyable; any thread.
class PORT_API SeekType {
 public:
  static const SeekType& SeekSet() noexcept;
  static const SeekType& SeekCurr() noexcept;
  static const SeekType& SeekEnd() noexcept;

  // 0, 1 or 2 for the three instances; -1 for anything else.
  int SeekToInt() const noexcept;
  // The instance for 0, 1 or 2; null for any other value.
  static const SeekType* IntToSeek(int n) noexcept;
  // Whether `other` is this very instance.
  bool EqualTo(const SeekType& other) const noexcept { return this == &other; }

  SeekType(const SeekType&) = delete;
  SeekType& operator=(const SeekType&) = delete;

 private:
  SeekType() noexcept = default;
};

// FileCallback
//
// Base of callbacks that are handed a file name (a changed file, a file
// found). The base operation accepts every name and returns true; derived
// callbacks return false to stop whoever calls them. Which thread calls it
// is the caller's affair.
class PORT_API FileCallback {
 public:
  virtual ~FileCallback();
  virtual bool operator()(const StringBase<char>& name);
};

namespace detail {
struct StreamInspector;  // reaches the implementation (tests)
}  // namespace detail

// Stream
//
// A byte stream over a file, a descriptor or a standard stream. Copies share
// one implementation, which the last copy to go destroys (flushing and
// closing what it owns). Binary values are written most significant byte
// first; `long` and `unsigned long` are 32-bit values here.
//
// Threads: one Stream (and its copies, which share a position) is used by one
// thread at a time; copies may be destroyed on any threads, also at once
// (the flushes of their destructors are serialised on the shared object).
// Failure: nothing throws but a failed allocation (std::bad_alloc). Every
// operation except the two accessors clears errno on entry; an attach that
// leaves the stream unusable sets errno to 5 (EIO) or to the system's
// reason; reads return counts (0 at the end or without input), writes
// without output stream do nothing and return 0.
class PORT_API Stream {
 public:
  // Access codes: a bit set. Write and Compressed combine with the version
  // codes; a code without Write or Append opens a file for reading.
  enum Access : int {
    Read = 1,
    Write = 2,
    Append = 4,
    Compressed = 8,
    AppendCompressed = 14,
    Version33 = 0x10,
    Version37 = 0x20,
    Version38 = 0x70,
    Version50 = 0x80,
    Version60 = 0x90,
    Version61 = 0xA0,
    Version62 = 0xB0,
    Version51 = 0xC0,
    Version64 = 0xD0,
    Version65 = 0xE0,
    Version80 = 0x100000,
    VersionMask = 0xFFFFF0,
  };
  friend constexpr Access operator|(Access a, Access b) noexcept {
    return static_cast<Access>(static_cast<int>(a) | static_cast<int>(b));
  }

  // Open flags that a file opened for this stream is opened with.
  static const int ReadFlags = 0x8000;    // binary, read only
  static const int WriteFlags = 0x8101;   // binary, create, write only
  static const int AppendFlags = 0x810A;  // binary, create, append, read and write
  static const int Truncate = 0x200;      // added to WriteFlags on request

  // The delete observer: called with the stream being destroyed.
  using DeleteObserver = std::function<bool(const Stream*)>;

  // --- Construction and attachment ----------------------------------------

  // An unattached stream with `access`; `bufferSize` is not used.
  explicit Stream(Access access = Read, int bufferSize = 0);
  // A stream on descriptor `fd`: 0, 1 and 2 are the standard streams
  // (whatever the access); any other descriptor is duplicated first, so the
  // stream closes its own copy and the caller keeps `fd`. A descriptor that
  // cannot be duplicated gives an unattached stream with the system's errno
  // (EBADF for one that is not open).
  Stream(int fd, Access access, int bufferSize = 0);
  // A stream on the file `name`: read when `access` has Read, else written
  // (emptied, or appended to with Append). A name that cannot be opened gives
  // a stream without input or output stream and errno 5.
  Stream(const char* name, Access access);
  // Shares the implementation of `other`.
  Stream(const Stream& other) noexcept;
  Stream& operator=(const Stream& other) noexcept;
  // Flushes the output stream, calls the delete observer with this stream
  // when one is set, and releases the implementation.
  virtual ~Stream();

  // Attaches to `fd`, which the stream takes over (closes it when the last
  // copy goes, unless it is 0, 1 or 2); the access stays. A negative `fd`
  // gives an unattached stream and EBADF; an access that neither reads nor
  // writes closes `fd` and gives an unattached stream and EINVAL.
  void set_fid(int fd);
  // Attaches to the file `name`; the access stays.
  void set_filename(const char* name);
  // Detaches: an unattached stream with the same access, without observer.
  void reset();
  // Stores `observer` (may be empty), replacing the old one; shared by
  // copies, so each copy's destructor calls it. Leaves errno alone.
  void set_delete_observer(DeleteObserver observer);
  // The access code. Leaves errno alone.
  Access get_access() const noexcept;

  // --- State and position -------------------------------------------------

  // errno, and clearing it.
  static int geterror() noexcept;
  static void clearerror() noexcept;

  // The descriptor: 0, 1, 2 for the standard streams, the held descriptor,
  // or -1 (unattached, or attached by name).
  int getfid() const;
  bool isRandomAccess() const;
  // Whether a coding stage is in the stream's chain.
  bool is_compressed() const;
  // True without input stream, when its end-of-file bit is set, or when it
  // failed (a file that could not be opened has no input to come).
  bool geteof() const;
  // The stream's state bits (std::ios_base::iostate); 0 for the standard
  // and unattached streams.
  int getstate() const;
  // The get position for input, the put position for output; -1 otherwise.
  long getfoffset();
  // Seeks from the start, to the start, to the end; false when the stream
  // cannot seek. A seek clears the end-of-file state of an input stream.
  bool setfoffset(long offset);
  bool seekstart();
  bool seekend();
  // The size of the input: the end position, found by seeking to the end
  // and back; -1 without input stream or when it cannot seek.
  long long getsize();
  // The format version text ("Qvk00EB" for plain files) and its first and
  // second characters.
  std::string get_zv_version() const;
  char get_huf_version() const;
  char get_pak_version() const;

  // --- Raw transfer (byte counts) -----------------------------------------

  std::size_t read(unsigned char* buffer, std::size_t count);
  // Reads and moves back: random access only, else 0.
  std::size_t peek(unsigned char* buffer, std::size_t count);
  std::size_t skip(int count);
  std::size_t write(const unsigned char* buffer, std::size_t count);
  // As read and peek, then the bytes obtained are reversed.
  std::size_t sread(unsigned char* buffer, std::size_t count);
  std::size_t speek(unsigned char* buffer, std::size_t count);
  // Writes the bytes in reverse order.
  std::size_t swrite(const unsigned char* buffer, std::size_t count);

  // --- Binary values, most significant byte first (byte counts) -----------

  std::size_t write(char v);
  std::size_t write(signed char v);
  std::size_t write(unsigned char v);
  std::size_t writebyte(unsigned char v) { return write(v); }
  std::size_t writechar(char v) { return write(v); }
  std::size_t writeint8(signed char v) { return write(v); }
  std::size_t writeuint8(unsigned char v) { return write(v); }

  std::size_t write(short v);
  std::size_t write(unsigned short v);
  std::size_t writeshort(short v) { return write(v); }
  std::size_t writeushort(unsigned short v) { return write(v); }
  std::size_t writeint16(short v) { return write(v); }
  std::size_t writeuint16(unsigned short v) { return write(v); }

  std::size_t write(int v);
  std::size_t write(unsigned int v);
  std::size_t write(long v);           // the low 32 bits
  std::size_t write(unsigned long v);  // the low 32 bits
  std::size_t write(float v);          // IEEE 754 single bits
  std::size_t writelong(long v) { return write(v); }
  std::size_t writeulong(unsigned long v) { return write(v); }
  std::size_t writeint32(int v) { return write(v); }
  std::size_t writeuint32(unsigned int v) { return write(v); }
  std::size_t writefloat(float v) { return write(v); }

  std::size_t write(long long v);
  std::size_t write(unsigned long long v);
  std::size_t write(double v);  // IEEE 754 double bits
  std::size_t writeint64(long long v) { return write(v); }
  std::size_t writeuint64(unsigned long long v) { return write(v); }
  std::size_t writedouble(double v) { return write(v); }

  // Readers fill a reference or pointer and return the byte count, or
  // return the value; when the input ends early the value holds the bytes
  // that were read in their places and zeros after them.
  std::size_t read(char& v);
  std::size_t read(signed char& v);
  std::size_t read(unsigned char& v);
  std::size_t read(short& v);
  std::size_t read(unsigned short& v);
  std::size_t read(int& v);
  std::size_t read(unsigned int& v);
  std::size_t read(long& v);           // 32 bits, sign-extended
  std::size_t read(unsigned long& v);  // 32 bits
  std::size_t read(float& v);
  std::size_t read(long long& v);
  std::size_t read(unsigned long long& v);
  std::size_t read(double& v);

#define PORT_STREAM_READER(name, T)                   \
  std::size_t name(T& v) { return read(v); }          \
  std::size_t name(T* v) {                            \
    if (v) return read(*v);                           \
    clearerror();                                     \
    return 0;                                         \
  }                                                   \
  T name() {                                          \
    T v{};                                            \
    read(v);                                          \
    return v;                                         \
  }
  PORT_STREAM_READER(readbyte, unsigned char)
  PORT_STREAM_READER(readchar, char)
  PORT_STREAM_READER(readint8, signed char)
  PORT_STREAM_READER(readuint8, unsigned char)
  PORT_STREAM_READER(readshort, short)
  PORT_STREAM_READER(readushort, unsigned short)
  PORT_STREAM_READER(readint16, short)
  PORT_STREAM_READER(readuint16, unsigned short)
  PORT_STREAM_READER(readint, int)
  PORT_STREAM_READER(readuint, unsigned int)
  PORT_STREAM_READER(readint32, int)
  PORT_STREAM_READER(readuint32, unsigned int)
  PORT_STREAM_READER(readlong, long)
  PORT_STREAM_READER(readulong, unsigned long)
  PORT_STREAM_READER(readfloat, float)
  PORT_STREAM_READER(readint64, long long)
  PORT_STREAM_READER(readuint64, unsigned long long)
  PORT_STREAM_READER(readdouble, double)
#undef PORT_STREAM_READER

  // --- Text -------------------------------------------------------------

  // Reads one line or the part of it that fits: 0 when `size` < 1, without
  // input or at its end; else the characters read plus one when the line
  // feed was consumed, where a carriage return removed before the line feed
  // counts as read and its line feed then does not. So a whole line of n
  // visible characters gives n + 1, a cut one the count read. `buffer` is
  // NUL-terminated.
  int readline(char* buffer, int size);
  // Reads up to and including the next line feed (not stored), removes one
  // final carriage return and cuts the text at its first NUL; returns the
  // resulting length (0 also at the end of input).
  int readline(std::string& line);
  int readline(std::string* line);
  int readline(StringBase<char>& line);
  int readline(StringBase<char>* line);
  // Writes the text, a carriage return when the line-end flag is set (never
  // here: the native line end is a line feed), and a line feed.
  std::size_t writeline(const char* text);
  // Converts with Port::wcstombs and writes the line.
  std::size_t writewideline(const wchar_t* text);

  // Reads up to `size` - 1 characters or up to a NUL, which is consumed and
  // not stored; NUL-terminates and returns the length.
  int readstring(char* buffer, int size);
  int readstring(std::string& text);
  int readstring(StringBase<char>& text);
  // Writes the text and its NUL.
  std::size_t writestring(const char* text);

  // Skips white space, then reads up to `size` - 1 characters up to a NUL,
  // tab, line feed, carriage return or blank, which is consumed (a carriage
  // return's following line feed too); NUL-terminates, returns the length.
  int readtoken(char* buffer, int size);
  int readtoken(std::string& token);
  int readtoken(StringBase<char>& token);
  // Writes the text and one blank.
  std::size_t writetoken(const char* text);

  // Reads into `buffer` up to and including the first character found in
  // `terminators` (the NUL character when it is null or empty), or until
  // `size` - 1 characters are stored or the input ends; NUL-terminates and
  // returns the count including the terminator (0 when `size` < 2).
  std::size_t readkey(unsigned char* buffer, std::size_t size, const char* terminators);
  // Reads up to `size` bytes ahead without consuming them (random access
  // only) and returns the count up to and including the first terminator;
  // `size` + 1 when none was found or nothing could be read.
  std::size_t peekkey(unsigned char* buffer, std::size_t size, const char* terminators);
  // Reads up to `size` bytes ahead without consuming them and returns the
  // position just after the first occurrence of `pattern`; `size` + 1 when
  // it does not occur or nothing could be read.
  std::size_t peekstring(unsigned char* buffer, std::size_t size, const char* pattern);

  // Text output in the output stream's standard formatting.
  Stream& operator<<(int v);
  Stream& operator<<(unsigned int v);
  Stream& operator<<(short v);
  Stream& operator<<(unsigned short v);
  Stream& operator<<(long v);
  Stream& operator<<(unsigned long v);
  Stream& operator<<(long long v);
  Stream& operator<<(unsigned long long v);
  Stream& operator<<(char v);
  Stream& operator<<(unsigned char v);
  Stream& operator<<(float v);
  Stream& operator<<(double v);
  // The address in lower-case hexadecimal without prefix.
  Stream& operator<<(const void* p);
  // The text; a carriage return goes before each line feed when the
  // line-end flag is set and the access has no bits besides Write and Append.
  Stream& operator<<(const char* text);
  Stream& operator<<(Stream& (*manipulator)(Stream&)) { return manipulator(*this); }

  // Manipulators: a line feed through operator<<, and a flush.
  static Stream& endl(Stream& s);
  static Stream& flush(Stream& s);
  // Flushes the output stream; with `toStorage` the system is also asked to
  // put a descriptor's data on its storage. False when that fails.
  bool flush();
  bool flush(bool toStorage);

 private:
  friend struct detail::StreamInspector;
  void Replace(stream_imp* imp) noexcept;

  stream_imp* imp_;
};

}  // namespace Port
