// Feeds arbitrary bytes to UT_CMDFILE::load as a command file, under an
// English and a German locale (the first byte chooses). A file with bytes
// from 128 up is refused in English; otherwise the words that hold no blank,
// tab, quote, carriage return or NUL and do not begin with '#' must survive
// being written one a line and read back, and unload and load again. A
// scratch file the machine refuses (no space, memory or system-wide
// descriptor) skips the input: that is no finding about the library.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "vexmar/cmdline/CmdFile.h"
#include "vexmar/files/File.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string TempName(const char* what) {
  return "/tmp/fuzz_cmdfile_" + std::to_string(::getpid()) + "_" + what;
}

// False when the file could not be written whole, the close included.
bool WriteBytes(const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// The machine's refusals; this process running out of descriptors (EMFILE)
// would be a leak, and stays a finding.
bool MachineRefused(int error) {
  return error == ENOSPC || error == EDQUOT || error == ENOMEM || error == ENFILE || error == EFBIG;
}

bool Survives(const char* word) {
  if (word[0] == '\0' || word[0] == '#') return false;
  return std::strpbrk(word, " \t\"\r\n") == nullptr;
}

std::vector<std::string> Words(const UT_CMDFILE& f) {
  std::vector<std::string> out;
  for (int i = 0; i < f.getargc(); ++i) out.emplace_back(f.getargv()[i]);
  Check(f.getargv()[f.getargc()] == nullptr);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool english = (data[0] & 1) == 0;
  Port::platform::setEnvironmentVariable("LC_ALL", english ? "C" : "de_DE.UTF-8");
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = TempName("in");
  if (!WriteBytes(file, bytes)) return 0;

  UT_CMDFILE loaded;
  const unsigned char ok = loaded.load(file.c_str(), 0);
  bool high = false;
  for (unsigned char c : bytes) high = high || c >= 128;
  if (high && english) Check(!ok && loaded.getargc() == 0);

  std::string safeText;
  std::vector<std::string> safe;
  for (const std::string& w : Words(loaded)) {
    if (!Survives(w.c_str())) continue;
    safe.push_back(w);
    safeText += w + "\n";
  }
  if (safe.empty()) return 0;
  bool safeHigh = false;
  for (unsigned char c : safeText) safeHigh = safeHigh || c >= 128;
  if (safeHigh && english) return 0;

  const std::string plain = TempName("safe");
  if (!WriteBytes(plain, safeText)) return 0;
  UT_CMDFILE again;
  Check(again.load(plain.c_str(), 0) == 1);
  Check(Words(again) == safe);
  const std::string out = TempName("out");
  if (again.unload(out.c_str(), 0) != 1) {
    Check(MachineRefused(Port::File::geterror()));
    return 0;
  }
  UT_CMDFILE back;
  Check(back.load(out.c_str(), 1) == 1);
  Check(Words(back) == safe);
  return 0;
}
