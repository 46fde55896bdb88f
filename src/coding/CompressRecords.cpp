// Port_Compress: record headers, the per-thread ring buffer and the records
// of a file (Write, Read and the static readers).
#include <cstdio>
#include <cstring>

#include "coding/CompressMessages.h"
#include "vexmar/coding/Compress.h"
#include "vexmar/foundation/Thread.h"
#include "vexmar/streams/Stream.h"

namespace {

using Port::detail::CompressMessage;
using Port::detail::SizeArg;

constexpr std::size_t kHeader = Port_Compress::kHeaderBytes;
constexpr std::size_t kSlotSize = Port_CompressRingBuf::kSlotSize;

Port_ThrThreadData<Port_CompressRingBuf*>& Ring() {
  static Port_ThrThreadData<Port_CompressRingBuf*> ring;
  return ring;
}

inline unsigned char Clear7(unsigned char c) { return static_cast<unsigned char>(c & 0x7f); }

// A size field: blanks skipped, then hexadecimal digits up to the field's end.
std::size_t SizeField(const unsigned char* field) {
  std::size_t value = 0;
  std::size_t i = 0;
  while (i < 8 && Clear7(field[i]) == ' ') ++i;
  for (; i < 8; ++i) {
    const unsigned char c = Clear7(field[i]);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    value = value * 16 + static_cast<std::size_t>(digit);
  }
  return value;
}

// Reads until `n` bytes arrived or the input ends: the count, or -1 when the
// first read fails.
long long ReadFully(Port::FileDesc& fd, unsigned char* buffer, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const long long r = fd.read(buffer + got, n - got);
    if (r < 0) return got > 0 ? static_cast<long long>(got) : -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<long long>(got);
}

bool HasContext(const char* context) { return context != nullptr && *context != '\0'; }

// One record (header and payload) into `slot`: its status.
Port_Compress::READ_STATUS ReadRecord(Port::FileDesc& fd, unsigned char* slot, const char* context) {
  const Port_Compress::READ_STATUS status = Port_Compress::GetHeader(fd, slot, context);
  if (status != Port_Compress::READ_RECORD) return status;
  const std::size_t named = Port_Compress::GetNumCompressedBytes(slot);
  const std::size_t got = Port_Compress::GetData(fd, slot + kHeader, slot, context, kSlotSize - kHeader);
  if (got == 0 && named != 0) return Port_Compress::READ_ERROR;
  return Port_Compress::READ_RECORD;
}

// Reads the header at the current position (or the start) into `hdr` and
// moves back to it; false when no whole header could be read.
bool PeekHeader(Port::FileDesc& fd, unsigned char fromStart, unsigned char* hdr) {
  if (fromStart && fd.lseek(0, Port::SeekType::SeekSet()) < 0) return false;
  const long long got = ReadFully(fd, hdr, kHeader);
  if (got > 0) fd.lseek(-static_cast<long>(got), Port::SeekType::SeekCurr());
  return got == static_cast<long long>(kHeader);
}

}  // namespace

const char* Port_Compress::GetVersion() { return "Port_Compress [$Revision: 1.12 $] zlib [1.1.3]"; }

bool Port_Compress::IsVexmarZipFormat(const unsigned char* hdr) {
  if (hdr == nullptr) return false;
  if (Clear7(hdr[0]) != 'Q' || Clear7(hdr[1]) != 'v' || Clear7(hdr[2]) != 'k' || Clear7(hdr[3]) != 'V') return false;
  const unsigned char major = Clear7(hdr[4]);
  const unsigned char minor = Clear7(hdr[5]);
  return (major == '3' && minor >= '0' && minor <= '8') || (major == '8' && minor == '0');
}

bool Port_Compress::IsMimeEncoded(const unsigned char* hdr) { return IsVexmarZipFormat(hdr) && Clear7(hdr[7]) == 'M'; }

bool Port_Compress::IsEncrypted(const unsigned char* hdr) { return IsVexmarZipFormat(hdr) && Clear7(hdr[6]) == 'E'; }

std::size_t Port_Compress::GetNumUnCompressedBytes(const unsigned char* hdr) {
  return IsVexmarZipFormat(hdr) ? SizeField(hdr + 8) : 0;
}

std::size_t Port_Compress::GetNumCompressedBytes(const unsigned char* hdr) {
  return IsVexmarZipFormat(hdr) ? SizeField(hdr + 16) : 0;
}

std::size_t Port_Compress::GetNumHeaderBytes() { return kHeader; }

std::size_t Port_Compress::GetHeaderSize(const unsigned char*) { return kHeader; }

