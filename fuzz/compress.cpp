// Fuzz target for compression records: the input is taken as one record
// (UnCompress), as Base64 text (MimeDecode) and as a file of records
// (GetNextRecord, Read); then a prefix of it makes a record with each pair
// of flags, which must read back to the same bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vexmar/coding/Compress.h"

namespace {

// A descriptor of an anonymous in-memory file holding `data`, or -1.
int MemoryFile(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("records", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

void RoundTrip(const std::uint8_t* data, std::size_t size) {
  const std::size_t n = size < 4096 ? size : 4096;
  if (n == 0) return;
  for (unsigned char e : {0, 1}) {
    for (unsigned char m : {0, 1}) {
      Port_Compress writer;
      writer.SetCompressFlags(e, m);
      std::vector<unsigned char> record(Port_Compress::GetSizeofCompressedBuffer(n, 1, e, m) + 64);
      const std::size_t length = writer.Compress(record.data(), record.size(), data, n);
      if (length == 0) std::abort();
      Port_Compress reader;
      std::vector<unsigned char> back(n);
      if (reader.UnCompress(back.data(), back.size(), record.data(), length) != n) std::abort();
      if (std::memcmp(back.data(), data, n) != 0) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<unsigned char> out(1 << 20);
  Port_Compress c;
  c.UnCompress(out.data(), out.size(), data, size);
  c.MimeDecode(out.data(), out.size(), data, size);
  c.MimeDecode(out.data(), 3, data, size);

  const int fd = MemoryFile(data, size);
  if (fd >= 0) {
    unsigned char* hdr = nullptr;
    unsigned char* payload = nullptr;
    for (int i = 0; i < 64 && Port_Compress::GetNextRecord(fd, &hdr, &payload) == Port_Compress::READ_RECORD; ++i) {
      Port_Compress::GetNumUnCompressedBytes(hdr);
      Port_Compress::IsMimeEncoded(hdr);
    }
    ::lseek(fd, 0, SEEK_SET);
    Port_Compress reader;
    reader.Read(fd, out.data(), out.size());
    Port_Compress::GetNumRecords(fd);
    ::close(fd);
  }
  RoundTrip(data, size);
  return 0;
}
