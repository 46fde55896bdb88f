/*
 * Connects boost::iostreams chains to file descriptors. A format object checks its mode, builds a
 * device for a descriptor or a file name and pushes it as the chain's element. From then on the
 * stream's buffer calls the device, whose read, write and seek go through the helpers at the top
 * to the platform calls. A failed attach shows as badbit on the stream, with the reason in errno.
 * Large reads can go round the buffer through read_large.
 */
#include "vexmar/streams/FormatLibrary.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/FileDescriptor.h"

namespace mrk::iostreams {

namespace {

namespace OpenFlag = Port::platform::OpenFlag;

// The numbers are the codes seekDescriptor takes; a direction that is neither beg nor cur counts
// as the end.
int Whence(std::ios_base::seekdir way) {
  if (way == std::ios_base::beg) return 0;
  if (way == std::ios_base::cur) return 1;
  return 2;
}

std::streampos SeekOn(int fd, boost::iostreams::stream_offset off, std::ios_base::seekdir way) {
  const long long pos = Port::platform::seekDescriptor(fd, off, Whence(way));
  return pos < 0 ? std::streampos(std::streamoff(-1)) : std::streampos(std::streamoff(pos));
}

std::streamsize ReadFrom(int fd, char* s, std::streamsize n) {
  const long long got = Port::platform::readDescriptor(fd, s, static_cast<std::size_t>(n));
  // Boost expects -1 at the end of input, where the system call gives 0. A 0 from a device would
  // mean that nothing is ready yet.
  return got > 0 ? static_cast<std::streamsize>(got) : -1;
}

// A short count would only tell the stream buffer to try again later: it
// keeps the bytes and its flush still succeeds. A write that fails throws,
// which the stream turns into its bad state and a failed flush.
std::streamsize WriteTo(int fd, const char* s, std::streamsize n) {
  const long long put = Port::platform::writeDescriptor(fd, s, static_cast<std::size_t>(n));
  if (put < n) {
    // Copied at once, because building the exception may change errno.
    const int error = errno;
    throw std::ios_base::failure("failed writing", std::error_code(error, std::generic_category()));
  }
  return static_cast<std::streamsize>(put);
}

// Boost copies a device when it is pushed. The copies share one owner, so the descriptor is closed
// when the last of them goes.
std::shared_ptr<device::detail::owned_descriptor> OpenShared(const char* name, int flags) {
  const int fd = Port::platform::openDescriptor(name, flags);
  if (fd < 0) return nullptr;
  // If the owner cannot be allocated, nobody would close the descriptor, so it is closed here.
  try {
    return std::make_shared<device::detail::owned_descriptor>(fd);
  } catch (...) {
    Port::platform::closeDescriptor(fd);
    errno = ENOMEM;
    return nullptr;
  }
}

bool Reads(std::ios_base::openmode mode) { return (mode & std::ios_base::in) != 0; }
bool Writes(std::ios_base::openmode mode) { return (mode & std::ios_base::out) != 0; }

// Marks a stream that could not be completed.
template <class Stream>
void Fail(Stream& s, int error) {
  // An `error` of 0 keeps the errno that the failed call left.
  if (error != 0) errno = error;
  s.setstate(std::ios_base::badbit);
}

}  // namespace

namespace device {

detail::owned_descriptor::~owned_descriptor() {
  if (fd_ >= 0) Port::platform::closeDescriptor(fd_);
}

std::streamsize fd_source::read(char* s, std::streamsize n) { return ReadFrom(fd_, s, n); }
std::streampos fd_source::seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way) {
  return SeekOn(fd_, off, way);
}

std::streamsize fd_sink::write(const char* s, std::streamsize n) { return WriteTo(fd_, s, n); }
std::streampos fd_sink::seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way) {
  return SeekOn(fd_, off, way);
}

// The open mode plays no part: a source is opened for reading whatever it says.
file_source::file_source(const char* name, std::ios_base::openmode)
    : file_(OpenShared(name, OpenFlag::ReadOnly | OpenFlag::Binary)) {}

std::streamsize file_source::read(char* s, std::streamsize n) {
  return file_ ? ReadFrom(file_->fd(), s, n) : -1;
}
std::streampos file_source::seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way) {
  if (!file_) return std::streampos(std::streamoff(-1));
  return SeekOn(file_->fd(), off, way);
}

bool file_source::is_in_zip(const char*) { return false; }

