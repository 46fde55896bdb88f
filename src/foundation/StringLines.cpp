// StringLines.cpp
//
// Reading one line of a standard stream into a Port::StringBase, in chunks
// of a small buffer so that lines of any length come back whole.
#include <istream>

#include "vexmar/foundation/StringBase.h"

namespace Port {

namespace {

constexpr std::streamsize kChunk = 128;

// Restores the saved exception mask however the read ends.
template <class T>
class ExceptionMaskScope {
 public:
  explicit ExceptionMaskScope(std::basic_istream<T>& in) : in_(in), saved_(in.exceptions()) {
    in_.exceptions(std::ios_base::goodbit);
  }
  // Putting back a mask that covers the final state throws, as the stream
  // would have; not from a destructor, so callers restore explicitly.
  void Restore() {
    restored_ = true;
    in_.exceptions(saved_);
  }
  ~ExceptionMaskScope() {
    if (!restored_) {
      try {
        in_.exceptions(saved_);
      } catch (...) {  // an exception is already on its way out
      }
    }
  }
  ExceptionMaskScope(const ExceptionMaskScope&) = delete;
  ExceptionMaskScope& operator=(const ExceptionMaskScope&) = delete;

 private:
  std::basic_istream<T>& in_;
  std::ios_base::iostate saved_;
  bool restored_ = false;
};

}  // namespace

template <class T>
bool StringBase<T>::ReadLine(std::basic_istream<T>& in) {
  ExceptionMaskScope<T> mask(in);
  Empty();
  T chunk[kChunk];
  for (;;) {
    in.getline(chunk, kChunk);
    const std::streamsize n = in.gcount();
    // getline consumed a line feed exactly when it stopped with neither end
    // of input nor failure; the feed is counted but not stored. The stream
    // state decides rather than the stored NUL, which the text may hold too.
    if (n > 0 && !in.fail() && !in.eof()) {
      Append(chunk, static_cast<unsigned int>(n - 1));
      mask.Restore();
      return true;
    }
    if (n == 0) {
      mask.Restore();
      return false;
    }
    Append(chunk, static_cast<unsigned int>(n));
    if (n == kChunk - 1 && !in.bad()) {
      in.clear(in.rdstate() & ~std::ios_base::failbit);  // a full chunk: the line goes on
    }
  }
}

template bool StringBase<char>::ReadLine(std::basic_istream<char>&);
template bool StringBase<wchar_t>::ReadLine(std::basic_istream<wchar_t>&);

}  // namespace Port
