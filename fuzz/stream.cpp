// Fuzz target for the readers of Port::Stream over a file of random bytes.
//
// The first byte chooses a seed for the walk; the rest is the file. A walk of
// raw reads, peeks, skips, binary values, lines, strings, tokens and keys
// runs over it, and every byte the raw reads give must be the file's byte at
// the stream's offset: readers never lose or invent input. A second pass
// reads the file whole in pieces of random size and must give it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "vexmar/streams/Stream.h"

namespace {

const std::string& scratchFile() {
  static const std::string name = [] {
    std::random_device rd;
    return (std::filesystem::temp_directory_path() / ("vmr_fuzz_stream_" + std::to_string(rd()))).string();
  }();
  return name;
}

void writeFile(const std::uint8_t* data, std::size_t size) {
  std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void checkRaw(Port::Stream& s, const std::string& file, std::size_t count) {
  const long at = s.getfoffset();
  std::vector<unsigned char> buffer(count + 1);
  const std::size_t got = s.read(buffer.data(), count);
  if (got > count) std::abort();
  if (got == 0) return;  // at the end, or past it after a seek beyond the end
  if (at < 0 || static_cast<std::size_t>(at) + got > file.size()) std::abort();
  if (std::memcmp(buffer.data(), file.data() + at, got) != 0) std::abort();
}

void walk(Port::Stream& s, const std::string& file, std::mt19937& rng) {
  char text[64];
  unsigned char bytes[64];
  std::string line;
  for (int step = 0; step < 64 && !s.geteof(); ++step) {
    const unsigned size = rng() % 48;
    switch (rng() % 12) {
      case 0: checkRaw(s, file, size); break;
      case 1: (void)s.peek(bytes, size); break;
      case 2: (void)s.skip(static_cast<int>(size) - 8); break;
      case 3: { int v; (void)s.read(v); break; }
      case 4: { double v; (void)s.read(v); break; }
      case 5: (void)s.readline(text, static_cast<int>(size)); break;
      case 6: (void)s.readline(line); break;
      case 7: (void)s.readstring(text, static_cast<int>(size)); break;
      case 8: (void)s.readtoken(line); break;
      case 9: (void)s.readkey(bytes, size, step % 2 ? "\n;" : nullptr); break;
      case 10: (void)s.peekstring(bytes, size, "ab"); break;
      case 11: (void)s.setfoffset(static_cast<long>(rng() % (file.size() + 2))); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::mt19937 rng(data[0]);
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  writeFile(data + 1, size - 1);
  {
    Port::Stream s(scratchFile().c_str(), Port::Stream::Read);
    walk(s, file, rng);
  }
  Port::Stream s(scratchFile().c_str(), Port::Stream::Read);
  std::string whole;
  std::vector<unsigned char> piece(300);
  for (;;) {
    const std::size_t got = s.read(piece.data(), 1 + rng() % piece.size());
    if (got == 0) break;
    whole.append(reinterpret_cast<const char*>(piece.data()), got);
  }
  if (whole != file) std::abort();
  return 0;
}