namespace {
// Without `app` an existing file is emptied; with it the old contents stay and new bytes go to the
// end.
int SinkFlags(std::ios_base::openmode mode) {
  const int base = OpenFlag::WriteOnly | OpenFlag::Create | OpenFlag::Binary;
  return (mode & std::ios_base::app) ? base | OpenFlag::Append : base | OpenFlag::Truncate;
}
}  // namespace

file_sink::file_sink(const char* name, std::ios_base::openmode mode)
    : file_(OpenShared(name, SinkFlags(mode))) {}

std::streamsize file_sink::write(const char* s, std::streamsize n) {
  // A sink without a file passes -1, so a non-empty write fails in the system call and throws
  // instead of seeming to succeed.
  return WriteTo(file_ ? file_->fd() : -1, s, n);
}
std::streampos file_sink::seek(boost::iostreams::stream_offset off, std::ios_base::seekdir way) {
  if (!file_) return std::streampos(std::streamoff(-1));
  return SeekOn(file_->fd(), off, way);
}

}  // namespace device

namespace {

// A device may deliver less than asked, as a pipe does, so reading goes on until n bytes are
// there. The -1 at the end stops the loop and is not counted.
template <class Device>
std::streamsize ReadDevice(Device& d, char* buffer, std::streamsize n) {
  std::streamsize got = 0;
  while (got < n) {
    const std::streamsize r = d.read(buffer + got, n - got);
    if (r <= 0) break;
    got += r;
  }
  return got;
}

}  // namespace

std::streamsize read_large(filtering_istream& s, char* buffer, std::streamsize n) {
  std::streambuf* sb = s.rdbuf();
  if (sb == nullptr || n <= 0) return 0;
  device::fd_source* fd = nullptr;
  device::file_source* file = nullptr;
  // Only a chain made of a single known device can be read directly. With a filter in front, the
  // bytes from the device would come out unfiltered.
  if (s.size() == 1) {
    fd = s.component<device::fd_source>(0);
    if (fd == nullptr) file = s.component<device::file_source>(0);
  }
  if (fd == nullptr && file == nullptr) return sb->sgetn(buffer, n);
  // First what the buffer holds, then past it.
  const std::streamsize held = sb->in_avail();
  // The buffered bytes come before the device's own position, so they must go out first. With n =
  // 10000 and 3000 bytes held, 3000 come from the buffer and 7000 straight from the device.
  std::streamsize got = held > 0 ? sb->sgetn(buffer, std::min(held, n)) : 0;
  if (got < n) got += fd ? ReadDevice(*fd, buffer + got, n - got) : ReadDevice(*file, buffer + got, n - got);
  return got;
}

// Every format object reads and writes plain bytes: the chain is the file's
// device alone. A container format pushes its filters in front of it here.

void format::operator()(int fd, filtering_istream& s) const {
  if (!Reads(mode_)) return Fail(s, EINVAL);
  if (fd < 0) return Fail(s, EBADF);
  s.push(device::fd_source(fd), kDeviceBufferSize);
}

void format::operator()(int fd, filtering_ostream& s) const {
  if (!Writes(mode_)) return Fail(s, EINVAL);
  if (fd < 0) return Fail(s, EBADF);
  s.push(device::fd_sink(fd), kDeviceBufferSize);
}

void format::operator()(const char* name, filtering_istream& s) const {
  if (!Reads(mode_)) return Fail(s, EINVAL);
  device::file_source source(name, mode_);
  // Opening has already set errno, hence the 0.
  if (!source.is_open()) return Fail(s, 0);
  s.push(source, kDeviceBufferSize);
}

void format::operator()(const char* name, filtering_ostream& s) const {
  if (!Writes(mode_)) return Fail(s, EINVAL);
  device::file_sink sink(name, mode_);
  if (!sink.is_open()) return Fail(s, 0);
  s.push(sink, kDeviceBufferSize);
}

namespace zv {
// These answers treat each file as plain: no format is recognised, nothing is encrypted and the
// version is empty.
bool is_zv_format(const char*) { return false; }
bool is_zv_format(int) { return false; }
bool is_encrypted(const char*) { return false; }
bool is_encrypted(int) { return false; }
std::string get_version(const char*) { return std::string(); }
std::string get_version(int) { return std::string(); }
}  // namespace zv

}  // namespace mrk::iostreams
