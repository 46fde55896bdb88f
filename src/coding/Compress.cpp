// Port_Compress: construction, settings and the record of one block.
#include <zlib.h>

#include <cstring>
#include <functional>

#include "coding/CompressMessages.h"
#include "coding/MimeTables.h"
#include "vexmar/coding/Compress.h"
#include "vexmar/coding/DES.h"

namespace {

using Port::detail::CompressMessage;
using Port::detail::SizeArg;

// The vector every enciphered record starts from unless SetIV() gives another.
constexpr const char* kDefaultIV = "a3c5e7f90b1d2f48";

void ReportZlibError(int rc, bool compressing) {
  const char* text = nullptr;
  if (rc == Z_MEM_ERROR)
    text = compressing ? "************************************************\n"
                         "Port_Compress::Compress() : (Z_MEM_ERROR) not enough memory.\n"
                       : "************************************************\n"
                         "Port_Compress::UnCompress() : (Z_MEM_ERROR) not enough memory.\n";
  else if (rc == Z_BUF_ERROR)
    text = compressing ? "************************************************\n"
                         "Port_Compress::Compress() : (Z_BUF_ERROR) not enough room in the output buffer.\n"
                       : "************************************************\n"
                         "Port_Compress::UnCompress() : (Z_BUF_ERROR) not enough room in the output buffer.\n";
  else
    text = compressing ? "************************************************\n"
                         "Port_Compress::Compress() : (Z_DATA_ERROR) input data was corrupted.\n"
                       : "************************************************\n"
                         "Port_Compress::UnCompress() : (Z_DATA_ERROR) input data was corrupted.\n";
  CompressMessage(__LINE__).issueError(text);
}

void ReportMaximum(bool compressing, std::size_t limit, std::size_t size) {
  if (compressing)
    CompressMessage(__LINE__).issueError(
        "************************************************\n"
        "Port_Compress::Compress() : Maximum ibufsz (%d) exceeded (%d). Reduce your input buffer size and try "
        "again.\n",
        SizeArg(limit), SizeArg(size));
  else
    CompressMessage(__LINE__).issueError(
        "************************************************\n"
        "Port_Compress::UnCompress() : Maximum ibufsz (%d) exceeded (%d). Reduce your input buffer size and try "
        "again.\n",
        SizeArg(limit), SizeArg(size));
}

// The bytes that `length` characters of Base64 text decode to (as MimeDecode counts).
std::size_t MimeDecodedSize(const unsigned char* text, std::size_t length) {
  const void* zero = std::memchr(text, 0, length);
  if (zero != nullptr) length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text);
  if (length == 0) return 0;
  std::size_t count = 3 * ((length + 3) / 4);
  if (text[length - 1] == '=') count -= (length >= 2 && text[length - 2] == '=') ? 2 : 1;
  return count;
}

// The thread's next ring slot that does not hold `p`: a caller working from
// a slot (Read, Write, a record of GetNextRecord) may have taken it four
// slot-taking calls ago, and the ring would hand it out again.
unsigned char* SlotApartFrom(const unsigned char* p) {
  unsigned char* slot = Port_Compress::GetDataBuffer();
  const auto holds = [p](const unsigned char* s) {
    return std::less_equal<const unsigned char*>()(s, p) &&
           std::less<const unsigned char*>()(p, s + Port_Compress::GetDataBufferSize());
  };
  if (holds(slot)) slot = Port_Compress::GetDataBuffer();
  return slot;
}

}  // namespace

Port_Compress::Port_Compress()
    : key_(), keyLength_(0), major_(3), minor_(2), iv_(), encodeTable_(), decodeTable_(), encryptFlag_(0),
      mimeFlag_(0), cipher_(Port_DES::Create()) {
  Port_DES::CvtHex2Bin(iv_, 8, kDefaultIV);
  cipher_->SetIV(iv_, 8);
  cipher_->DisableBlockChainingFix();
  MimeReset();
  ResetKey();
}

Port_Compress::Port_Compress(void (*init)(Port_Compress*, void*), void* arg) : Port_Compress() {
  if (init != nullptr) init(this, arg);
}

Port_Compress::Port_Compress(const Port_Compress& other) : cipher_(nullptr) { CopyFrom(other); }

