// Port::Stream: lifetime and attachment, state and position, raw transfer
// and big-endian binary values.
#include "vexmar/streams/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/FileDescriptor.h"
#include "streams/StreamIo.h"
#include "streams/StreamImp.h"
#include "vexmar/streams/FormatLibrary.h"

namespace Port {

namespace {

// Each output stream keeps the error of its last failed write, so that a
// flush that finds the stream bad, and the close after it, report that
// error rather than none.
int WriteErrorSlot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

void KeepWriteError(std::ostream* out, int error) {
  out->iword(WriteErrorSlot()) = error != 0 ? error : EIO;
}

// The acquire-release decrement makes the other holders' last writes visible before the delete.
// Destroying the imp may close or flush and so change errno; restoring it lets the error of a new
// attach survive the release of the old imp.
void Release(stream_imp* imp) noexcept {
  if (imp && imp->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    const int saved = errno;
    delete imp;
    errno = saved;
  }
}

// The descriptor behind an output stream, also for a file opened by name.
int OutputDescriptor(stream_imp* imp) {
  // A stream opened by name may give no descriptor here; it then sits in the file_sink of the
  // filter chain. The result is -1 when neither place has one.
  const int fd = imp->get_fid();
  if (fd >= 0) return fd;
  auto* f = dynamic_cast<mrk::iostreams::filtering_ostream*>(imp->get_ostream());
  if (!f) return -1;
  auto* sink = mrk::iostreams::find_filter<mrk::iostreams::device::file_sink>(*f);
  return sink ? sink->handle() : -1;
}

// The highest byte goes first: with N = 2 and v = 0x0102 the shifts are 8 and 0, which writes 01
// 02. Bits of v above the N bytes are dropped.
template <std::size_t N>
std::size_t WriteBigEndian(std::ostream* out, std::uint64_t v) {
  unsigned char bytes[N];
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * (N - 1 - i)));
  return detail::WriteBytes(out, bytes, N);
}

// Reads N bytes most significant first; missing bytes read as zeros.
template <std::size_t N>
std::size_t ReadBigEndian(std::istream* in, std::uint64_t& v) {
  unsigned char bytes[N] = {};
  const std::size_t got = detail::ReadBytes(in, bytes, N);
  std::uint64_t value = 0;
  // If two bytes are wanted and only 01 arrives, the value becomes 0x0100 and the count 1, so the
  // count alone tells a caller that the value is incomplete.
  for (std::size_t i = 0; i < N; ++i) value = (value << 8) | bytes[i];
  v = value;
  return got;
}

