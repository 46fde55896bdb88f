/*
 * Implements positioning, state and format queries for the stream objects, and the order in which
 * they are torn down. The base class gives neutral answers (null, false, -1, plain version), and
 * derived classes override what they can do better. Owning classes keep the stream in stream_ and
 * publish the same pointer through in_ or out_, so the two must be set and cleared together.
 * Compression and version are not stored but looked up in the filter chain on each call.
 * Descriptor classes end the stream before they close its descriptor.
 */
#include "streams/StreamImp.h"

#include <iostream>

#include "platform/FileDescriptor.h"
#include "vexmar/streams/FormatLibrary.h"

namespace Port {

namespace {

// Code 1 gives cur, 2 gives end, and 0 or any other value falls to beg. Negative codes would land
// there too, so callers check ValidDirection first.
std::ios_base::seekdir Direction(const SeekType& from) {
  switch (from.SeekToInt()) {
    case 1: return std::ios_base::cur;
    case 2: return std::ios_base::end;
    default: return std::ios_base::beg;
  }
}

bool ValidDirection(const SeekType& from) { return from.SeekToInt() >= 0; }

}  // namespace

// --- stream_imp -----------------------------------------------------------

stream_imp::stream_imp(Stream::Access a) noexcept : access(a), lineEnd(false) {}
stream_imp::~stream_imp() = default;

std::istream* stream_imp::get_istream() { return nullptr; }
std::ostream* stream_imp::get_ostream() { return nullptr; }
bool stream_imp::is_random_access() const { return false; }
bool stream_imp::seek(long long, const SeekType&) { return false; }
long long stream_imp::tell() { return -1; }
int stream_imp::get_fid() const { return -1; }
bool stream_imp::is_compressed() const { return false; }
int stream_imp::get_state() const { return 0; }
std::string stream_imp::get_version() const { return detail::kPlainVersion; }

// --- istream_imp ----------------------------------------------------------

istream_imp::istream_imp(Stream::Access a, std::unique_ptr<std::istream> in) noexcept
    : stream_imp(a), stream_(std::move(in)) {
  // Taken from stream_ because the parameter has already been moved from and is null here.
  in_ = stream_.get();
}

std::istream* istream_imp::get_istream() { return stream_.get(); }
bool istream_imp::is_random_access() const { return true; }

bool istream_imp::seek(long long offset, const SeekType& from) {
  if (!stream_ || !ValidDirection(from) || stream_->bad()) return false;
  // A read that hit the end leaves fail set, and seekg does not move while it is. Bad was ruled
  // out above, so this clear cannot hide it.
  stream_->clear();
  stream_->seekg(offset, Direction(from));
  if (stream_->fail()) {
    // A refused seek shows only in the return value; the stream stays readable.
    stream_->clear();
    return false;
  }
  return true;
}

long long istream_imp::tell() {
  if (!stream_ || stream_->bad()) return -1;
  // tellg answers -1 once the end was reached; the position is still known.
  const std::ios_base::iostate state = stream_->rdstate();
  stream_->clear();
  const long long pos = static_cast<long long>(stream_->tellg());
  // Puts the caller's bits back, so asking for the position does not hide an end already reached.
  stream_->clear(state);
  return pos;
}

bool istream_imp::is_compressed() const {
  // The cast gives null for a stream that is not a filter chain, or after DestroyStream, and both
  // count as uncompressed.
  auto* f = dynamic_cast<mrk::iostreams::filtering_istream*>(stream_.get());
  return f && mrk::iostreams::find_filter<mrk::iostreams::filter::zv_decompress>(*f);
}

int istream_imp::get_state() const { return stream_ ? static_cast<int>(stream_->rdstate()) : 0; }

std::string istream_imp::get_version() const {
  auto* f = dynamic_cast<mrk::iostreams::filtering_istream*>(stream_.get());
  if (f) {
    if (auto* r = mrk::iostreams::find_filter<mrk::iostreams::filter::zv_reader>(*f)) {
      return r->version();
    }
  }
  return detail::kPlainVersion;
}

void istream_imp::DestroyStream() noexcept {
  // Cleared first so that in() cannot hand out a pointer to a deleted stream.
  in_ = nullptr;
  stream_.reset();
}

// --- ostream_imp ----------------------------------------------------------

ostream_imp::ostream_imp(Stream::Access a, std::unique_ptr<std::ostream> out) noexcept
    : stream_imp(a), stream_(std::move(out)) {
  out_ = stream_.get();
}

std::ostream* ostream_imp::get_ostream() { return stream_.get(); }
bool ostream_imp::is_random_access() const { return true; }

// Seeking and telling write the buffer out, and the stream buffer drops
// what it could not write; flushing first keeps that failure in the state.
bool ostream_imp::WriteOut() {
  stream_->flush();
  return !stream_->bad();
}

bool ostream_imp::seek(long long offset, const SeekType& from) {
  if (!stream_ || !ValidDirection(from) || stream_->bad()) return false;
  stream_->clear();
  // Buffered bytes belong at the old position, so they must go out before seekp moves it.
  if (!WriteOut()) return false;
  stream_->seekp(offset, Direction(from));
  if (stream_->fail()) {
    stream_->clear();
    return false;
  }
  return true;
}

// Unlike the input side, a set fail bit gives -1 here and is left as it is. A successful call has
// the side effect of flushing.
long long ostream_imp::tell() {
  if (!stream_ || stream_->fail() || !WriteOut()) return -1;
  return static_cast<long long>(stream_->tellp());
}

bool ostream_imp::is_compressed() const {
  auto* f = dynamic_cast<mrk::iostreams::filtering_ostream*>(stream_.get());
  return f && mrk::iostreams::find_filter<mrk::iostreams::filter::zv_compress>(*f);
}

int ostream_imp::get_state() const { return stream_ ? static_cast<int>(stream_->rdstate()) : 0; }

std::string ostream_imp::get_version() const {
  auto* f = dynamic_cast<mrk::iostreams::filtering_ostream*>(stream_.get());
  if (f) {
    if (auto* w = mrk::iostreams::find_filter<mrk::iostreams::filter::zv_writer>(*f)) {
      return w->version();
    }
  }
  return detail::kPlainVersion;
}

void ostream_imp::DestroyStream() noexcept {
  out_ = nullptr;
  // The stream may already be gone, as a repeated call finds null and does nothing. The catch
  // below matters because an exception leaving this noexcept function would end the program.
  if (stream_) {
    try {
      stream_->flush();
    } catch (...) {
      // A device that throws loses the unwritten bytes; the stream still goes.
    }
  }
  stream_.reset();
}

// --- standard streams -----------------------------------------------------

cin_imp::cin_imp(Stream::Access a) noexcept : stream_imp(a) { in_ = &std::cin; }
std::istream* cin_imp::get_istream() { return &std::cin; }

cout_imp::cout_imp(Stream::Access a) noexcept : stream_imp(a) { out_ = &std::cout; }
std::ostream* cout_imp::get_ostream() { return &std::cout; }

cerr_imp::cerr_imp(Stream::Access a) noexcept : stream_imp(a) { out_ = &std::cerr; }
std::ostream* cerr_imp::get_ostream() { return &std::cerr; }

// --- descriptor streams ---------------------------------------------------

fid_istream_imp::fid_istream_imp(Stream::Access a, int fd, std::unique_ptr<std::istream> in) noexcept
    : istream_imp(a, std::move(in)), fd_(fd) {}

fid_istream_imp::~fid_istream_imp() {
  // stream_ belongs to the base class and would otherwise be destroyed only after this body, when
  // the descriptor is already closed.
  DestroyStream();
  if (fd_ > 2) platform::closeDescriptor(fd_);
}

fid_ostream_imp::fid_ostream_imp(Stream::Access a, int fd, std::unique_ptr<std::ostream> out) noexcept
    : ostream_imp(a, std::move(out)), fd_(fd) {}

fid_ostream_imp::~fid_ostream_imp() {
  // The final flush still needs an open descriptor, so this must stay ahead of the close.
  DestroyStream();
  if (fd_ > 2) platform::closeDescriptor(fd_);
}

}  // namespace Port
