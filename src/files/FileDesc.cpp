// Port::FileDesc: a descriptor or the open member of a zip archive.
#include "files/FileDescImpl.h"

#include <cerrno>

#include "platform/FileDescriptor.h"
#include "vexmar/files/ZipFile.h"
#include "vexmar/streams/Stream.h"

namespace Port {

long long FileDescImpl::read(void* buffer, std::size_t n) {
  if (readsArchive()) return archive_->Read(buffer, static_cast<long long>(n));
  return platform::readDescriptor(descriptor_, buffer, n);
}

long long FileDescImpl::write(const void* buffer, std::size_t n) {
  if (zip_) {
    errno = EBADF;  // an archive member is read only
    return -1;
  }
  const long long put = platform::writeDescriptor(descriptor_, buffer, n);
  return put == 0 && n > 0 ? -1 : put;
}

long FileDescImpl::lseek(long offset, const SeekType& type) {
  if (readsArchive()) return archive_->Seek(offset, type);
  return static_cast<long>(platform::seekDescriptor(descriptor_, offset, type.SeekToInt()));
}

long FileDescImpl::lseek(long offset, int whence) {
  const SeekType* type = SeekType::IntToSeek(whence);
  if (type == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return lseek(offset, *type);
}

int FileDescImpl::close() {
  if (zip_ || descriptor_ == -1) return 0;
  return platform::closeDescriptor(descriptor_);
}

int FileDescImpl::descriptor() const { return readsArchive() ? FileDesc::kZipDescriptor : descriptor_; }

FileDesc::FileDesc() : imp_(new FileDescImpl()) {}
FileDesc::FileDesc(int fd) : imp_(new FileDescImpl(fd)) {}
FileDesc::FileDesc(const std::shared_ptr<ZipFile>& archive) : imp_(new FileDescImpl(archive)) {}
FileDesc::FileDesc(const FileDesc& other) : imp_(new FileDescImpl(*other.imp_)) {}
FileDesc::~FileDesc() { delete imp_; }

FileDesc& FileDesc::operator=(int fd) {
  *imp_ = FileDescImpl(fd);
  return *this;
}

FileDesc& FileDesc::operator=(const std::shared_ptr<ZipFile>& archive) {
  *imp_ = FileDescImpl(archive);
  return *this;
}

FileDesc& FileDesc::operator=(const FileDesc& other) {
  if (this != &other) *imp_ = *other.imp_;
  return *this;
}

long long FileDesc::read(unsigned char* buffer, std::size_t n) { return imp_->read(buffer, n); }
long long FileDesc::read(char* buffer, std::size_t n) { return imp_->read(buffer, n); }
long long FileDesc::write(const unsigned char* buffer, std::size_t n) { return imp_->write(buffer, n); }
long long FileDesc::write(const char* buffer, std::size_t n) { return imp_->write(buffer, n); }
long FileDesc::lseek(long offset, const SeekType& type) { return imp_->lseek(offset, type); }
long FileDesc::lseek(long offset, int whence) { return imp_->lseek(offset, whence); }
int FileDesc::close() { return imp_->close(); }
FileDesc::operator int() const { return imp_->descriptor(); }
bool FileDesc::iszipfile() const { return imp_->iszipfile(); }

}  // namespace Port
