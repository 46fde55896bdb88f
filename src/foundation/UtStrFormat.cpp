// The printf/scanf dialect of UT_STR: format rewriting, the printing
// functions with their compute-then-write rule and the one-conversion-at-a-
// time scanner.
#include "foundation/UtStrFormat.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "vexmar/foundation/UtStr.h"

namespace {

// C library forms of the dialect conversions, by DialectKind.
constexpr const char* kReplacement[] = {"", "d", "u", "lld", "llu", "hd", "hu"};

enum DialectKind { kNotDialect = 0, kInt32, kUInt32, kInt64, kUInt64, kShort, kUShort };

inline bool IsFlag(char c) {
  return c == ',' || c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the conversion that starts at the '%' at `p`. Sets `*letters` to
// its size or conversion letters and returns its dialect kind; `*resume` is
// where scanning for the next '%' goes on.
DialectKind ScanConversion(const char* p, const char** letters, const char** resume) {
  const char* q = p + 1;
  if (*q == '%') {
    *letters = q;
    *resume = q + 1;
    return kNotDialect;
  }
  if (*q == '*') ++q;  // scanf's assignment suppression
  while (IsFlag(*q)) ++q;
  if (*q == '*') {
    ++q;
  } else {
    while (IsDigit(*q)) ++q;
  }
  if (*q == '.') {
    ++q;
    if (*q == '*') {
      ++q;
    } else {
      while (IsDigit(*q)) ++q;
    }
  }
  *letters = q;
  DialectKind kind = kNotDialect;
  std::size_t used = 0;
  if (*q == 'I' || *q == 'U') {
    kind = *q == 'I' ? kInt32 : kUInt32;
    used = 1;
  } else if ((*q == 'l' || *q == 'h') && (q[1] == 'I' || q[1] == 'U')) {
    if (*q == 'l') {
      kind = q[1] == 'I' ? kInt64 : kUInt64;
    } else {
      kind = q[1] == 'I' ? kShort : kUShort;
    }
    used = 2;
  } else if (*q != 0) {
    used = 1;  // a standard conversion letter (or size letter) passes as it is
  }
  *resume = q + used;
  return kind;
}

// Rewrites `format` into `out` (when not null) in one pass and returns the
// number of dialect conversions. A byte loop: formats are short, and a
// library search per '%' costs more than it saves here.
std::size_t Rewrite(const char* p, char* out) {
  std::size_t conversions = 0;
  for (;;) {
    const char c = *p;
    if (c != '%') {
      if (out != nullptr) *out++ = c;
      if (c == 0) break;
      ++p;
      continue;
    }
    const char* letters = nullptr;
    const char* resume = nullptr;
    const DialectKind kind = ScanConversion(p, &letters, &resume);
    if (kind == kNotDialect) {
      if (out != nullptr)
        while (p < resume) *out++ = *p++;
    } else {
      ++conversions;
      if (out != nullptr) {
        *out++ = '%';
        for (const char* f = p + 1; f < letters; ++f) *out++ = *f == ',' ? '\'' : *f;
        for (const char* r = kReplacement[kind]; *r != 0; ++r) *out++ = *r;
      }
    }
    p = resume;
  }
  return conversions;
}

}  // namespace

namespace Port::detail {

namespace {

// The most recent short formats of a thread with their rewritten forms, so
// that a format used again (the common case: a literal in a loop) costs a
// comparison instead of a rewrite. Entries hold copies, never pointers into
// the caller's text, so a reused buffer with new content simply misses.
struct RewriteCache {
  static constexpr int kEntries = 4;
  struct Entry {
    std::size_t length = 0;         // of the original; 0 marks a free entry
    std::size_t rewrittenSize = 0;  // with terminator; 0 when nothing was rewritten
    char original[FormatRewrite::kLocalSize];
    char rewritten[FormatRewrite::kLocalSize];
  };
  Entry entries[kEntries];
  int next = 0;
};

thread_local RewriteCache rewriteCache;

}  // namespace

FormatRewrite::FormatRewrite(const char* format)
    : original_(format), result_(format), heap_(nullptr) {
  if (format == nullptr) return;
  // A rewritten conversion grows by at most one character and is at least
  // two long, so a format of up to two thirds of the local buffer always
  // fits there: rewrite it in a single pass, or take it from the cache.
  const std::size_t length = std::strlen(format);
  if (length != 0 && length + length / 2 + 1 <= kLocalSize) {
    RewriteCache& cache = rewriteCache;
    for (const RewriteCache::Entry& e : cache.entries) {
      if (e.length != length || std::memcmp(e.original, format, length) != 0) continue;
      if (e.rewrittenSize != 0) {
        std::memcpy(local_, e.rewritten, e.rewrittenSize);
        result_ = local_;
      }
      return;
    }
    const bool dialect = Rewrite(format, local_) != 0;
    RewriteCache::Entry& e = cache.entries[cache.next];
    cache.next = (cache.next + 1) % RewriteCache::kEntries;
    e.length = length;
    std::memcpy(e.original, format, length);
    e.rewrittenSize = 0;
    if (dialect) {
      result_ = local_;
      e.rewrittenSize = std::strlen(local_) + 1;
      std::memcpy(e.rewritten, local_, e.rewrittenSize);
    }
    return;
  }
  const std::size_t conversions = Rewrite(format, nullptr);
  if (conversions == 0) return;
  const std::size_t needed = length + 3 * conversions + 1;
  char* out = needed <= kLocalSize ? local_ : (heap_ = new char[needed]);
  Rewrite(format, out);
  result_ = out;
}

FormatRewrite::~FormatRewrite() { delete[] heap_; }

}  // namespace Port::detail

using Port::detail::FormatRewrite;

// --- Printing ---------------------------------------------------------------------

int UT_STR::Printf(const char* fmt, ...) {
  if (fmt == nullptr) return 0;
  const FormatRewrite format(fmt);
  va_list args;
  va_start(args, fmt);
  const int n = std::vprintf(format.get(), args);
  va_end(args);
  return n;
}

int UT_STR::SPrintf(char* buf, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = VSPrintf(buf, fmt, args);
  va_end(args);
  return n;
}

int UT_STR::VSPrintf(char* buf, const char* fmt, va_list args) {
  if (buf == nullptr || fmt == nullptr) return 0;
  const FormatRewrite format(fmt);
  return std::vsprintf(buf, format.get(), args);
}

int UT_STR::SNPrintf(char* buf, std::size_t size, const char* fmt, ...) {
  if (buf == nullptr) return 0;
  va_list args;
  va_start(args, fmt);
  const int n = VSNPrintf(buf, size, fmt, args);
  va_end(args);
  return n;
}

int UT_STR::VSNPrintf(char* buf, std::size_t size, const char* fmt, va_list args) {
  if (buf == nullptr || fmt == nullptr) return -1;
  const FormatRewrite format(fmt);
  // The expansion is made in a scratch buffer first, so that `buf` is
  // written only when the whole text fits; a longer text is expanded a
  // second time straight into `buf` once its length is known to fit.
  char scratch[512];
  va_list first;
  va_copy(first, args);
  const int n = std::vsnprintf(scratch, sizeof scratch, format.get(), first);
  va_end(first);
  if (n < 0) return -1;
  const std::size_t length = static_cast<std::size_t>(n);
  if (length < size) {
    if (length < sizeof scratch) {
      std::memcpy(buf, scratch, length + 1);
    } else {
      std::vsnprintf(buf, size, format.get(), args);
    }
  }
  return n;
}

// --- Scanning ---------------------------------------------------------------------

namespace {

inline bool IsSpaceChar(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Size letters a scanf conversion may carry.
inline bool IsSizeLetter(char c) {
  return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// Stores a "%n" count through the caller's pointer of the size the letters
// name.
void StoreCount(const char* size, std::size_t sizeLength, void* target, long count) {
  if (target == nullptr) return;
  const std::string letters(size, sizeLength);
  if (letters == "hh") {
    *static_cast<signed char*>(target) = static_cast<signed char>(count);
  } else if (letters == "h") {
    *static_cast<short*>(target) = static_cast<short>(count);
  } else if (letters == "l") {
    *static_cast<long*>(target) = count;
  } else if (letters == "ll" || letters == "q" || letters == "L") {
    *static_cast<long long*>(target) = count;
  } else if (letters == "j") {
    *static_cast<std::intmax_t*>(target) = count;
  } else if (letters == "z") {
    *static_cast<std::size_t*>(target) = static_cast<std::size_t>(count);
  } else if (letters == "t") {
    *static_cast<std::ptrdiff_t*>(target) = count;
  } else {
    *static_cast<int*>(target) = static_cast<int>(count);
  }
}

// One scanf conversion at `conv` ('%' ... conversion letter).
struct ScanConversionSpec {
  bool suppress = false;
  const char* size = nullptr;
  std::size_t sizeLength = 0;
  char letter = 0;
  const char* end = nullptr;  // one past the conversion
};

bool ReadScanSpec(const char* conv, ScanConversionSpec* out) {
  const char* q = conv + 1;
  if (*q == '*') {
    out->suppress = true;
    ++q;
  }
  while (*q == '\'') ++q;
  while (IsDigit(*q)) ++q;
  out->size = q;
  while (IsSizeLetter(*q)) ++q;
  out->sizeLength = static_cast<std::size_t>(q - out->size);
  out->letter = *q;
  if (*q == 0) return false;
  if (*q == '[') {
    ++q;
    if (*q == '^') ++q;
    if (*q == ']') ++q;  // a ']' right after the opening is a member
    while (*q != 0 && *q != ']') ++q;
    if (*q == 0) return false;
  }
  out->end = q + 1;
  return true;
}

}  // namespace

int UT_STR::SScanf(const char* input, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = VSScanf(input, fmt, args);
  va_end(args);
  return n;
}

int UT_STR::VSScanf(const char* input, const char* fmt, va_list args) {
  if (input == nullptr || fmt == nullptr) return 0;
  const FormatRewrite format(fmt);
  const char* in = input;
  const char* f = format.get();
  int assigned = 0;
  std::string single;
  while (*f != 0) {
    if (IsSpaceChar(*f)) {
      while (IsSpaceChar(*f)) ++f;
      while (IsSpaceChar(*in)) ++in;
      continue;
    }
    if (*f != '%') {
      if (*in != *f) break;
      ++in;
      ++f;
      continue;
    }
    if (f[1] == '%') {
      if (*in != '%') break;
      ++in;
      f += 2;
      continue;
    }
    ScanConversionSpec conv;
    if (!ReadScanSpec(f, &conv)) break;
    if (conv.letter == 'n') {
      if (!conv.suppress) StoreCount(conv.size, conv.sizeLength, va_arg(args, void*), static_cast<long>(in - input));
      f = conv.end;
      continue;
    }
    // The conversion alone, followed by "%n" to learn how far it read.
    single.assign(f, static_cast<std::size_t>(conv.end - f));
    single += "%n";
    int consumed = -1;
    if (conv.suppress) {
      std::sscanf(in, single.c_str(), &consumed);
    } else {
      void* target = va_arg(args, void*);
      std::sscanf(in, single.c_str(), target, &consumed);
    }
    if (consumed < 0) break;
    in += consumed;
    if (!conv.suppress) ++assigned;
    f = conv.end;
  }
  return assigned;
}
