// Choosing the format object and building the implementation when a stream
// attaches to a descriptor or a name.
#include <cerrno>
#include <memory>
#include <string>

#include "platform/FileDescriptor.h"
#include "streams/StreamImp.h"
#include "vexmar/streams/FormatLibrary.h"

namespace Port::detail {

namespace {

namespace io = mrk::iostreams;
using Mode = std::ios_base::openmode;

constexpr Mode kInput = std::ios_base::in | std::ios_base::binary;
constexpr Mode kTruncate = std::ios_base::out | std::ios_base::binary | std::ios_base::trunc;
constexpr Mode kAppend = std::ios_base::out | std::ios_base::binary | std::ios_base::app;

// The format object for a version code, or null when the bits name none.
std::unique_ptr<io::format> VersionFormat(int access) {
  switch (access & Stream::VersionMask) {
    case 0x10: return std::make_unique<io::zv_version33>(kTruncate);
    case 0x20:
    case 0x40:
    case 0x50:
    case 0x60: return std::make_unique<io::zv_version37>(kTruncate);
    case 0x70: return std::make_unique<io::zv_version38>(kTruncate);
    case 0x80: return std::make_unique<io::zv_version50>(kTruncate);
    case 0xC0: return std::make_unique<io::zv_version51>(kTruncate);
    case 0x90: return std::make_unique<io::zv_version60>(kTruncate);
    case 0xA0: return std::make_unique<io::zv_version61>(kTruncate);
    case 0xB0: return std::make_unique<io::zv_version62>(kTruncate);
    case 0xD0: return std::make_unique<io::zv_version64>(kTruncate);
    case 0xE0: return std::make_unique<io::zv_version65>(kTruncate);
    default: break;
  }
  if (access & Stream::Version80) return std::make_unique<io::zv_version80>(kTruncate);
  return nullptr;
}

// The format object for `access`, first match of the access table. An
// existing file is continued in its format by AppendCompressed, a new or
// empty one started in version 37; `hasContent` tells which, read only then.
template <class HasContent>
std::unique_ptr<io::format> ChooseFormat(int access, HasContent hasContent) {
  if (access & Stream::Read) return std::make_unique<io::zv_autodetect>(kInput);
  if (access == Stream::AppendCompressed) {
    if (hasContent()) return std::make_unique<io::zv_autodetect>(kAppend);
    return std::make_unique<io::zv_version37>(kAppend);
  }
  if (access & Stream::Append) return std::make_unique<io::zv_autodetect>(kAppend);
  if (auto f = VersionFormat(access)) return f;
  if (access & Stream::Compressed) return std::make_unique<io::zv_version37>(kTruncate);
  if (access & Stream::Write) return std::make_unique<io::basic_file>(kTruncate);
  return nullptr;
}

// Whether the file on `fd` has a first byte; read through a duplicate whose
// shared position is put back before it is closed.
bool DescriptorHasContent(int fd) {
  const int saved = errno;
  const int probe = platform::duplicateDescriptor(fd);
  if (probe < 0) {
    errno = saved;
    return false;
  }
  const long long pos = platform::seekDescriptor(probe, 0, 1);
  long long got = 0;
  if (pos >= 0 && platform::seekDescriptor(probe, 0, 0) == 0) {
    unsigned char head[4];
    got = platform::readDescriptor(probe, head, sizeof head);
    platform::seekDescriptor(probe, pos, 0);
  }
  platform::closeDescriptor(probe);
  errno = saved;
  return got > 0;
}

// A file that does not exist yet has no content: not an error.
bool NameHasContent(const char* name) {
  const int saved = errno;
  io::device::file_source source(name);
  char head[4];
  const bool has = source.is_open() && source.read(head, sizeof head) > 0;
  errno = saved;
  return has;
}

// The name as handed to the system: every '\\' a '/'.
std::string NativeName(const char* text) {
  std::string name(text);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// Wraps a completed filtering stream; errno 5 when it is not usable.
template <class Imp, class Filtering, class... Fd>
stream_imp* Wrap(Stream::Access access, std::unique_ptr<Filtering> s, Fd... fd) {
  const bool good = s->good() && s->is_complete();
  stream_imp* imp = new Imp(access, fd..., std::move(s));
  if (!good) errno = EIO;
  return imp;
}

}  // namespace

stream_imp* AttachDescriptor(Stream::Access access, int fd) {
  switch (fd) {
    case 0: return new cin_imp(access);
    case 1: return new cout_imp(access);
    case 2: return new cerr_imp(access);
    default: break;
  }
  if (fd < 0) {
    errno = EBADF;
    return new empty_imp(access);
  }
  stream_imp* imp = nullptr;
  try {
    std::unique_ptr<io::format> format =
        ChooseFormat(access, [fd] { return DescriptorHasContent(fd); });
    if (!format) {
      platform::closeDescriptor(fd);
      errno = EINVAL;
      return new empty_imp(access);
    }
    if (format->mode() & std::ios_base::in) {
      auto s = std::make_unique<io::filtering_istream>();
      (*format)(fd, *s);
      imp = Wrap<fid_istream_imp>(access, std::move(s), fd);
    } else {
      auto s = std::make_unique<io::filtering_ostream>();
      (*format)(fd, *s);
      imp = Wrap<fid_ostream_imp>(access, std::move(s), fd);
    }
  } catch (...) {
    // The implementation did not take the descriptor over.
    const int saved = errno;
    platform::closeDescriptor(fd);
    errno = saved;
    throw;
  }
  // The run time's text mode writes carriage returns itself.
  if (platform::isTextModeDescriptor(fd)) imp->lineEnd = false;
  return imp;
}

stream_imp* AttachName(Stream::Access access, const char* text) {
  if (text == nullptr || text[0] == '\0') {
    errno = EIO;
    return new empty_imp(access);
  }
  const std::string native = NativeName(text);
  const char* name = native.c_str();
  std::unique_ptr<io::format> format =
      ChooseFormat(access, [name] { return NameHasContent(name); });
  if (!format) {
    errno = EINVAL;
    return new empty_imp(access);
  }
  if (format->mode() & std::ios_base::in) {
    auto s = std::make_unique<io::filtering_istream>();
    (*format)(name, *s);
    return Wrap<istream_imp>(access, std::move(s));
  }
  auto s = std::make_unique<io::filtering_ostream>();
  (*format)(name, *s);
  return Wrap<ostream_imp>(access, std::move(s));
}

}  // namespace Port::detail
