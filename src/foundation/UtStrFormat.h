// UtStrFormat.h
//
// Rewriting of the portable printf/scanf dialect into the C library's
// formats: "%I" and "%U" become "%d" and "%u", "%lI" and "%lU" the 64-bit
// "%lld" and "%llu", "%hI" and "%hU" "%hd" and "%hu"; a ',' flag on them
// becomes the C library's grouping flag. Everything else passes unchanged.
#pragma once

#include <cstddef>

namespace Port::detail {

// FormatRewrite
//
// The C library's form of one dialect format, for the lifetime of the
// object. A format without dialect conversions is used as it is; a
// rewritten one lives in a local 128-character buffer when it fits, else in
// a heap buffer of the format's length plus three characters per rewritten
// conversion, freed by the destructor. Not copyable; one thread.
class FormatRewrite {
 public:
  explicit FormatRewrite(const char* format);
  ~FormatRewrite();
  FormatRewrite(const FormatRewrite&) = delete;
  FormatRewrite& operator=(const FormatRewrite&) = delete;

  // The format to hand to the C library (null for a null format).
  const char* get() const { return result_; }
  // Whether any conversion was rewritten.
  bool rewritten() const { return result_ != original_; }

  static constexpr std::size_t kLocalSize = 128;

 private:
  const char* original_;
  const char* result_;
  char* heap_;
  char local_[kLocalSize];
};

}  // namespace Port::detail
