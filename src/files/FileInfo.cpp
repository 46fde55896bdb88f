// Port::File: sizes, times, the program's file, the current directory and
// the container-format questions.
#include <cerrno>
#include <cstring>
#include <string>

#include "files/FileImp.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "vexmar/files/File.h"
#include "vexmar/messages/MsgManData.h"
#include "vexmar/streams/FormatLibrary.h"
#include "vexmar/time/Time.h"

namespace Port {

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_File";
constexpr const char* kRevision = "$Revision: 1.2 $";

constexpr int kCwdTooLongExit = 69;

// The status of a regular file, links followed: 0, the system's error, or
// 13 for another kind.
int RegularFileInfo(const char* name, platform::FileInfo& info) {
  if (detail::HasDriveMount(name)) return ENOENT;
  const int error = platform::FileInfoOf(detail::OsForm(name).c_str(), info, true);
  if (error != 0) return error;
  return info.kind == platform::FileKind::Regular ? 0 : EACCES;
}

// A stream's size, measured by seeking when it cannot tell.
long long MeasureStream(Stream& stream) {
  const long long size = stream.getsize();
  if (size >= 0) return size;
  if (!stream.seekend()) return -1;
  const long long end = stream.getfoffset();
  stream.seekstart();
  return end;
}

}  // namespace

long long File::getsize(const char* name, Stream* stream) {
  if (!detail::CheckName(name, false, false)) return -1;
  platform::FileInfo info;
  if (const int error = RegularFileInfo(name, info); error != 0) {
    detail::SetFileError(error);
    return -1;
  }
  if (stream != nullptr) return MeasureStream(*stream);
  const std::string path = detail::OsForm(name);
  const int probe = platform::openDescriptor(path.c_str(), platform::OpenFlag::ReadOnly);
  if (probe < 0) {
    detail::SetFileError(errno);
    return -1;
  }
  platform::closeDescriptor(probe);
  Stream* opened = open(name, Stream::Read, true);
  if (opened == nullptr) return -1;
  const long long size = MeasureStream(*opened);
  close(opened);
  return size;
}

long long File::getsize_noopen(const char* name) {
  if (!detail::CheckName(name, false, false)) return -1;
  platform::FileInfo info;
  if (const int error = RegularFileInfo(name, info); error != 0) {
    detail::SetFileError(error);
    return -1;
  }
  return info.size;
}

bool File::getdatetime(const char* name, long long& time) {
  if (!detail::CheckName(name, false, false)) return false;
  if (detail::HasDriveMount(name)) {
    detail::SetFileError(ENOENT);
    return false;
  }
  platform::FileInfo info;
  if (const int error = platform::FileInfoOf(detail::OsForm(name).c_str(), info, true); error != 0) {
    detail::SetFileError(error);
    return false;
  }
  time = info.modified;
  return true;
}

bool File::asciidatetime(const long long& time, char* buf) {
  if (buf == nullptr) return false;
  if (UT_TIME::CTime_r(&time, buf) == nullptr) {
    std::strcpy(buf, "?");
    detail::SetFileError(EOVERFLOW);  // no calendar date for this time
    return false;
  }
  const std::size_t length = std::strlen(buf);
  if (length > 0 && buf[length - 1] == '\n') buf[length - 1] = '\0';
  return true;
}

bool File::asciidatetime(const char* name, char* buf) {
  if (buf == nullptr) return false;
  long long time = 0;
  if (!getdatetime(name, time)) {
    std::strcpy(buf, "?");
    return false;
  }
  return asciidatetime(time, buf);
}

FileName File::get_exe_filename() {
  std::string path;
  if (!platform::ReadExecutablePath(path)) return FileName();
  return FileName(path.c_str());
}

StringBase<char> File::getcwd() {
  std::string dir;
  if (!platform::ReadCurrentDirectory(dir)) return StringBase<char>("");
  return StringBase<char>(dir.c_str(), static_cast<unsigned int>(dir.size()));
}

void File::getcwd(char* buf, short size) {
  if (buf == nullptr || size < 2) return;
  std::string dir;
  platform::ReadCurrentDirectory(dir);
  if (dir.size() >= static_cast<std::size_t>(size)) {
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueFatal(kCwdTooLongExit, "current working directory '%s' exceeds length limit of %d\n",
                    dir.c_str(), static_cast<int>(size));
  }
  std::memcpy(buf, dir.c_str(), dir.size() + 1);
}

bool File::is_zv_format(const char* name) { return mrk::iostreams::zv::is_zv_format(name); }
bool File::is_zv_format(int fd) { return mrk::iostreams::zv::is_zv_format(fd); }
bool File::is_zv_encrypted(const char* name) { return mrk::iostreams::zv::is_encrypted(name); }
bool File::is_zv_encrypted(int fd) { return mrk::iostreams::zv::is_encrypted(fd); }
std::string File::get_zv_version(const char* name) { return mrk::iostreams::zv::get_version(name); }
std::string File::get_zv_version(int fd) { return mrk::iostreams::zv::get_version(fd); }

void File::dumpopenfiles() {}

// The FileName forms pass the full name on.
long long File::getsize(const FileName& name, Stream* stream) {
  return getsize(detail::FullNameOf(name).c_str(), stream);
}
long long File::getsize_noopen(const FileName& name) {
  return getsize_noopen(detail::FullNameOf(name).c_str());
}
bool File::getdatetime(const FileName& name, long long& time) {
  return getdatetime(detail::FullNameOf(name).c_str(), time);
}
bool File::asciidatetime(const FileName& name, char* buf) {
  return asciidatetime(detail::FullNameOf(name).c_str(), buf);
}
bool File::is_zv_format(const FileName& name) {
  return is_zv_format(detail::FullNameOf(name).c_str());
}
bool File::is_zv_encrypted(const FileName& name) {
  return is_zv_encrypted(detail::FullNameOf(name).c_str());
}
std::string File::get_zv_version(const FileName& name) {
  return get_zv_version(detail::FullNameOf(name).c_str());
}

}  // namespace Port