void Port_Compress::GetVersion(const unsigned char* hdr, Port::StringBase<char>& out) {
  if (!IsVexmarZipFormat(hdr)) {
    out = "";
    return;
  }
  const char text[4] = {static_cast<char>(Clear7(hdr[4])), '.', static_cast<char>(Clear7(hdr[5])), '\0'};
  out = text;
}

void Port_Compress::GetHeaderData(unsigned major, unsigned minor, unsigned char encrypt, unsigned char mime,
                                  std::size_t uncompressedBytes, std::size_t payloadBytes, unsigned char* out) {
  if (out == nullptr) return;
  char text[kHeader + 1];
  std::snprintf(text, sizeof text, "QvkV%c%c%c%c%8x%8x", static_cast<char>('0' + major % 10),
                static_cast<char>('0' + minor % 10), encrypt ? 'E' : 'D', mime ? 'M' : 'B',
                static_cast<unsigned>(uncompressedBytes & 0xffffffffu), static_cast<unsigned>(payloadBytes & 0xffffffffu));
  std::memcpy(out, text, kHeader);
}

unsigned char* Port_Compress::GetDataBuffer() {
  Port_CompressRingBuf* ring = Ring().get();
  unsigned char* slot = ring->slot[ring->next % Port_CompressRingBuf::kSlots];
  ring->next = (ring->next + 1) % Port_CompressRingBuf::kSlots;
  return slot;
}

std::size_t Port_Compress::GetDataBufferSize() { return kSlotSize; }

std::size_t Port_Compress::GetSizeofCompressedBuffer(std::size_t n, unsigned char compressed, unsigned char,
                                                     unsigned char mime) {
  std::size_t x = n;
  if (compressed) x = (n * 1010 + 999) / 1000 + 36;
  if (mime) {
    const std::size_t text = (4 * x + 3) / 3;
    x = (text / 4 + 1) * 4;
  }
  return x;
}

std::size_t Port_Compress::GetSizeofUnCompressedBuffer(const unsigned char* bytes, unsigned char isRecord) {
  if (bytes == nullptr) return 0;
  if (isRecord) {
    const std::size_t a = GetNumUnCompressedBytes(bytes);
    const std::size_t b = GetNumCompressedBytes(bytes);
    return a > b ? a : b;
  }
  return std::strlen(reinterpret_cast<const char*>(bytes));
}

Port_Compress::READ_STATUS Port_Compress::GetHeader(Port::FileDesc fd, unsigned char* hdr, const char* context) {
  if (hdr == nullptr) return READ_ERROR;
  const long long got = ReadFully(fd, hdr, kHeader);
  if (got == 0) return READ_EOF;
  if (got < static_cast<long long>(kHeader) || !IsVexmarZipFormat(hdr)) {
    if (HasContext(context)) CompressMessage(__LINE__).issueError("%s : This is not a VEXMAR ZIP file.\n", context);
    return READ_ERROR;
  }
  return READ_RECORD;
}

std::size_t Port_Compress::GetData(Port::FileDesc fd, unsigned char* payload, const unsigned char* hdr,
                                   const char* context, std::size_t room) {
  if (payload == nullptr || hdr == nullptr) return 0;
  const std::size_t length = GetNumCompressedBytes(hdr);
  // A header naming more than the room is damaged: the payload is not read.
  const long long got = length <= room ? ReadFully(fd, payload, length) : -1;
  if (got != static_cast<long long>(length)) {
    if (HasContext(context)) CompressMessage(__LINE__).issueError("%s : Data corruption error.\n", context);
    return 0;
  }
  return length;
}

Port_Compress::READ_STATUS Port_Compress::GetFirstRecord(Port::FileDesc fd, unsigned char** hdr,
                                                         unsigned char** payload) {
  if (hdr != nullptr) *hdr = nullptr;
  if (payload != nullptr) *payload = nullptr;
  if (fd.lseek(0, Port::SeekType::SeekSet()) < 0) return READ_ERROR;
  return GetNextRecord(fd, hdr, payload);
}

Port_Compress::READ_STATUS Port_Compress::GetNextRecord(Port::FileDesc fd, unsigned char** hdr,
                                                        unsigned char** payload) {
  if (hdr != nullptr) *hdr = nullptr;
  if (payload != nullptr) *payload = nullptr;
  unsigned char* slot = GetDataBuffer();
  const READ_STATUS status = ReadRecord(fd, slot, "Port_Compress::GetNextRecord()");
  if (status == READ_RECORD) {
    if (hdr != nullptr) *hdr = slot;
    if (payload != nullptr) *payload = slot + kHeader;
  }
  return status;
}

