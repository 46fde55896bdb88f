// FileDescImpl.h: the fields and operations behind Port::FileDesc.
#pragma once

#include <cstddef>
#include <memory>

#include "vexmar/files/FileDesc.h"

namespace Port {

class FileDescImpl {
 public:
  FileDescImpl() = default;
  explicit FileDescImpl(int fd) : descriptor_(fd) {}
  explicit FileDescImpl(const std::shared_ptr<ZipFile>& archive) : zip_(true), archive_(archive) {}

  long long read(void* buffer, std::size_t n);
  long long write(const void* buffer, std::size_t n);
  long lseek(long offset, const SeekType& type);
  long lseek(long offset, int whence);
  int close();
  int descriptor() const;
  bool iszipfile() const { return zip_; }

 private:
  bool readsArchive() const { return zip_ && archive_ != nullptr; }

  int descriptor_ = -1;
  bool zip_ = false;
  std::shared_ptr<ZipFile> archive_;
};

}  // namespace Port
