// Port::File: the copy family, append and appendline.
#include <cerrno>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "vexmar/files/File.h"

namespace Port {

namespace {

constexpr unsigned kOwnerWrite = 0200;
constexpr std::size_t kCompareBlock = 64 * 1024;

bool Stored(int error) {
  detail::SetFileError(error);
  return error == 0;
}

// Both names checked and in their system form; false with the error stored.
bool SystemNames(const char* from, const char* to, std::string& src, std::string& dst) {
  if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0') return Stored(ENOENT);
  if (detail::HasDriveMount(from) || detail::HasDriveMount(to)) return Stored(ENOENT);
  src = detail::OsForm(from);
  dst = detail::OsForm(to);
  return true;
}

bool SameFile(const platform::FileInfo& a, const platform::FileInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The copy all forms share: `keep` keeps the source's permissions and time,
// else the copy gets the owner's write permission and the time of now.
bool CopyFile(const char* from, const char* to, bool keep) {
  std::string src, dst;
  if (!SystemNames(from, to, src, dst)) return false;
  const int in = platform::openDescriptor(src.c_str(), platform::OpenFlag::ReadOnly);
  if (in < 0) return Stored(errno);
  platform::FileInfo source;
  int error = platform::DescriptorInfo(in, source);
  platform::FileInfo target;
  const bool targetExists = error == 0 && platform::FileInfoOf(dst.c_str(), target, true) == 0;
  if (error == 0 && targetExists) {
    if (SameFile(source, target)) {
      error = EINVAL;  // copying a file onto itself would destroy it
    } else if (target.kind == platform::FileKind::Directory) {
      error = EISDIR;
    } else {
      bool created = false;
      error = platform::OpenWriteProbe(dst.c_str(), created);
    }
  }
  if (error == 0) {
    detail::ReplaceOptions options;
    options.permissions = static_cast<int>(keep ? source.permissions : source.permissions | kOwnerWrite);
    if (keep) options.modified = source.modified;
    error = detail::ReplaceFile(dst, options, [in](int out) {
      long long copied = 0;
      return platform::CopyDescriptorBytes(in, out, -1, copied);
    });
  }
  platform::closeDescriptor(in);
  return Stored(error);
}

// Whether the two files hold the same bytes; false also when either cannot
// be read.
bool SameBytes(const std::string& a, const std::string& b) {
  const int fa = platform::openDescriptor(a.c_str(), platform::OpenFlag::ReadOnly);
  const int fb = platform::openDescriptor(b.c_str(), platform::OpenFlag::ReadOnly);
  bool same = fa >= 0 && fb >= 0;
  std::string ba(kCompareBlock, '\0'), bb(kCompareBlock, '\0');
  while (same) {
    const long long na = platform::readDescriptor(fa, ba.data(), kCompareBlock);
    long long nb = 0;
    // The second file is read to the same count, which a short read may need.
    while (nb < na) {
      const long long got = platform::readDescriptor(fb, bb.data() + nb, static_cast<std::size_t>(na - nb));
      if (got <= 0) break;
      nb += got;
    }
    if (na < 0 || nb != na || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) {
      same = false;
    } else if (na == 0) {
      char extra;
      same = platform::readDescriptor(fb, &extra, 1) == 0;
      break;
    }
  }
  if (fa >= 0) platform::closeDescriptor(fa);
  if (fb >= 0) platform::closeDescriptor(fb);
  return same;
}

// Whether copy_p_v must copy: any difference the Part's tests can see.
bool Differ(const char* from, const char* to) {
  auto readWrite = [](const char* name) { return File::canread(name) && File::canwrite(name); };
  if (File::exist(from) != File::exist(to) || File::canwrite(from) != File::canwrite(to) ||
      File::canread(from) != File::canread(to) || readWrite(from) != readWrite(to)) {
    return true;
  }
  if (File::getsize_noopen(from) != File::getsize_noopen(to)) return true;
  long long tf = 0, tt = 0;
  if (!File::getdatetime(from, tf) || !File::getdatetime(to, tt) || tf != tt) return true;
  return !SameBytes(detail::OsForm(from), detail::OsForm(to));
}

// Cuts the file on `fd` back to `size`, or removes the file `path` when
// this call created it.
void CutBack(int fd, const std::string& path, long long size, bool created) {
  if (created) {
    platform::RemoveFile(path.c_str());
  } else {
    platform::TruncateDescriptor(fd, size);
  }
}

// Cuts a file whose descriptor is already closed back to `size` by name.
void CutBackByName(const std::string& path, long long size, bool created) {
  if (created) {
    platform::RemoveFile(path.c_str());
    return;
  }
  const int fd = platform::openDescriptor(path.c_str(), platform::OpenFlag::WriteOnly);
  if (fd < 0) return;
  platform::TruncateDescriptor(fd, size);
  platform::closeDescriptor(fd);
}

// Opens `path` for appending: `created` tells whether the call made it and
// `size` is its old size. -1 with errno on failure.
int OpenForAppend(const std::string& path, bool appendMode, bool& created, long long& size) {
  platform::FileInfo before;
  const bool existed = platform::FileInfoOf(path.c_str(), before, true) == 0;
  int flags = platform::OpenFlag::WriteOnly | platform::OpenFlag::Create;
  if (appendMode) flags |= platform::OpenFlag::Append;
  if (!existed) flags |= platform::OpenFlag::Exclusive;
  int fd = platform::openDescriptor(path.c_str(), flags, 0666);
  bool made = !existed;
  if (fd < 0 && errno == EEXIST && !existed) {
    // Made by someone else meanwhile: appended to as theirs.
    fd = platform::openDescriptor(path.c_str(), flags & ~platform::OpenFlag::Exclusive, 0666);
    made = false;
  }
  if (fd < 0) return -1;
  created = made;
  platform::FileInfo info;
  size = platform::DescriptorInfo(fd, info) == 0 ? info.size : 0;
  return fd;
}

// Closes `fd` after a write; when the write or the close failed, the file
// goes back to its old size. The error stored.
bool FinishAppend(int fd, const std::string& path, long long size, bool created, int error) {
  if (error != 0) CutBack(fd, path, size, created);
  if (platform::closeDescriptor(fd) != 0 && error == 0) {
    error = errno != 0 ? errno : EIO;
    CutBackByName(path, size, created);
  }
  return Stored(error);
}

}  // namespace

bool File::copy(const char* from, const char* to) { return CopyFile(from, to, false); }

bool File::copy_p(const char* from, const char* to) { return CopyFile(from, to, true); }

bool File::copy_p_f(const char* from, const char* to) {
  if (to != nullptr && exist(to)) make_writable(to);
  return CopyFile(from, to, true);
}

bool File::copy_p_v(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return Stored(ENOENT);
  if (!Differ(from, to)) return Stored(0);
  return CopyFile(from, to, true);
}

bool File::append(const char* from, const char* to) {
  std::string src, dst;
  if (!SystemNames(from, to, src, dst)) return false;
  const int in = platform::openDescriptor(src.c_str(), platform::OpenFlag::ReadOnly);
  if (in < 0) return Stored(errno);
  platform::FileInfo source;
  int error = platform::DescriptorInfo(in, source);
  // What `from` holds now is what goes: appending a file to itself ends.
  const long long count = source.size;
  bool created = false;
  long long size = 0;
  const int out = error == 0 ? OpenForAppend(dst, false, created, size) : -1;
  if (error == 0 && out < 0) error = errno;
  if (error != 0) {
    platform::closeDescriptor(in);
    return Stored(error);
  }
  if (platform::seekDescriptor(out, size, 0) < 0) error = errno;
  if (error == 0) {
    long long copied = 0;
    error = platform::CopyDescriptorBytes(in, out, count, copied);
    if (error == 0 && copied < count) error = EIO;  // `from` shrank meanwhile
  }
  platform::closeDescriptor(in);
  return FinishAppend(out, dst, size, created, error);
}

bool File::appendline(const char* line, const char* name) {
  if (line == nullptr || name == nullptr || name[0] == '\0') return Stored(ENOENT);
  if (detail::HasDriveMount(name)) return Stored(ENOENT);
  const std::string path = detail::OsForm(name);
  bool created = false;
  long long size = 0;
  const int fd = OpenForAppend(path, true, created, size);
  if (fd < 0) return Stored(errno);
  std::string text(line);
  text.push_back('\n');
  int error = 0;
  if (platform::writeDescriptor(fd, text.data(), text.size()) != static_cast<long long>(text.size())) {
    error = errno != 0 ? errno : EIO;
  }
  return FinishAppend(fd, path, size, created, error);
}

// The FileName forms pass the full names on.
bool File::copy(const FileName& from, const FileName& to) {
  return copy(detail::FullNameOf(from).c_str(), detail::FullNameOf(to).c_str());
}
bool File::copy_p(const FileName& from, const FileName& to) {
  return copy_p(detail::FullNameOf(from).c_str(), detail::FullNameOf(to).c_str());
}
bool File::copy_p_f(const FileName& from, const FileName& to) {
  return copy_p_f(detail::FullNameOf(from).c_str(), detail::FullNameOf(to).c_str());
}
bool File::copy_p_v(const FileName& from, const FileName& to) {
  return copy_p_v(detail::FullNameOf(from).c_str(), detail::FullNameOf(to).c_str());
}
bool File::append(const FileName& from, const FileName& to) {
  return append(detail::FullNameOf(from).c_str(), detail::FullNameOf(to).c_str());
}
bool File::appendline(const char* line, const FileName& name) {
  return appendline(line, detail::FullNameOf(name).c_str());
}

}  // namespace Port
