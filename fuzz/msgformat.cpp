// Fuzz target for the dispatcher's message formatter.
//
// Two halves. The input drives a generator of conversions that the C library
// shares with the formatter (flags, widths, precisions and the lengths that
// are defined for each letter); the result must equal snprintf's, character
// for character. Then the input itself is a format: its argument kinds are
// read with ArgumentsOf and supplied, and the formatter must survive it.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MsgFormat.h"

namespace {

using msgdisp::ArgKind;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  unsigned next() { return pos_ < size_ ? data_[pos_++] : 0; }
  long long wide() {
    unsigned long long v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | next();
    return static_cast<long long>(v);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

std::wstring formatted(const char* format, ...) {
  std::wstring out;
  va_list args;
  va_start(args, format);
  msgdisp::FormatInto(out, format, args);
  va_end(args);
  return out;
}

std::wstring widenAscii(const char* text, int n) {
  std::wstring out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(text[i]));
  return out;
}

template <class... A>
void compare(const char* format, A... args) {
  char buffer[4096];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0 || n >= static_cast<int>(sizeof buffer)) return;
  if (formatted(format, args...) != widenAscii(buffer, n)) std::abort();
}

constexpr const char kStrings[][12] = {"", "a", "text", "Hello, all", "%d%s%%"};

// One conversion of the shared dialect and its argument, compared alone.
void oneConversion(Bytes& in) {
  static constexpr char kLetters[] = "diuoxXcseEfFgGaA";
  const char letter = kLetters[in.next() % (sizeof kLetters - 1)];
  const bool integer = std::strchr("diuoxX", letter) != nullptr;
  const bool floating = std::strchr("eEfFgGaA", letter) != nullptr;
  std::string f = "<%";
  const unsigned flags = in.next();
  if (flags & 1) f += '-';
  if ((flags & 2) && (integer || floating) && std::strchr("uoxX", letter) == nullptr) f += '+';
  if ((flags & 4) && (integer || floating) && std::strchr("uoxX", letter) == nullptr) f += ' ';
  if ((flags & 8) && (floating || std::strchr("oxX", letter) != nullptr)) f += '#';
  if ((flags & 16) && (integer || floating)) f += '0';
  if (flags & 32) f += std::to_string(in.next() % 120);
  if ((flags & 64) && letter != 'c') f += "." + std::to_string(in.next() % 60);
  const unsigned length = integer ? in.next() % 4 : 0;
  static constexpr const char* kLengths[] = {"", "h", "l", "ll"};
  f += kLengths[length];
  f += letter;
  f += ">";
  const char* format = f.c_str();
  if (integer) {
    const long long v = in.wide();
    if (length == 3) compare(format, v);
    else if (length == 2) compare(format, static_cast<long>(v));
    else compare(format, static_cast<int>(v));
  } else if (floating) {
    double d;
    const long long bits = in.wide();
    std::memcpy(&d, &bits, sizeof d);
    compare(format, d);
  } else if (letter == 'c') {
    compare(format, static_cast<int>(32 + in.next() % 95));
  } else {
    compare(format, kStrings[in.next() % std::size(kStrings)]);
  }
}

// Supplies arguments of the kinds a format asks for, then formats it.
struct Supplier {
  const char* format;
  long long integer;
  double real;
  int sink = 0;

  template <class... A>
  void run(const std::vector<ArgKind>& kinds, std::size_t i, A... args) {
    if constexpr (sizeof...(A) < 3) {
      if (i < kinds.size()) {
        switch (kinds[i]) {
          case ArgKind::Int: return run(kinds, i + 1, args..., static_cast<int>(integer % 200));
          case ArgKind::Long: return run(kinds, i + 1, args..., static_cast<long>(integer));
          case ArgKind::LongLong: return run(kinds, i + 1, args..., integer);
          case ArgKind::SizeT: return run(kinds, i + 1, args..., static_cast<std::size_t>(integer));
          case ArgKind::Double: return run(kinds, i + 1, args..., real);
          case ArgKind::LongDouble: return run(kinds, i + 1, args..., static_cast<long double>(real));
          case ArgKind::CharPtr: return run(kinds, i + 1, args..., "narrow");
          case ArgKind::WCharPtr: return run(kinds, i + 1, args..., L"wide");
          case ArgKind::VoidPtr: return run(kinds, i + 1, args..., static_cast<void*>(&sink));
          case ArgKind::WInt: return run(kinds, i + 1, args..., static_cast<std::wint_t>(L'w'));
        }
      }
    }
    if (i == kinds.size()) (void)formatted(format, args...);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  for (int i = 0; i < 8 && !in.empty(); ++i) oneConversion(in);

  // The input as a format; widths are kept small so that a run stays quick.
  std::string format(reinterpret_cast<const char*>(data), size);
  format = format.substr(0, format.find('\0'));
  for (std::size_t i = 0; i + 1 < format.size(); ++i)
    if (format[i] == '%' && format[i + 1] >= '1' && format[i + 1] <= '9') format[i + 1] = '1';
  const std::vector<ArgKind> kinds = msgdisp::ArgumentsOf(format.c_str());
  if (kinds.size() <= 3) {
    Supplier s{format.c_str(), size > 8 ? static_cast<long long>(data[1]) << 20 : 7, 3.25};
    s.run(kinds, 0);
  }
  return 0;
}
