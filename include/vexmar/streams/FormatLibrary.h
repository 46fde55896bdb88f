// FormatLibrary.h
//
// mrk::iostreams: the stream-format layer beneath Port::Stream. Its format
// objects complete a boost.iostreams filtering stream so that it reads or
// writes a file given by descriptor or by name; its filter types are what a
// chain is inspected for (version text, compression); its queries answer
// questions about a file's format. Plain files are the format this build
// knows: every format object moves bytes unchanged and the queries answer
// false and "". A container format is added by new filters pushed by these
// same format objects, without a change to their callers.
//
//   mrk::iostreams::filtering_istream in;
//   mrk::iostreams::zv_autodetect(std::ios_base::in | std::ios_base::binary)("data.bin", in);
//   char c; while (in.get(c)) use(c);
#pragma once

#include "vexmar/foundation/Export.h"

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <boost/iostreams/operations.hpp>
#include <boost/iostreams/positioning.hpp>

#include <ios>
#include <iosfwd>
#include <memory>
#include <string>

namespace mrk::iostreams {

using filtering_istream = boost::iostreams::filtering_istream;
using filtering_ostream = boost::iostreams::filtering_ostream;

// Bytes of the buffer between a filtering stream and its file device.
constexpr std::streamsize kDeviceBufferSize = 64 * 1024;

namespace device {

// fd_source, fd_sink
//
// Devices over a descriptor that the caller keeps: they read, write and seek
// it and never close it. A failed read reports the end of input and a failed
// write throws std::ios_base::failure (which a filtering stream turns into
// its bad state), with the system's error number in errno; a failed seek
// answers -1. Copies use the same descriptor. One thread at a time.
class PORT_API fd_source {
 public:
  using char_type = char;
  struct category : boost::iostreams::input_seekable, boost::iostreams::device_tag {};

  explicit fd_source(int fd) noexcept : fd_(fd) {}
  std::streamsize read(char* s, std::streamsize n);
  std::streampos seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way);
  int handle() const noexcept { return fd_; }

 private:
  int fd_;
};

class PORT_API fd_sink {
 public:
  using char_type = char;
  struct category : boost::iostreams::output_seekable, boost::iostreams::device_tag {};

  explicit fd_sink(int fd) noexcept : fd_(fd) {}
  std::streamsize write(const char* s, std::streamsize n);
  std::streampos seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way);
  int handle() const noexcept { return fd_; }

 private:
  int fd_;
};

namespace detail {
// A descriptor opened by name, closed when the last device copy goes.
class owned_descriptor {
 public:
  explicit owned_descriptor(int fd) noexcept : fd_(fd) {}
  ~owned_descriptor();
  owned_descriptor(const owned_descriptor&) = delete;
  owned_descriptor& operator=(const owned_descriptor&) = delete;
  int fd() const noexcept { return fd_; }

 private:
  int fd_;
};
}  // namespace detail

// file_source
//
// A device that opens a file by name for reading and closes it when its last
// copy is destroyed. is_open() tells whether opening worked (errno says why
// not). Copies share the open file. One thread at a time.
class PORT_API file_source {
 public:
  using char_type = char;
  struct category : boost::iostreams::input_seekable, boost::iostreams::device_tag {};

  explicit file_source(const char* name,
                       std::ios_base::openmode mode = std::ios_base::in | std::ios_base::binary);
  bool is_open() const noexcept { return file_ != nullptr; }
  std::streamsize read(char* s, std::streamsize n);
  std::streampos seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way);
  int handle() const noexcept { return file_ ? file_->fd() : -1; }

  // Whether `name` names a member of a zip archive rather than a file of its
  // own. This build reads plain files only: always false. Any thread.
  static bool is_in_zip(const char* name);

 private:
  std::shared_ptr<detail::owned_descriptor> file_;
};

// file_sink
//
// A device that creates or opens a file by name for writing (truncating it,
// or appending with std::ios_base::app) and closes it with its last copy.
// A failed write throws std::ios_base::failure, as fd_sink's does.
class PORT_API file_sink {
 public:
  using char_type = char;
  struct category : boost::iostreams::output_seekable, boost::iostreams::device_tag {};

  explicit file_sink(const char* name, std::ios_base::openmode mode = std::ios_base::out |
                                                                       std::ios_base::binary);
  bool is_open() const noexcept { return file_ != nullptr; }
  std::streamsize write(const char* s, std::streamsize n);
  std::streampos seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way);
  int handle() const noexcept { return file_ ? file_->fd() : -1; }

 private:
  std::shared_ptr<detail::owned_descriptor> file_;
};

}  // namespace device

namespace filter {

// zv_reader, zv_writer
//
// The filters that read and write a container's header; each holds the
// format version text of its file (seven characters: the coding version
// first, the packing version second). They pass the bytes of the body on
// unchanged. Port::Stream looks for the first of each in a chain.
class PORT_API zv_reader {
 public:
  using char_type = char;
  struct category : boost::iostreams::input_filter_tag, boost::iostreams::multichar_tag {};

