#include "platform/MemoryStatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Port::platform {

unsigned long long ProcessVirtualBytes() noexcept {
  // The first field of statm is the virtual size in pages. Read with plain
  // descriptors: no stream buffer is allocated.
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t got;
  do {
    got = ::read(fd, text, sizeof text - 1);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return 0;
  unsigned long long pages = 0;
  bool digits = false;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
    pages = pages * 10 + static_cast<unsigned long long>(text[i] - '0');
    digits = true;
  }
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (!digits || pageSize <= 0) return 0;
  return pages * static_cast<unsigned long long>(pageSize);
}

}  // namespace Port::platform
