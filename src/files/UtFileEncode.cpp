#include "vexmar/files/UtFileEncode.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "files/UtFileEncodeImp.h"
#include "platform/FileDescriptor.h"
#include "vexmar/files/File.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/Stream.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutencodeimp";
constexpr const char* kRevision = "$Revision: 1.1 $";

constexpr long long kGrowthStep = 2048;
constexpr unsigned char kHeader[5] = {0x06, 0x1E, 0x43, 0x00, 0x09};
constexpr std::size_t kHeaderSize = sizeof kHeader;

// The two moduli of the scrambling: the byte at distance k gets
// k mod kModA - k mod kModB added. The amount repeats every kPeriod bytes.
constexpr int kModA = 13;
constexpr int kModB = 7;
constexpr int kPeriod = kModA * kModB;
// Scrambling runs over blocks of whole periods, so that a block's amounts
// are one table.
constexpr std::size_t kBlock = kPeriod * 720;

// What a dump scrambles and writes at a time: whole blocks, about 1 MiB.
constexpr std::size_t kWriteBlock = kBlock * 16;

// A size hint larger than this is not taken at its word: the data grow as
// bytes actually arrive.
constexpr long long kLargestHint = 256LL << 20;
constexpr std::size_t kFirstChunk = 64 * 1024;

struct Amounts {
  unsigned char add[kBlock];
  unsigned char subtract[kBlock];
  Amounts() {
    for (std::size_t k = 0; k < kBlock; ++k) {
      const int amount = static_cast<int>(k % kModA) - static_cast<int>(k % kModB);
      add[k] = static_cast<unsigned char>(amount);
      subtract[k] = static_cast<unsigned char>(-amount);
    }
  }
};

const Amounts& TheAmounts() {
  static const Amounts amounts;
  return amounts;
}

// Sixteen bytes added at once, each modulo 256 (the compiler's generic
// vectors: one instruction where the machine has them, plain code elsewhere).
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

// Adds the amounts (or takes them away, by adding their negatives) over `n`
// bytes, k counted from `p`, writing the result to `out` (which may be `p`).
void Scramble(const unsigned char* p, unsigned char* out, std::size_t n, bool encode) {
  const unsigned char* table = encode ? TheAmounts().add : TheAmounts().subtract;
  for (std::size_t done = 0; done < n; done += kBlock) {
    const std::size_t len = std::min(kBlock, n - done);
    const unsigned char* in = p + done;
    unsigned char* to = out + done;
    std::size_t i = 0;
    for (; i + sizeof(Bytes16) <= len; i += sizeof(Bytes16)) {
      Bytes16 a, b;
      std::memcpy(&a, in + i, sizeof a);
      std::memcpy(&b, table + i, sizeof b);
      a += b;
      std::memcpy(to + i, &a, sizeof a);
    }
    for (; i < len; ++i) to[i] = static_cast<unsigned char>(in[i] + table[i]);
  }
}

// Writes all of `n` bytes; 0 or the error number.
int WriteAll(int fd, const void* bytes, std::size_t n) {
  if (Port::platform::writeDescriptor(fd, bytes, n) == static_cast<long long>(n)) return 0;
  return errno != 0 ? errno : EIO;
}

}  // namespace

// --- UT_FILEENCODEIMP ---------------------------------------------------------

UT_FILEENCODEIMP::UT_FILEENCODEIMP() : data_(kGrowthStep) {}

UT_FILEENCODEIMP::UT_FILEENCODEIMP(const UT_FILEENCODEIMP& other) : data_(kGrowthStep) {
  *this = other;
}

UT_FILEENCODEIMP& UT_FILEENCODEIMP::operator=(const UT_FILEENCODEIMP& other) {
  if (this == &other) return *this;
  count_ = 0;
  Append(other.bytes(), other.count_);
  end_ = other.end_;
  position_ = other.position_;
  return *this;
}

bool UT_FILEENCODEIMP::Reserve(std::size_t extra) {
  const std::size_t need = count_ + extra;
  const auto have = static_cast<std::size_t>(data_.a_num());
  if (need <= have) return true;
  // Growing by doubling keeps appending line by line linear.
  data_.a_resetnum(static_cast<long long>(std::max(need, have * 2)));
  return static_cast<std::size_t>(data_.a_num()) >= need;
}

