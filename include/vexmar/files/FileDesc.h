// FileDesc.h
//
// Port::FileDesc, a small handle that reads, writes and positions either an
// operating-system file descriptor or the current member of a zip archive,
// so that a file is read the same way on disk or inside an archive.
//
//   Port::FileDesc fd(Port::ZipFile::GetInstance("data.zip"));
//   char buf[4096];
//   long long n = fd.read(buf, sizeof buf);   // the open member's bytes
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>
#include <memory>

namespace Port {

class SeekType;
class ZipFile;
class FileDescImpl;

// FileDesc
//
// Copies share the descriptor number and the archive (never the position of
// their own: the descriptor's position is the system's, the member's the
// archive's). The destructor does not close the descriptor. Failures give -1
// with errno (descriptors) or the archive's result; nothing throws but a
// failed allocation. One thread at a time per handle and its copies.
class PORT_API FileDesc {
 public:
  // What a handle on an archive converts to, so that tests for a valid
  // descriptor succeed.
  static constexpr int kZipDescriptor = 3430008;

  FileDesc();                                         // descriptor -1, not zip
  FileDesc(int fd);                                   // NOLINT: that descriptor, not zip
  FileDesc(const std::shared_ptr<ZipFile>& archive);  // NOLINT: zip, that archive
  FileDesc(const FileDesc& other);
  ~FileDesc();
  FileDesc& operator=(int fd);
  FileDesc& operator=(const std::shared_ptr<ZipFile>& archive);
  FileDesc& operator=(const FileDesc& other);

  // Bytes read: the archive's open member for a zip handle with an archive,
  // otherwise the descriptor; 0 at the end, -1 on failure.
  long long read(unsigned char* buffer, std::size_t n);
  long long read(char* buffer, std::size_t n);
  // Bytes written to the descriptor: fewer than `n` when an error stopped it,
  // -1 when nothing could be written. A zip handle has no descriptor to
  // write, so it fails (-1, errno EBADF).
  long long write(const unsigned char* buffer, std::size_t n);
  long long write(const char* buffer, std::size_t n);
  // The new position: ZipFile::Seek for a zip handle with an archive,
  // otherwise the descriptor's; -1 on failure.
  long lseek(long offset, const SeekType& type);
  long lseek(long offset, int whence);
  // 0 for a zip handle or descriptor -1, otherwise the system's close.
  int close();
  // The descriptor, or kZipDescriptor for a zip handle with an archive.
  operator int() const;  // NOLINT
  bool iszipfile() const;

 private:
  FileDescImpl* imp_;
};

}  // namespace Port
