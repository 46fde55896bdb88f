// Port::File: files opened as streams, the open-files table that keeps
// their descriptors, and the console streams.
#include <cerrno>
#include <string>

#include "files/FileImp.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "vexmar/files/File.h"
#include "vexmar/streams/FormatLibrary.h"

namespace Port {

namespace {

constexpr int kStreamBuffer = 4096;

using Guard = Port_ThrGuard<Port_ThrRecursiveLock>;

// Takes the entry of `stream` out of the table; false when it has none.
bool TakeOut(const Stream* stream, detail::OpenFile& entry) {
  detail::FileState* state = detail::CurrentFileState();
  if (state == nullptr) return false;
  Guard guard(state->openFilesLock);
  auto it = state->openFiles.find(stream);
  if (it == state->openFiles.end()) return false;
  entry = it->second;
  state->openFiles.erase(it);
  return true;
}

// The observer of every stream in the table: whoever deletes the stream,
// its entry goes and the table's descriptor is closed.
bool OnStreamDeleted(const Stream* stream) {
  detail::OpenFile entry;
  if (TakeOut(stream, entry) && entry.fd >= 0) platform::closeDescriptor(entry.fd);
  return true;
}

// Enters `stream` with `fd` (the table's to close) and sets its observer.
// Without the file subsystem the descriptor is closed at once: the stream
// holds its own.
void Register(Stream* stream, int fd) {
  detail::FileState* state = detail::CurrentFileState();
  if (state == nullptr) {
    if (fd >= 0) platform::closeDescriptor(fd);
    return;
  }
  {
    Guard guard(state->openFilesLock);
    state->openFiles[stream] = detail::OpenFile{fd, stream};
  }
  stream->set_delete_observer(&OnStreamDeleted);
}

// What opening a name gives: a descriptor, or a zip member to attach by
// name (fd -1, zip true); failure has both unset and the error stored.
struct Opened {
  int fd = -1;
  bool zip = false;
  bool ok() const { return fd >= 0 || zip; }
};

bool Failed(int error) {
  detail::SetFileError(error != 0 ? error : EIO);
  return false;
}

// Opens `name` as the access asks (see File::open); the error is stored on
// failure.
Opened OpenName(const char* name, Stream::Access access, bool truncate) {
  Opened result;
  if (name == nullptr || name[0] == '\0') {
    Failed(ENOENT);
    return result;
  }
  if (detail::HasDriveMount(name)) {
    Failed(ENOENT);
    return result;
  }
  const std::string path = detail::OsForm(name);
  // A status that cannot be had for a reason other than absence stops the
  // open before anything is created.
  platform::FileInfo info;
  const int status = platform::FileInfoOf(path.c_str(), info, true);
  if (status != 0 && status != ENOENT && status != ENOTDIR) {
    Failed(status);
    return result;
  }
  const bool exists = status == 0;
  int flags;
  if (access & Stream::Append) {
    flags = Stream::AppendFlags;
    truncate = false;
  } else if (access & Stream::Write) {
    flags = Stream::WriteFlags;
  } else {
    flags = Stream::ReadFlags;
    if (mrk::iostreams::device::file_source::is_in_zip(name)) {
      result.zip = true;
      detail::SetFileError(0);
      return result;
    }
  }
  const bool writes = (access & (Stream::Write | Stream::Append)) != 0;
  if (writes && exists && !File::canwrite(name)) return result;
  if ((access & Stream::Write) && !(access & Stream::Append) && truncate) {
    flags |= Stream::Truncate;
    // Only a regular file is made anew; a device or pipe is opened as it is.
    if (exists && info.kind == platform::FileKind::Regular) platform::RemoveFile(path.c_str());
  }
  const int fd = platform::openDescriptor(path.c_str(), flags, 0666);
  if (fd < 0) {
    Failed(errno);
    return result;
  }
  if ((access & Stream::Append) && platform::seekDescriptor(fd, 0, 2) < 0 && errno != ESPIPE) {
    const int error = errno;
    platform::closeDescriptor(fd);
    Failed(error);
    return result;
  }
  detail::SetFileError(0);
  result.fd = fd;
  return result;
}

}  // namespace

Stream* File::open(const char* name, Stream::Access access, bool truncate) {
  const Opened opened = OpenName(name, access, truncate);
  if (!opened.ok()) return nullptr;
  Stream* stream = nullptr;
  try {
    stream = opened.zip ? new Stream(name, access) : new Stream(opened.fd, access, kStreamBuffer);
  } catch (...) {
    if (opened.fd >= 0) platform::closeDescriptor(opened.fd);
    throw;
  }
  const int attachError = errno;  // getfid clears it
  if (!opened.zip && stream->getfid() < 0) {
    // The stream could not take a descriptor of its own (none left).
    const int error = attachError;
    delete stream;
    platform::closeDescriptor(opened.fd);
    Failed(error);
    return nullptr;
  }
  Register(stream, opened.fd);
  return stream;
}

Stream* File::open(const FileName& name, Stream::Access access, bool truncate) {
  return open(detail::FullNameOf(name).c_str(), access, truncate);
}

Stream* File::open(const char* name, Stream* stream, bool truncate) {
  if (stream == nullptr) return nullptr;
  if (stream->getfid() > 0) {
    auto* copy = new Stream(*stream);
    Register(copy, -1);
    return copy;
  }
  const Opened opened = OpenName(name, stream->get_access(), truncate);
  if (!opened.ok()) return nullptr;
  detail::SetFileError(0);
  if (opened.zip) {
    stream->set_filename(name);
  } else {
    stream->set_fid(opened.fd);  // the stream takes the descriptor over
  }
  return stream;
}

bool File::close(Stream* stream) {
  if (stream == nullptr) return false;
  const bool writes = (stream->get_access() & (Stream::Write | Stream::Append)) != 0;
  int error = 0;
  if (writes && !stream->flush()) error = errno != 0 ? errno : EIO;
  detail::OpenFile entry;
  if (!TakeOut(stream, entry)) {
    stream->reset();
    if (error != 0) return Failed(error);
    return true;
  }
  // The stream goes first: its own descriptor closes before the table's,
  // so the table's close is the file's last and reports what the system
  // kept for it.
  delete stream;
  if (entry.fd >= 0 && platform::closeDescriptor(entry.fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failed(error);
  return true;
}

Stream& File::getCout() {
  static Stream out(1, Stream::Write, kStreamBuffer);
  return out;
}

Stream& File::getCerr() {
  static Stream err(2, Stream::Write, kStreamBuffer);
  return err;
}

Stream& File::getCin() {
  static Stream in(0, Stream::Read, kStreamBuffer);
  return in;
}

namespace detail {

void CloseOpenFiles(FileState& state) {
  for (;;) {
    OpenFile entry;
    {
      Port_ThrGuard<Port_ThrRecursiveLock> guard(state.openFilesLock);
      if (state.openFiles.empty()) return;
      entry = state.openFiles.begin()->second;
      // Out first: the stream's observer looks for it while it goes.
      state.openFiles.erase(state.openFiles.begin());
    }
    delete entry.stream;
    if (entry.fd >= 0) platform::closeDescriptor(entry.fd);
  }
}

}  // namespace detail

}  // namespace Port