void UT_FILEENCODEIMP::Append(const unsigned char* bytes, std::size_t n) {
  if (n == 0 || !Reserve(n)) return;
  std::memcpy(this->bytes() + count_, bytes, n);
  count_ += n;
}

bool UT_FILEENCODEIMP::Clip(long start, std::size_t count, std::size_t& from, std::size_t& n) const {
  if (start < 0 || static_cast<std::size_t>(start) >= count_) return false;
  from = static_cast<std::size_t>(start);
  const std::size_t left = count_ - from;
  n = (count == 0 || count > left) ? left : count;
  return true;
}

void UT_FILEENCODEIMP::encodebuff(long start, std::size_t count) {
  std::size_t from, n;
  if (Clip(start, count, from, n)) Scramble(bytes() + from, bytes() + from, n, true);
}

void UT_FILEENCODEIMP::decodebuff(long start, std::size_t count) {
  std::size_t from, n;
  if (Clip(start, count, from, n)) Scramble(bytes() + from, bytes() + from, n, false);
}

void UT_FILEENCODEIMP::writeline(const char* text) {
  if (text == nullptr) return;
  const std::size_t n = std::strlen(text);
  Append(reinterpret_cast<const unsigned char*>(text), n);
  if (n > 0 && text[n - 1] != '\n') {
    const unsigned char lf = '\n';
    Append(&lf, 1);
  }
}

std::size_t UT_FILEENCODEIMP::readline(char* buf, std::size_t size) {
  if (buf == nullptr) return 0;
  if (position_ < 0 || static_cast<std::size_t>(position_) >= count_) {
    end_ = true;
    return 0;
  }
  const unsigned char* at = bytes() + position_;
  const std::size_t left = count_ - static_cast<std::size_t>(position_);
  const std::size_t limit = std::min(size, left);
  const void* lf = std::memchr(at, '\n', limit);
  const std::size_t copied = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - at) + 1 : limit;
  std::memcpy(buf, at, copied);
  position_ += static_cast<long>(copied);
  if (static_cast<std::size_t>(position_) >= count_) end_ = true;
  if (copied == size) return size;  // filled: unterminated
  std::size_t length = copied;
  if (length > 0 && buf[length - 1] == '\n') {
    --length;
    if (length > 0 && buf[length - 1] == '\r') --length;
  }
  buf[length] = '\0';
  return length;
}

std::size_t UT_FILEENCODEIMP::peek(char* buf, std::size_t n) {
  if (buf == nullptr || position_ < 0 || static_cast<std::size_t>(position_) >= count_) return 0;
  const std::size_t got = std::min(n, count_ - static_cast<std::size_t>(position_));
  std::memcpy(buf, bytes() + position_, got);
  return got;
}

std::size_t UT_FILEENCODEIMP::readkey(char* buf, std::size_t n, const char* terminators) {
  if (buf == nullptr) return 0;
  if (position_ < 0 || static_cast<std::size_t>(position_) >= count_) {
    end_ = true;
    return 0;
  }
  const char* stops = terminators != nullptr ? terminators : "";
  const std::size_t left = count_ - static_cast<std::size_t>(position_);
  const std::size_t limit = std::min(n, left);
  const unsigned char* at = bytes() + position_;
  std::size_t copied = 0;
  while (copied < limit) {
    const unsigned char c = at[copied];
    buf[copied++] = static_cast<char>(c);
    if (c == '\0' || std::strchr(stops, c) != nullptr) break;
  }
  position_ += static_cast<long>(copied);
  if (static_cast<std::size_t>(position_) >= count_) end_ = true;
  return copied;
}

unsigned char UT_FILEENCODEIMP::setfoffset(long pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= count_) return 0;
  position_ = pos;
  end_ = false;
  return 1;
}

unsigned char UT_FILEENCODEIMP::rewind() {
  end_ = false;
  if (count_ == 0) return 0;
  position_ = 0;
  return 1;
}

