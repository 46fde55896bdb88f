#include "platform/ErrorText.h"

#include <cstring>

namespace Port::platform {

std::string ErrorText(int error) {
  char buffer[256] = {};
  // The GNU form returns a pointer that may or may not be the buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) return std::string();
  return text;
}

}  // namespace Port::platform