  explicit zv_reader(std::string version) : version_(std::move(version)) {}
  const std::string& version() const noexcept { return version_; }
  template <class Source>
  std::streamsize read(Source& src, char* s, std::streamsize n) {
    return boost::iostreams::read(src, s, n);
  }

 private:
  std::string version_;
};

class PORT_API zv_writer {
 public:
  using char_type = char;
  struct category : boost::iostreams::output_filter_tag, boost::iostreams::multichar_tag {};

  explicit zv_writer(std::string version) : version_(std::move(version)) {}
  const std::string& version() const noexcept { return version_; }
  template <class Sink>
  std::streamsize write(Sink& snk, const char* s, std::streamsize n) {
    return boost::iostreams::write(snk, s, n);
  }

 private:
  std::string version_;
};

// zv_decompress, zv_compress
//
// The coding stages of a container body. Their presence in a chain is what
// makes a stream count as compressed; with no coding built in they pass the
// bytes on unchanged.
class PORT_API zv_decompress {
 public:
  using char_type = char;
  struct category : boost::iostreams::input_filter_tag, boost::iostreams::multichar_tag {};

  template <class Source>
  std::streamsize read(Source& src, char* s, std::streamsize n) {
    return boost::iostreams::read(src, s, n);
  }
};

class PORT_API zv_compress {
 public:
  using char_type = char;
  struct category : boost::iostreams::output_filter_tag, boost::iostreams::multichar_tag {};

  template <class Sink>
  std::streamsize write(Sink& snk, const char* s, std::streamsize n) {
    return boost::iostreams::write(snk, s, n);
  }
};

}  // namespace filter

// find_filter()
//
// The first component of type T in the chain of `s`, or null. The pointer
// belongs to the chain and is valid while the chain is unchanged.
template <class T, class Stream>
T* find_filter(Stream& s) {
  for (int i = 0, n = static_cast<int>(s.size()); i < n; ++i) {
    if (T* t = s.template component<T>(i)) return t;
  }
  return nullptr;
}

// read_large()
//
// Reads up to `n` bytes from `s` like its buffer's sgetn, but when the chain
// is a plain file device alone, what the buffer does not hold is read from
// the device straight into `buffer`, saving a copy for large reads. Returns
// the count read (below `n` only at the end of input); the position and
// seeking stay as if read through the buffer.
PORT_API std::streamsize read_large(filtering_istream& s, char* buffer, std::streamsize n);

// Format objects
//
// Each is made with the open mode of the stream to build and called with a
// descriptor or a name and an empty filtering stream, which it completes. A
// descriptor stays the caller's; a file opened by name belongs to the chain.
// When the file cannot be opened, or the mode does not suit the stream, the
// stream is left without chain and with its badbit set (errno tells why).
// Modes: in for input; out for output, which empties a named file (as with
// trunc) unless app asks to append to it. One thread at a time per stream.
class PORT_API format {
 public:
  explicit format(std::ios_base::openmode mode) noexcept : mode_(mode) {}
  virtual ~format() = default;
  std::ios_base::openmode mode() const noexcept { return mode_; }

  virtual void operator()(int fd, filtering_istream& s) const;
  virtual void operator()(int fd, filtering_ostream& s) const;
  virtual void operator()(const char* name, filtering_istream& s) const;
  virtual void operator()(const char* name, filtering_ostream& s) const;

 private:
  std::ios_base::openmode mode_;
};

// basic_file: a plain file, bytes unchanged.
class PORT_API basic_file : public format {
 public:
  using format::format;
};

// zv_autodetect: reads an existing file in the format it is in, and continues
// it in that format when appending. Plain files are the only format detected.
class PORT_API zv_autodetect : public format {
 public:
  using format::format;
};

// zv_version<N> (zv_version33 ... zv_version80): writes a new file in
// container version N. Without coding built in, the file is written plain.
template <int N>
class zv_version : public format {
 public:
  static constexpr int version = N;
  using format::format;
};

using zv_version33 = zv_version<33>;
using zv_version37 = zv_version<37>;
using zv_version38 = zv_version<38>;
using zv_version50 = zv_version<50>;
using zv_version51 = zv_version<51>;
using zv_version60 = zv_version<60>;
using zv_version61 = zv_version<61>;
using zv_version62 = zv_version<62>;
using zv_version64 = zv_version<64>;
using zv_version65 = zv_version<65>;
using zv_version80 = zv_version<80>;

// Queries about the format of a named file or an open descriptor (whose
// position they leave unchanged). Plain files only: false, false and "".
// Any thread.
namespace zv {
PORT_API bool is_zv_format(const char* name);
PORT_API bool is_zv_format(int fd);
PORT_API bool is_encrypted(const char* name);
PORT_API bool is_encrypted(int fd);
PORT_API std::string get_version(const char* name);
PORT_API std::string get_version(int fd);
}  // namespace zv

}  // namespace mrk::iostreams
