/*
 * Wraps a heap-allocated compiled program: constructors and assignment fill it, and the searches
 * run the matcher over it. Each search first checks the stored status, then turns its arguments
 * into a half-open span of the text. A bad pattern therefore shows up as a status and cleared
 * ranges.
 */
#include "vexmar/system/Regexp.h"

#include <climits>
#include <cstring>

#include "system/RegexpProgram.h"

namespace {

// Positions are unsigned int: a longer text is searched in its first
// 0xFFFFFFFF characters.
constexpr std::size_t kMaxText = UINT_MAX;

// Length of the NUL-terminated text, reading at most `limit` characters.
std::size_t BoundedLength(const char* text, std::size_t limit) { return strnlen(text, limit); }

}  // namespace

Port_Regexp::Port_Regexp() : prog_(new Port::detail::RegexpProgram) {}

// Once the delegated constructor has finished, the destructor runs even if Compile throws, so
// prog_ is still freed.
Port_Regexp::Port_Regexp(const char* pattern) : Port_Regexp() {
  Compile(pattern, pattern != nullptr ? std::strlen(pattern) : 0);
}

Port_Regexp::Port_Regexp(const Port_Regexp& other) : Port_Regexp() { *this = other; }

Port_Regexp& Port_Regexp::operator=(const Port_Regexp& other) {
  if (this == &other) return *this;
  prog_->status = other.prog_->status;
  // A failed source hands over its status alone; the old words and nodes stay, unread because
  // searches check the status.
  if (prog_->status == StatusOk) *prog_ = *other.prog_;
  return *this;
}

Port_Regexp::~Port_Regexp() { delete prog_; }

Port_Regexp& Port_Regexp::operator=(const char* pattern) {
  Compile(pattern, pattern != nullptr ? std::strlen(pattern) : 0);
  return *this;
}

void Port_Regexp::Compile(const char* pattern, unsigned long long length) {
  Port::detail::CompileRegexp(*prog_, pattern, static_cast<std::size_t>(length));
}

Port_Regexp::Status Port_Regexp::GetStatus() const noexcept { return prog_->status; }

Port_Range Port_Regexp::GetRangeOfMatch(const char* text, unsigned int start) const {
  if (text == nullptr || prog_->status != StatusOk) return Port_Range();
  // Stops at the NUL, so a start beyond the text is never read. For "abc", start 3 searches the
  // empty tail and start 4 gives the cleared range.
  if (BoundedLength(text, start) < start) return Port_Range();
  const std::size_t rest = BoundedLength(text + start, kMaxText - start);
  return Port::detail::SearchRegexp(*prog_, text, start, start + rest);
}

Port_Range Port_Regexp::GetRangeOfMatch(const char* text, const Port_Range& r) const {
  if (text == nullptr || prog_->status != StatusOk) return Port_Range();
  const std::size_t start = r.GetStartIndex();
  const std::size_t stop = std::size_t{r.GetEndIndex()} + 1;  // one past the selection
  // With range 5 to 2, stop is 3, yet five characters must be scanned to learn whether start lies
  // in the text; the search then covers the empty span at 5.
  const std::size_t length = BoundedLength(text, stop > start ? stop : start);
  if (start > length) return Port_Range();
  const std::size_t end = stop < length ? stop : length;
  return Port::detail::SearchRegexp(*prog_, text, start, end > start ? end : start);
}

Port_Range Port_Regexp::GetRangeOfMatch(const char* text, unsigned int length,
                                        unsigned int start) const {
  // The given length is trusted here, so NUL bytes inside it are searched like other characters.
  if (text == nullptr || prog_->status != StatusOk || start > length) return Port_Range();
  return Port::detail::SearchRegexp(*prog_, text, start, length);
}

Port_Range Port_Regexp::GetRangeOfMatch(const char* text, unsigned int length,
                                        const Port_Range& r) const {
  if (text == nullptr || prog_->status != StatusOk) return Port_Range();
  const std::size_t start = r.GetStartIndex();
  if (start > length) return Port_Range();
  const std::size_t stop = std::size_t{r.GetEndIndex()} + 1;
  const std::size_t end = stop < length ? stop : length;
  return Port::detail::SearchRegexp(*prog_, text, start, end > start ? end : start);
}
