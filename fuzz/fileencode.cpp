// Loads arbitrary bytes as a file into UT_FILEENCODE, walks it with
// readline, readkey, peek, setfoffset and rewind under sizes drawn from the
// input, and checks that a dump, encoded or plain, loads back to the same
// bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vexmar/files/UtFileEncode.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The scratch folder; a plain array, so that it outlives every destructor
// and the exit handler that removes the folder can still read it.
char gFolder[64];

void RemoveFolder() {
  for (const char* name : {"/input", "/dumped"}) ::unlink((std::string(gFolder) + name).c_str());
  ::rmdir(gFolder);
}

const std::string& Folder() {
  static const std::string dir = [] {
    // Memory-backed when the machine has it: the target writes files per input.
    std::strcpy(gFolder, "/dev/shm/fuzz_fileencode_XXXXXX");
    if (::mkdtemp(gFolder) == nullptr) {
      std::strcpy(gFolder, "/tmp/fuzz_fileencode_XXXXXX");
      Check(::mkdtemp(gFolder) != nullptr);
    }
    std::atexit(RemoveFolder);
    return std::string(gFolder);
  }();
  return dir;
}

void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Check(out.good());
}

// Every byte of the data, read from the start; the position is put back.
std::string Bytes(UT_FILEENCODE& f, std::size_t expected) {
  const long at = f.getfoffset();
  std::string out(expected + 1, '\0');
  if (!f.rewind()) return std::string();
  out.resize(f.peek(out.data(), out.size()));
  if (at >= 0 && static_cast<std::size_t>(at) < out.size()) f.setfoffset(at);
  return out;
}

// Draws numbers from the input, cycling over it.
class Draw {
 public:
  Draw(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned next() { return size_ == 0 ? 0 : data_[at_++ % size_]; }
  std::size_t size(std::size_t most) { return (next() | (next() << 8)) % (most + 1); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void Walk(UT_FILEENCODE& f, std::size_t total, Draw& draw) {
  std::vector<char> buf(total + 64);
  for (int step = 0; step < 64; ++step) {
    const long before = f.getfoffset();
    const std::size_t n = draw.size(total + 8);
    switch (draw.next() % 5) {
      case 0: {
        const bool atEnd = static_cast<std::size_t>(before) >= total;
        const std::size_t got = f.readline(buf.data(), n);
        Check(got <= n);
        if (atEnd) Check(got == 0 && f.geteof());
        if (!atEnd && got < n) Check(buf[got] == '\0');
        break;
      }
      case 1: {
        const char stops[3] = {static_cast<char>(draw.next()), static_cast<char>(draw.next()), '\0'};
        Check(f.readkey(buf.data(), n, stops) <= n);
        break;
      }
      case 2:
        Check(f.peek(buf.data(), n) <= n);
        Check(f.getfoffset() == before);
        break;
      case 3: {
        const long pos = static_cast<long>(draw.size(total + 8)) - 4;
        const bool moved = f.setfoffset(pos);
        Check(moved == (pos >= 0 && static_cast<std::size_t>(pos) < total));
        Check(f.getfoffset() == (moved ? pos : before));
        break;
      }
      default:
        Check(f.rewind() == (total > 0));
        break;
    }
    Check(f.getfoffset() >= 0 && static_cast<std::size_t>(f.getfoffset()) <= total);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Files shorter than the header are reported through the message path;
  // the unit tests cover that.
  if (size < 5) return 0;
  const std::string input = Folder() + "/input";
  const std::string dumped = Folder() + "/dumped";
  WriteFile(input, data, size);

  UT_FILEENCODE f;
  Check(f.load(input.c_str()));
  // A file in the encoded form loses its header, any other keeps every byte.
  const bool encoded = std::memcmp(data, "\x06\x1E\x43\x00\x09", 5) == 0;
  const std::size_t total = encoded ? size - 5 : size;
  const std::string loaded = Bytes(f, total);
  Check(loaded.size() == total);
  if (!encoded) Check(std::memcmp(loaded.data(), data, size) == 0);

  Draw draw(data, size);
  Walk(f, total, draw);

  for (const unsigned char encode : {1, 0}) {
    Check(f.dump(dumped.c_str(), encode));
    // A plain dump of bytes that begin like the header reads as encoded, and
    // one shorter than the header is reported: neither is read back.
    if (!encode && (loaded.size() < 5 || std::memcmp(loaded.data(), "\x06\x1E\x43\x00\x09", 5) == 0)) {
      continue;
    }
    UT_FILEENCODE back;
    Check(back.load(dumped.c_str()));
    Check(Bytes(back, total) == loaded);
  }
  Check(Bytes(f, total) == loaded);  // dumping changed nothing
  return 0;
}