Port_Compress& Port_Compress::operator=(const Port_Compress& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

Port_Compress::~Port_Compress() {
  std::memset(key_, 0, sizeof key_);
  delete cipher_;
}

void Port_Compress::CopyFrom(const Port_Compress& other) {
  Port_DES* cipher = other.cipher_->Clone();
  delete cipher_;
  cipher_ = cipher;
  std::memcpy(key_, other.key_, sizeof key_);
  keyLength_ = other.keyLength_;
  major_ = other.major_;
  minor_ = other.minor_;
  std::memcpy(iv_, other.iv_, sizeof iv_);
  std::memcpy(encodeTable_, other.encodeTable_, sizeof encodeTable_);
  std::memcpy(decodeTable_, other.decodeTable_, sizeof decodeTable_);
  encryptFlag_ = other.encryptFlag_;
  mimeFlag_ = other.mimeFlag_;
  pairs_ = other.pairs_;
}

void Port_Compress::SetVersion(unsigned major, unsigned minor) {
  if (major == 8) {
    major_ = 8;
    minor_ = minor;
    return;
  }
  if (major != 3 && major != 4) major = 3;
  if (major == 4 && minor >= 4) minor = 0;
  if (minor > 8) minor = 0;
  major_ = major;
  minor_ = minor;
}

unsigned Port_Compress::GetMajorVersion() const { return major_; }
unsigned Port_Compress::GetMinorVersion() const { return minor_; }

void Port_Compress::SetCompressFlags(unsigned char encrypt, unsigned char mime) {
  encryptFlag_ = encrypt;
  mimeFlag_ = mime;
}

unsigned char Port_Compress::GetEncryptFlag() const { return encryptFlag_; }
unsigned char Port_Compress::GetMimeFlag() const { return mimeFlag_; }

bool Port_Compress::CanWriteVersion() const { return (major_ == 3 && minor_ <= 8) || (major_ == 8 && minor_ == 0); }

std::size_t Port_Compress::Compress(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                                    std::size_t ibufsz) {
  if (obuf == nullptr || ibuf == nullptr || ibufsz == 0) return 0;
  if (obufsz <= kHeaderBytes) {
    ReportZlibError(Z_DATA_ERROR, true);
    return 0;
  }
  if (!CanWriteVersion()) {
    CompressMessage(__LINE__).issueError(
        "Port_Compress::Compress() : Records of version %u.%u cannot be read back; use 3.0 to 3.8 or 8.0.\n",
        major_, minor_);
    return 0;
  }
  if (ibufsz > 0xffffffffu) {
    CompressMessage(__LINE__).issueError("Port_Compress::Compress() : The input is too large for one record.\n");
    return 0;
  }
  uLongf length = static_cast<uLongf>(obufsz - kHeaderBytes);
  const int rc = compress2(obuf + kHeaderBytes, &length, ibuf, static_cast<uLong>(ibufsz), 9);
  if (rc != Z_OK) {
    ReportZlibError(rc, true);
    return 0;
  }
  if (encryptFlag_) Encrypt(obuf + kHeaderBytes, length);
  std::size_t payload = length;
  if (mimeFlag_) {
    if (length > kMaxMimeBytes) {
      ReportMaximum(true, kMaxMimeBytes, length);
      return 0;
    }
    unsigned char* slot = SlotApartFrom(obuf + kHeaderBytes);
    std::memcpy(slot, obuf + kHeaderBytes, length);
    payload = MimeEncode(obuf + kHeaderBytes, obufsz - kHeaderBytes, slot, length);
    if (payload == 0) return 0;
  }
  GetHeaderData(major_, minor_, encryptFlag_, mimeFlag_, ibufsz, payload, obuf);
  return payload + kHeaderBytes;
}

std::size_t Port_Compress::UnCompress(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                                      std::size_t ibufsz) {
  if (obuf == nullptr || ibuf == nullptr) return 0;
  const std::size_t length = ibufsz > kHeaderBytes ? GetNumCompressedBytes(ibuf) : 0;
  // The payload the header names must be in the input.
  if (ibufsz <= kHeaderBytes || !IsVexmarZipFormat(ibuf) || length > ibufsz - kHeaderBytes) {
    ReportZlibError(Z_DATA_ERROR, false);
    return 0;
  }
  major_ = (ibuf[4] & 0x7fu) - '0';
  minor_ = (ibuf[5] & 0x7fu) - '0';
  const bool encrypted = (ibuf[6] & 0x7f) == 'E';
  const bool mime = (ibuf[7] & 0x7f) == 'M';
  return UnCompressPayload(obuf, obufsz, ibuf + kHeaderBytes, length, encrypted, mime);
}

std::size_t Port_Compress::UnCompressPayload(unsigned char* obuf, std::size_t obufsz, const unsigned char* payload,
                                             std::size_t length, bool encrypted, bool mime) {
  const unsigned char* data = payload;
  std::size_t n = length;
  if (mime) {
    // The limit is on the compressed bytes the text stands for.
    const std::size_t decoded = MimeDecodedSize(payload, length);
    if (decoded > kMaxMimeBytes) {
      ReportMaximum(false, kMaxMimeBytes, decoded);
      return 0;
    }
    unsigned char* slot = SlotApartFrom(payload);
    n = MimeDecode(slot, GetDataBufferSize(), payload, length);
    if (n == 0) {
      ReportZlibError(Z_DATA_ERROR, false);
      return 0;
    }
    if (encrypted) Decrypt(slot, n);
    data = slot;
  } else if (encrypted) {
    if (length > GetDataBufferSize()) {
      ReportMaximum(false, GetDataBufferSize(), length);
      return 0;
    }
    unsigned char* slot = SlotApartFrom(payload);
    std::memcpy(slot, payload, length);
    Decrypt(slot, n);
    data = slot;
  }
  uLongf produced = static_cast<uLongf>(obufsz);
  const int rc = uncompress(obuf, &produced, data, static_cast<uLong>(n));
  if (rc != Z_OK) {
    ReportZlibError(rc, false);
    return 0;
  }
  return produced;
}
