// Port::ZipFile::ExtractFileAs: the open member written beside the target
// and renamed over it only when every byte was read, checked and written.
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "files/ZipFileImpl.h"
#include "vexmar/files/File.h"
#include "vexmar/streams/Stream.h"

namespace Port {
namespace {

// A name beside `target` that no file has: the target's name with the random
// leaf of a temporary name appended. Empty when none can be made.
std::string NameBeside(const char* target) {
  char temp[260];
  if (File::tmpnam(temp) == nullptr) return std::string();
  const char* leaf = std::strrchr(temp, '/');
  return std::string(target) + "." + (leaf != nullptr ? leaf + 1 : temp);
}

}  // namespace

bool ZipFile::ExtractFileAs(const StringBase<char>& target) {
  if (!imp_->memberOpen_ || target.GetLength() == 0) return false;
  unz_file_info64 info{};
  const bool fromStart = Tell() == 0;
  if (!detail::CurrentEntryInfo(imp_->handle_, info)) return false;

  const std::string partial = NameBeside(target.GetBuffer());
  if (partial.empty()) return false;
  Stream* out = File::open(partial.c_str(), Stream::Write, true);
  if (out == nullptr) return false;

  bool ok = true;
  int writeError = 0;
  unsigned long long total = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  unsigned char block[4096];
  for (;;) {
    const long long got = Read(block, sizeof block);
    if (got < 0) ok = false;
    if (got <= 0) break;
    crc = crc32(crc, block, static_cast<uInt>(got));
    total += static_cast<unsigned long long>(got);
    if (out->write(block, static_cast<std::size_t>(got)) != static_cast<std::size_t>(got)) {
      writeError = errno != 0 ? errno : EIO;
      ok = false;
      break;
    }
  }
  // A member read whole from its start must have its recorded size and CRC.
  if (ok && fromStart && (total != info.uncompressed_size || crc != info.crc)) ok = false;
  if (!File::close(out)) ok = false;
  if (ok && File::rename(partial.c_str(), target.GetBuffer())) return true;
  // The error of the step that failed stays the thread's last one (a
  // stream that failed a write closes with a general error of its own).
  const int error = writeError != 0 ? writeError : File::geterror();
  File::remove(partial.c_str());
  detail::SetFileError(error);
  return false;
}

}  // namespace Port