long long Port_Compress::GetNumRecords(Port::FileDesc fd) {
  if (fd.lseek(0, Port::SeekType::SeekSet()) < 0) return -1;
  unsigned char* slot = GetDataBuffer();
  long long count = 0;
  for (;;) {
    const READ_STATUS status = ReadRecord(fd, slot, nullptr);
    if (status == READ_EOF) return count;
    if (status == READ_ERROR) return -1;
    ++count;
  }
}

long long Port_Compress::GetNumUnCompressedBytes(Port::FileDesc fd) {
  if (fd.lseek(0, Port::SeekType::SeekSet()) < 0) return -1;
  unsigned char* slot = GetDataBuffer();
  long long total = 0;
  for (;;) {
    const READ_STATUS status = ReadRecord(fd, slot, nullptr);
    if (status == READ_EOF) return total;
    if (status == READ_ERROR) return -1;
    total += static_cast<long long>(GetNumUnCompressedBytes(slot));
  }
}

long long Port_Compress::GetNumCompressedBytes(Port::FileDesc fd) {
  const long here = fd.lseek(0, Port::SeekType::SeekCurr());
  if (here < 0) return -1;
  const long end = fd.lseek(0, Port::SeekType::SeekEnd());
  fd.lseek(here, Port::SeekType::SeekSet());
  return end;
}

void Port_Compress::GetVersion(Port::FileDesc fd, Port::StringBase<char>& out, unsigned char fromStart) {
  unsigned char hdr[kHeader];
  if (!PeekHeader(fd, fromStart, hdr)) {
    out = "";
    return;
  }
  GetVersion(hdr, out);
}

bool Port_Compress::IsVexmarZipFormat(Port::FileDesc fd, unsigned char fromStart) {
  unsigned char hdr[kHeader];
  return PeekHeader(fd, fromStart, hdr) && IsVexmarZipFormat(hdr);
}

bool Port_Compress::IsMimeEncoded(Port::FileDesc fd, unsigned char fromStart) {
  unsigned char hdr[kHeader];
  return PeekHeader(fd, fromStart, hdr) && IsMimeEncoded(hdr);
}

bool Port_Compress::IsEncrypted(Port::FileDesc fd, unsigned char fromStart) {
  unsigned char hdr[kHeader];
  return PeekHeader(fd, fromStart, hdr) && IsEncrypted(hdr);
}

std::size_t Port_Compress::Write(Port::FileDesc fd, const unsigned char* ibuf, std::size_t ibufsz) {
  if (ibuf == nullptr || ibufsz == 0) return 0;
  unsigned char* slot = GetDataBuffer();
  std::size_t total = 0;
  for (std::size_t at = 0; at < ibufsz; at += kChunkBytes) {
    const std::size_t chunk = ibufsz - at < kChunkBytes ? ibufsz - at : kChunkBytes;
    const std::size_t record = Compress(slot, kSlotSize, ibuf + at, chunk);
    if (record == 0) return 0;
    if (fd.write(slot, record) != static_cast<long long>(record)) {
      CompressMessage(__LINE__).issueError(
          "Port_Compress::Write() : A record could not be written whole; %d bytes of records were written before "
          "it.\n",
          SizeArg(total));
      return 0;
    }
    total += record;
  }
  return total;
}

std::size_t Port_Compress::Read(Port::FileDesc fd, unsigned char* obuf, std::size_t obufsz) {
  static constexpr const char* kContext = "Port_Compress::Read()";
  if (obuf == nullptr) return 0;
  unsigned char* slot = GetDataBuffer();
  std::size_t total = 0;
  for (;;) {
    const READ_STATUS status = GetHeader(fd, slot, kContext);
    if (status == READ_EOF) return total;
    if (status == READ_ERROR) return 0;
    const std::size_t needed = GetNumUnCompressedBytes(slot);
    if (needed > obufsz - total) {
      CompressMessage(__LINE__).issueError(
          "Port_Compress::Read() : The buffer size is too small (specified %d, needed %d).\n", SizeArg(obufsz),
          SizeArg(needed));
      fd.lseek(-static_cast<long>(kHeader), Port::SeekType::SeekCurr());
      return total;
    }
    const std::size_t length = GetData(fd, slot + kHeader, slot, kContext, kSlotSize - kHeader);
    if (length == 0) return 0;
    const std::size_t produced = UnCompress(obuf + total, obufsz - total, slot, kHeader + length);
    if (produced == 0) return 0;
    total += produced;
    if (total >= obufsz) return total;
  }
}
