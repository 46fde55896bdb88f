// Loads arbitrary bytes as a file into UT_FILEENCODE, walks it with
// readline, readkey, peek, setfoffset and rewind under sizes drawn from the
// input, and checks that a dump, encoded or plain, loads back to the same
// bytes. An input whose scratch files the machine refuses (no space, no
// memory, no descriptor left in the system) is skipped with a note: that is
// the machine's failure, not the library's.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vexmar/files/File.h"
#include "vexmar/files/UtFileEncode.h"

namespace {

// A failed check names itself before the abort, so that a one-off report
// says which check it was and what the system said last.
[[noreturn]] void Fail(const char* what, int line) {
  const int error = errno;
  std::fprintf(stderr, "fuzz_fileencode: check failed at line %d: %s (errno %d, file error %d)\n", line,
               what, error, Port::File::geterror());
  std::abort();
}

#define CHECK(condition) ((condition) ? void(0) : Fail(#condition, __LINE__))

// Errors by which the machine, not the library, refuses a scratch file.
// Running out of this process's descriptors (EMFILE) is not among them: it
// would be a leak here, and a finding.
bool MachineRefused(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case ENOMEM:
    case ENFILE:
    case EFBIG:
      return true;
    default:
      return false;
  }
}

// Notes a skipped input (the first few of a run) and answers 0 for it.
int Skip(const char* step, int error) {
  static int noted = 0;
  if (noted < 5) {
    ++noted;
    std::fprintf(stderr, "fuzz_fileencode: %s refused by the machine (%s); input skipped\n", step,
                 std::strerror(error));
  }
  return 0;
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
      CHECK(::mkdtemp(gFolder) != nullptr);
    }
    std::atexit(RemoveFolder);
    return std::string(gFolder);
  }();
  return dir;
}

// Writes the input's bytes, the close included; 0 or the error number.
int WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) return errno != 0 ? errno : EIO;
  const bool written = std::fwrite(data, 1, size, out) == size;
  int error = written ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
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
        CHECK(got <= n);
        if (atEnd) CHECK(got == 0 && f.geteof());
        if (!atEnd && got < n) CHECK(buf[got] == '\0');
        break;
      }
      case 1: {
        const char stops[3] = {static_cast<char>(draw.next()), static_cast<char>(draw.next()), '\0'};
        CHECK(f.readkey(buf.data(), n, stops) <= n);
        break;
      }
      case 2:
        CHECK(f.peek(buf.data(), n) <= n);
        CHECK(f.getfoffset() == before);
        break;
      case 3: {
        const long pos = static_cast<long>(draw.size(total + 8)) - 4;
        const bool moved = f.setfoffset(pos);
        CHECK(moved == (pos >= 0 && static_cast<std::size_t>(pos) < total));
        CHECK(f.getfoffset() == (moved ? pos : before));
        break;
      }
      default:
        CHECK(f.rewind() == (total > 0));
        break;
    }
    CHECK(f.getfoffset() >= 0 && static_cast<std::size_t>(f.getfoffset()) <= total);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Files shorter than the header are reported through the message path;
  // the unit tests cover that.
  if (size < 5) return 0;
  const std::string input = Folder() + "/input";
  const std::string dumped = Folder() + "/dumped";
  if (const int error = WriteFile(input, data, size); error != 0) {
    if (MachineRefused(error)) return Skip("writing the input", error);
    errno = error;
    CHECK(!"the input could be written");
  }

  UT_FILEENCODE f;
  if (!f.load(input.c_str())) {
    if (MachineRefused(Port::File::geterror())) return Skip("opening the input", Port::File::geterror());
    CHECK(!"the input could be loaded");
  }
  // A file in the encoded form loses its header, any other keeps every byte.
  const bool encoded = std::memcmp(data, "\x06\x1E\x43\x00\x09", 5) == 0;
  const std::size_t total = encoded ? size - 5 : size;
  const std::string loaded = Bytes(f, total);
  CHECK(loaded.size() == total);
  if (!encoded) CHECK(std::memcmp(loaded.data(), data, size) == 0);

  Draw draw(data, size);
  Walk(f, total, draw);

  for (const unsigned char encode : {1, 0}) {
    if (!f.dump(dumped.c_str(), encode)) {
      if (MachineRefused(Port::File::geterror())) return Skip("dumping", Port::File::geterror());
      CHECK(!"the data could be dumped");
    }
    // A plain dump of bytes that begin like the header reads as encoded, and
    // one shorter than the header is reported: neither is read back.
    if (!encode && (loaded.size() < 5 || std::memcmp(loaded.data(), "\x06\x1E\x43\x00\x09", 5) == 0)) {
      continue;
    }
    UT_FILEENCODE back;
    if (!back.load(dumped.c_str())) {
      if (MachineRefused(Port::File::geterror())) return Skip("opening the dump", Port::File::geterror());
      CHECK(!"the dump could be loaded");
    }
    CHECK(Bytes(back, total) == loaded);
  }
  CHECK(Bytes(f, total) == loaded);  // dumping changed nothing
  return 0;
}