// Copying the bytes is the defined way to view bits as another type. T and Bits must have the same
// size, because sizeof v bytes are read from `bits`.
template <class T, class Bits>
T FromBits(Bits bits) {
  T v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The reverse of FromBits, with the same demand on the sizes.
template <class Bits, class T>
Bits ToBits(T v) {
  Bits bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace

namespace detail {

// Reads from the stream buffer directly, so what istream::read would do is done by hand: refusing
// a stream that is not good, flushing the tied output and setting the state bits afterwards.
// gcount is not updated.
std::size_t ReadBytes(std::istream* in, unsigned char* buffer, std::size_t n) {
  if (in == nullptr || n == 0 || in->rdstate() != std::ios_base::goodbit) return 0;
  std::streambuf* sb = in->rdbuf();
  if (sb == nullptr) return 0;
  if (std::ostream* tied = in->tie()) tied->flush();
  std::streamsize got = 0;
  char* into = reinterpret_cast<char*>(buffer);
  const auto want = static_cast<std::streamsize>(n);
  try {
    // The cast is spent only on reads of at least one device buffer, where bypassing the buffer
    // pays; smaller ones go through sgetn.
    auto* filtering = want >= mrk::iostreams::kDeviceBufferSize
                          ? dynamic_cast<mrk::iostreams::filtering_istream*>(in)
                          : nullptr;
    got = filtering ? mrk::iostreams::read_large(*filtering, into, want) : sb->sgetn(into, want);
  } catch (...) {
    in->setstate(std::ios_base::badbit);
    return 0;
  }
  if (got < static_cast<std::streamsize>(n)) {
    // A short read sets the same two bits as istream::read, so the next ReadBytes returns 0 at
    // once.
    in->setstate(std::ios_base::eofbit | std::ios_base::failbit);
  }
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t WriteBytes(std::ostream* out, const void* bytes, std::size_t n) {
  if (out == nullptr || n == 0 || !out->good()) return 0;
  std::streambuf* sb = out->rdbuf();
  if (sb == nullptr) return 0;
  if (std::ostream* tied = out->tie()) tied->flush();
  std::streamsize put = 0;
  try {
    put = sb->sputn(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  } catch (...) {
    KeepWriteError(out, errno);
    out->setstate(std::ios_base::badbit);
    return 0;
  }
  if (put < static_cast<std::streamsize>(n)) {
    KeepWriteError(out, errno);
    out->setstate(std::ios_base::badbit);
  }
  if (out->flags() & std::ios_base::unitbuf) out->flush();
  return put > 0 ? static_cast<std::size_t>(put) : 0;
}

}  // namespace detail

// --- Lifetime and attachment ----------------------------------------------

Stream::Stream(Access access, int) : imp_(nullptr) {
  // errno is cleared before the work starts, so that what geterror reports afterwards comes from
  // this call.
  errno = 0;
  imp_ = new empty_imp(access);
}

Stream::Stream(int fd, Access access, int) : imp_(nullptr) {
  errno = 0;
  // A descriptor above 2 is duplicated, so the stream works on its own copy and the caller still
  // has to close the original. The standard descriptors 0 to 2 are used as they are. If
  // duplicating fails, the stream starts out with an empty_imp.
  if (fd > 2) {
    const int own = platform::duplicateDescriptor(fd);
    imp_ = own < 0 ? new empty_imp(access) : detail::AttachDescriptor(access, own);
  } else {
    imp_ = detail::AttachDescriptor(access, fd);
  }
}

Stream::Stream(const char* name, Access access) : imp_(nullptr) {
  errno = 0;
  imp_ = detail::AttachName(access, name);
}

// Copies share one imp and with it position, state and observer: reading through one moves the
// other.
Stream::Stream(const Stream& other) noexcept : imp_(other.imp_) {
  imp_->refs.fetch_add(1, std::memory_order_relaxed);
}

Stream& Stream::operator=(const Stream& other) noexcept {
  // The new reference is taken before the old one is dropped. In a self-assignment the count would
  // otherwise reach zero and the imp would be deleted while still in use.
  other.imp_->refs.fetch_add(1, std::memory_order_relaxed);
  Release(imp_);
  imp_ = other.imp_;
  return *this;
}

Stream::~Stream() {
  if (std::ostream* out = imp_->out()) {
    try {
      const std::lock_guard<std::mutex> lock(imp_->flushMutex);
      out->flush();
    } catch (...) {
      // Nothing may leave a destructor; the stream's state keeps the failure.
    }
  }
  if (imp_->observer) {
    try {
      imp_->observer(this);
    } catch (...) {
      // An observer that throws cannot stop the stream from going.
    }
  }
  Release(imp_);
}

// Only this object moves to the new imp; copies that shared the old one keep it alive and go on
// using it.
void Stream::Replace(stream_imp* imp) noexcept {
  stream_imp* old = imp_;
  imp_ = imp;
  Release(old);
}

void Stream::set_fid(int fd) {
  errno = 0;
  // The access mode is read from the old imp before Replace releases it. Unlike the constructor,
  // this passes `fd` on without duplicating it.
  Replace(detail::AttachDescriptor(imp_->access, fd));
}

void Stream::set_filename(const char* name) {
  errno = 0;
  Replace(detail::AttachName(imp_->access, name));
}

void Stream::reset() {
  errno = 0;
  // The stream keeps its access mode, so a later set_fid or set_filename attaches in the same
  // direction.
  Replace(new empty_imp(imp_->access));
}

// The two accessors leave errno alone, so that an attach's error can still
// be read after them.
void Stream::set_delete_observer(DeleteObserver observer) {
  // The observer belongs to the imp: copies of this Stream share it, and Replace does not carry it
  // over to a new imp.
  imp_->observer = std::move(observer);
}

Stream::Access Stream::get_access() const noexcept {
  return imp_->access;
}

// --- State and position ---------------------------------------------------

int Stream::geterror() noexcept { return errno; }
void Stream::clearerror() noexcept { errno = 0; }

int Stream::getfid() const {
  // This and the other queries below clear errno, so the error of an earlier call must be fetched
  // with geterror first.
  errno = 0;
  return imp_->get_fid();
}

bool Stream::isRandomAccess() const {
  errno = 0;
  return imp_->is_random_access();
}

bool Stream::is_compressed() const {
  errno = 0;
  return imp_->is_compressed();
}

bool Stream::geteof() const {
  errno = 0;
  const std::istream* in = imp_->in();
  // A stream that failed to open can never deliver input: it counts as ended.
  return in == nullptr || in->eof() || in->bad();
}

int Stream::getstate() const {
  errno = 0;
  return imp_->get_state();
}

long Stream::getfoffset() {
  errno = 0;
  return static_cast<long>(imp_->tell());
}

bool Stream::setfoffset(long offset) {
  errno = 0;
  return imp_->seek(offset, SeekType::SeekSet());
}

bool Stream::seekstart() {
  errno = 0;
  return imp_->seek(0, SeekType::SeekSet());
}

bool Stream::seekend() {
  errno = 0;
  return imp_->seek(0, SeekType::SeekEnd());
}

// Finds the size by seeking to the end and back: at offset 40 of a 1000-byte file, `here` is 40,
// `end` is 1000 and the position returns to 40. Gives -1 for a stream without input or one that
// cannot tell its position or seek.
long long Stream::getsize() {
  errno = 0;
  std::istream* in = imp_->in();
  if (in == nullptr) return -1;
  // Measuring is not reading: an end already met stays met.
  const std::ios_base::iostate state = in->rdstate();
  const long long here = imp_->tell();
  if (here < 0 || !imp_->seek(0, SeekType::SeekEnd())) return -1;
  const long long end = imp_->tell();
  imp_->seek(here, SeekType::SeekSet());
  in->clear(state);
  return end;
}

std::string Stream::get_zv_version() const {
  errno = 0;
  return imp_->get_version();
}

// The first character of the version string, while get_pak_version takes the second: "21" gives
// '2' here and '1' there. A string too short gives '\0'.
char Stream::get_huf_version() const {
  const std::string v = get_zv_version();
  return v.empty() ? '\0' : v[0];
}

char Stream::get_pak_version() const {
  const std::string v = get_zv_version();
  return v.size() < 2 ? '\0' : v[1];
}

// --- Raw transfer -----------------------------------------------------------

std::size_t Stream::read(unsigned char* buffer, std::size_t count) {
  errno = 0;
  if (buffer == nullptr) return 0;
  return detail::ReadBytes(imp_->in(), buffer, count);
}

// Reads and then seeks back, so it needs a stream with random access; on others it returns 0 and
// consumes nothing.
std::size_t Stream::peek(unsigned char* buffer, std::size_t count) {
  errno = 0;
  std::istream* in = imp_->in();
  if (buffer == nullptr || count == 0 || in == nullptr || !imp_->is_random_access() ||
      in->rdstate() != std::ios_base::goodbit) {
    return 0;
  }
  const long long here = imp_->tell();
  if (here < 0) return 0;
  const std::size_t got = detail::ReadBytes(in, buffer, count);
  imp_->seek(here, SeekType::SeekSet());
  return got;
}

// Reads and discards instead of seeking, so it also works on pipes. A count of 10000 takes steps
// of 4096, 4096 and 1808 bytes. If the input ends early, the result is what was really passed
// over.
std::size_t Stream::skip(int count) {
  errno = 0;
  std::istream* in = imp_->in();
  if (count <= 0 || in == nullptr || in->rdstate() != std::ios_base::goodbit) return 0;
  std::size_t skipped = 0;
  char scratch[4096];
  while (skipped < static_cast<std::size_t>(count)) {
    const std::size_t want = std::min(sizeof scratch, static_cast<std::size_t>(count) - skipped);
    const std::size_t got = detail::ReadBytes(in, reinterpret_cast<unsigned char*>(scratch), want);
    skipped += got;
    if (got < want) break;
  }
  return skipped;
}

std::size_t Stream::write(const unsigned char* buffer, std::size_t count) {
  errno = 0;
  if (buffer == nullptr) return 0;
  return detail::WriteBytes(imp_->out(), buffer, count);
}

std::size_t Stream::sread(unsigned char* buffer, std::size_t count) {
  const std::size_t got = read(buffer, count);
  // Only the bytes that arrived are reversed. After a failed read `got` is 0 and the buffer stays
  // untouched, which also covers a null buffer.
  std::reverse(buffer, buffer + got);
  return got;
}

std::size_t Stream::speek(unsigned char* buffer, std::size_t count) {
  const std::size_t got = peek(buffer, count);
  std::reverse(buffer, buffer + got);
  return got;
}

// Writes the bytes from last to first, through a chunk because the caller's buffer must not
// change. For 5000 bytes the first chunk holds bytes 4999 down to 904 and the second 903 down to
// 0.
std::size_t Stream::swrite(const unsigned char* buffer, std::size_t count) {
  errno = 0;
  std::ostream* out = imp_->out();
  if (buffer == nullptr || out == nullptr) return 0;
  unsigned char chunk[4096];
  std::size_t written = 0;
  while (written < count) {
    const std::size_t n = std::min(sizeof chunk, count - written);
    const unsigned char* end = buffer + count - written;
    std::reverse_copy(end - n, end, chunk);
    const std::size_t put = detail::WriteBytes(out, chunk, n);
    written += put;
    // After a short write the rest would leave a gap in the output, so the loop stops.
    if (put < n) break;
  }
  return written;
}

// --- Binary values ----------------------------------------------------------

#define PORT_STREAM_WRITE(T, N, BITS)                      \
  std::size_t Stream::write(T v) {                         \
    errno = 0;                                             \
    return WriteBigEndian<N>(imp_->out(), (BITS));         \
  }
// Both long types are written as 4 bytes even where long has 8, so the stored form does not depend
// on the platform. Higher bits are lost: 0x100000002 is written as 00 00 00 02. Each writer
// returns the bytes written, which is less than its width on failure.
PORT_STREAM_WRITE(char, 1, static_cast<unsigned char>(v))
PORT_STREAM_WRITE(signed char, 1, static_cast<unsigned char>(v))
PORT_STREAM_WRITE(unsigned char, 1, v)
PORT_STREAM_WRITE(short, 2, static_cast<std::uint16_t>(v))
PORT_STREAM_WRITE(unsigned short, 2, v)
PORT_STREAM_WRITE(int, 4, static_cast<std::uint32_t>(v))
PORT_STREAM_WRITE(unsigned int, 4, v)
PORT_STREAM_WRITE(long, 4, static_cast<std::uint32_t>(v))
PORT_STREAM_WRITE(unsigned long, 4, static_cast<std::uint32_t>(v))
PORT_STREAM_WRITE(float, 4, ToBits<std::uint32_t>(v))
PORT_STREAM_WRITE(long long, 8, static_cast<std::uint64_t>(v))
PORT_STREAM_WRITE(unsigned long long, 8, v)
PORT_STREAM_WRITE(double, 8, ToBits<std::uint64_t>(v))
#undef PORT_STREAM_WRITE

// Each reader converts the N bytes read to T through the unsigned type U of
// that width, so signed values come back sign-extended.
#define PORT_STREAM_READ(T, N, CONVERT)                          \
  std::size_t Stream::read(T& v) {                               \
    errno = 0;                                                   \
    std::uint64_t bits;                                          \
    const std::size_t got = ReadBigEndian<N>(imp_->in(), bits);  \
    v = CONVERT;                                                 \
    return got;                                                  \
  }
PORT_STREAM_READ(char, 1, static_cast<char>(static_cast<unsigned char>(bits)))
PORT_STREAM_READ(signed char, 1, static_cast<signed char>(static_cast<unsigned char>(bits)))
PORT_STREAM_READ(unsigned char, 1, static_cast<unsigned char>(bits))
PORT_STREAM_READ(short, 2, static_cast<short>(static_cast<std::uint16_t>(bits)))
PORT_STREAM_READ(unsigned short, 2, static_cast<unsigned short>(bits))
PORT_STREAM_READ(int, 4, static_cast<int>(static_cast<std::uint32_t>(bits)))
PORT_STREAM_READ(unsigned int, 4, static_cast<unsigned int>(bits))
PORT_STREAM_READ(long, 4, static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))))
PORT_STREAM_READ(unsigned long, 4, static_cast<unsigned long>(static_cast<std::uint32_t>(bits)))
PORT_STREAM_READ(float, 4, FromBits<float>(static_cast<std::uint32_t>(bits)))
PORT_STREAM_READ(long long, 8, static_cast<long long>(bits))
PORT_STREAM_READ(unsigned long long, 8, static_cast<unsigned long long>(bits))
PORT_STREAM_READ(double, 8, FromBits<double>(bits))
#undef PORT_STREAM_READ

// --- Flushing ---------------------------------------------------------------

bool Stream::flush() {
  errno = 0;
  std::ostream* out = imp_->out();
  if (out == nullptr) return false;
  const std::lock_guard<std::mutex> lock(imp_->flushMutex);
  out->flush();
  if (out->good()) return true;
  if (errno == 0) errno = static_cast<int>(out->iword(WriteErrorSlot()));
  return false;
}

// The buffers must reach the descriptor first, since syncing covers only what the system has
// already received. Without a descriptor there is nothing to sync, and the successful flush counts
// as the result.
bool Stream::flush(bool toStorage) {
  if (!flush()) return false;
  if (!toStorage) return true;
  const int fd = OutputDescriptor(imp_);
  return fd < 0 || platform::syncDescriptor(fd);
}

Stream& Stream::endl(Stream& s) { return s << "\n"; }

// The manipulator form drops the result of the flush, so a failure shows only in the stream's
// state.
Stream& Stream::flush(Stream& s) {
  s.flush();
  return s;
}

}  // namespace Port
