// Port::StringBase<T>::ReadLine(Port::Stream*): lines of a stream read in
// chunks of 128 characters.
#include <type_traits>

#include "vexmar/foundation/StringBase.h"
#include "vexmar/streams/Stream.h"

namespace Port {

template <class T>
bool StringBase<T>::ReadLine(Stream* s) {
  if constexpr (!std::is_same_v<T, char>) {
    (void)s;
    return false;
  } else {
    if (s == nullptr) return false;
    Empty();
    char chunk[128];
    for (;;) {
      const int count = s->readline(chunk, static_cast<int>(sizeof chunk));
      if (count <= 0) return false;
      // A chunk that ends its line counts one more than its characters,
      // and the NUL stands at the last counted place.
      if (chunk[count - 1] == '\0') {
        Append(chunk, static_cast<unsigned int>(count - 1));
        return true;
      }
      Append(chunk, static_cast<unsigned int>(count));
    }
  }
}

template bool StringBase<char>::ReadLine(Stream*);
template bool StringBase<wchar_t>::ReadLine(Stream*);

}  // namespace Port
