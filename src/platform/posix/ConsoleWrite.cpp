/*
 * Writes bytes straight to the descriptor beneath a stdio stream, continuing after partial writes
 * and signals. Text still held in the stream's own buffer is not flushed first.
 */
#include "platform/ConsoleWrite.h"

#include <unistd.h>

#include <cerrno>

namespace Port::platform {

bool writeToStreamDescriptor(std::FILE* stream, const char* data, std::size_t n) noexcept {
  const int fd = stream != nullptr ? ::fileno(stream) : -1;
  if (fd < 0) return false;
  while (n > 0) {
    const ssize_t written = ::write(fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      break;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace Port::platform
