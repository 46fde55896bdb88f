/*
 * Maps the three seek origins to the numbers 0, 1 and 2 and back, and supplies the default file
 * callback. Each origin is one static object made on first use, so the pointers IntToSeek returns
 * stay valid.
 */
#include "vexmar/foundation/StringBase.h"
#include "vexmar/streams/Stream.h"

namespace Port {

// Function-local instances: usable from other units' static initialisers.
const SeekType& SeekType::SeekSet() noexcept {
  static const SeekType instance;
  return instance;
}

const SeekType& SeekType::SeekCurr() noexcept {
  static const SeekType instance;
  return instance;
}

const SeekType& SeekType::SeekEnd() noexcept {
  static const SeekType instance;
  return instance;
}

int SeekType::SeekToInt() const noexcept {
  if (EqualTo(SeekSet())) return 0;
  if (EqualTo(SeekCurr())) return 1;
  if (EqualTo(SeekEnd())) return 2;
  return -1;
}

const SeekType* SeekType::IntToSeek(int n) noexcept {
  switch (n) {
    case 0: return &SeekSet();
    case 1: return &SeekCurr();
    case 2: return &SeekEnd();
    default: return nullptr;
  }
}

FileCallback::~FileCallback() = default;

// The base version ignores its argument and answers true; a derived class overrides it to decide
// otherwise.
bool FileCallback::operator()(const StringBase<char>&) { return true; }

}  // namespace Port