unsigned char UT_FILEENCODEIMP::load(const char* name) {
  Port::Stream* in = Port::File::open(name, Port::Stream::Read, false);
  if (in == nullptr) return 0;
  end_ = false;
  const long long hint = Port::File::getsize(name, in);
  unsigned char head[kHeaderSize];
  const std::size_t peeked = in->peek(head, kHeaderSize);
  bool encoded = false;
  if (peeked < kHeaderSize) {
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueInternal("Number of bytes peeked does not match number of bytes requested.  Corrupted file?\n");
  } else if (std::memcmp(head, kHeader, kHeaderSize) == 0) {
    in->skip(static_cast<int>(kHeaderSize));
    encoded = true;
  }
  const std::size_t first = count_;
  // Room for the hinted size and one byte more, so that the read that meets
  // the end finds room; the data grow by doubling when the file was longer.
  Reserve(hint > 0 ? static_cast<std::size_t>(std::min(hint, kLargestHint)) + 1 : kFirstChunk);
  for (;;) {
    std::size_t room = static_cast<std::size_t>(data_.a_num()) - count_;
    if (room == 0) {
      if (!Reserve(std::max(count_, kFirstChunk))) break;
      room = static_cast<std::size_t>(data_.a_num()) - count_;
    }
    const std::size_t got = in->read(bytes() + count_, room);
    count_ += got;
    if (got < room) break;
  }
  Port::File::close(in);
  if (encoded) Scramble(bytes() + first, bytes() + first, count_ - first, false);
  // Room the data do not use is given back.
  data_.a_resetnum(static_cast<long long>(count_));
  return 1;
}

unsigned char UT_FILEENCODEIMP::dump(const char* name, unsigned char encode) {
  if (name == nullptr || name[0] == '\0' || Port::detail::HasDriveMount(name)) {
    Port::detail::SetFileError(ENOENT);
    return 0;
  }
  // An existing file that may not be written is left alone, as opening it
  // for writing would refuse it.
  if (Port::File::exist(name) && !Port::File::canwrite(name)) return 0;
  const std::string path = Port::detail::OsForm(name);
  const unsigned char* data = bytes();
  const std::size_t count = count_;
  const int error = Port::detail::ReplaceFile(path, Port::detail::ReplaceOptions{}, [&](int fd) {
    if (!encode) return WriteAll(fd, data, count);
    if (const int e = WriteAll(fd, kHeader, kHeaderSize); e != 0) return e;
    // Scrambled into a buffer of whole blocks: the data stay as they are.
    std::string buffer(kWriteBlock, '\0');
    auto* out = reinterpret_cast<unsigned char*>(buffer.data());
    for (std::size_t done = 0; done < count; done += kWriteBlock) {
      const std::size_t len = std::min(kWriteBlock, count - done);
      Scramble(data + done, out, len, true);
      if (const int e = WriteAll(fd, out, len); e != 0) return e;
    }
    return 0;
  });
  Port::detail::SetFileError(error);
  return error == 0 ? 1 : 0;
}

// --- UT_FILEENCODE ------------------------------------------------------------

UT_FILEENCODE::UT_FILEENCODE() : imp_(new UT_FILEENCODEIMP) {}
UT_FILEENCODE::UT_FILEENCODE(const UT_FILEENCODE& other) : imp_(new UT_FILEENCODEIMP(*other.imp_)) {}
UT_FILEENCODE& UT_FILEENCODE::operator=(const UT_FILEENCODE& other) {
  *imp_ = *other.imp_;
  return *this;
}
UT_FILEENCODE::~UT_FILEENCODE() { delete imp_; }

unsigned char UT_FILEENCODE::load(const char* name) { return imp_->load(name); }
unsigned char UT_FILEENCODE::dump(const char* name, unsigned char encode) {
  return imp_->dump(name, encode);
}
void UT_FILEENCODE::encodebuff(long start, std::size_t count) { imp_->encodebuff(start, count); }
void UT_FILEENCODE::decodebuff(long start, std::size_t count) { imp_->decodebuff(start, count); }
void UT_FILEENCODE::writeline(const char* text) { imp_->writeline(text); }
std::size_t UT_FILEENCODE::readline(char* buf, std::size_t size) { return imp_->readline(buf, size); }
std::size_t UT_FILEENCODE::peek(char* buf, std::size_t n) { return imp_->peek(buf, n); }
std::size_t UT_FILEENCODE::readkey(char* buf, std::size_t n, const char* terminators) {
  return imp_->readkey(buf, n, terminators);
}
unsigned char UT_FILEENCODE::setfoffset(long pos) { return imp_->setfoffset(pos); }
long UT_FILEENCODE::getfoffset() { return imp_->getfoffset(); }
unsigned char UT_FILEENCODE::geteof() { return imp_->geteof(); }
unsigned char UT_FILEENCODE::rewind() { return imp_->rewind(); }
