// vmrform(): printf formatting into per-thread rotating storage, so that the
// result serves as a temporary C string without a buffer of the caller's.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vexmar/foundation/Thread.h"
#include "vexmar/foundation/UtStr.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kSource = "basutformat";
constexpr const char* kRevision = "$Revision: 1.1 $";
constexpr int kFatalExitCode = 19;

// Largest expansion, terminator included.
constexpr std::size_t kWorkSize = 2048;
constexpr std::size_t kStoreSize = 4096;

}  // namespace

namespace Port::detail {

// VmrFormTsd
//
// One thread's store: the offset of the most recent result, the offset where
// the next one goes, and the rotating data. Created zero-filled on the
// thread's first call, freed when the thread ends.
struct VmrFormTsd {
  std::uint16_t start;
  std::uint16_t next;
  char data[kStoreSize];
};

}  // namespace Port::detail

namespace {

Port::detail::VmrFormTsd& ThreadStore() {
  static Port_ThrThreadData<Port::detail::VmrFormTsd*> stores;
  return *stores.get();
}

// Places `len` bytes (terminator included) in the rotating store and returns
// where they went: after the previous result when they fit before the end,
// otherwise at the start.
char* Place(Port::detail::VmrFormTsd& store, const char* text, std::size_t len) {
  std::size_t at = store.next;
  if (at + len >= kStoreSize) at = 0;
  std::memcpy(store.data + at, text, len);
  store.start = static_cast<std::uint16_t>(at);
  store.next = static_cast<std::uint16_t>(at + len);
  return store.data + at;
}

}  // namespace

char* vmrform(const char* fmt, ...) {
  if (fmt == nullptr) return nullptr;
  va_list args;
  va_start(args, fmt);
  // The length comes first: an expansion that does not fit the working
  // buffer is fatal before anything is written.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  if (length < 0) {
    va_end(args);
    return nullptr;
  }
  if (static_cast<std::size_t>(length) + 1 > kWorkSize) {
    va_end(args);
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueFatal(kFatalExitCode, "Stack corrupted.\n");
  }
  char work[kWorkSize];
  std::vsnprintf(work, sizeof work, fmt, args);
  va_end(args);
  return Place(ThreadStore(), work, static_cast<std::size_t>(length) + 1);
}
