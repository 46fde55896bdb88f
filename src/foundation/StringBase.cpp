// StringBase.cpp
//
// Blocks, growth and the editing and comparison members of Port::StringBase,
// instantiated for char and wchar_t.
//
// Block layout. Every block is one array-new allocation: the 12-byte header,
// then capacity + 1 characters. Blocks whose reported capacity is below
// kLargeBlock are exactly that size. A block of kLargeBlock characters or
// more carries one more 32-bit word in front of the header, its room: the
// characters it really has space for. A block that grows by appending keeps
// half its size again as room, so the reported capacity (always the size the
// growth rule gives) can rise into the room without a new allocation. Since
// the capacity of a block never falls, "capacity >= kLargeBlock" tells for
// every block whether the room word is there.
#include "vexmar/foundation/StringBase.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <stdexcept>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "StringRange.h"
#include "vexmar/foundation/CString.h"

namespace Port {

template <class T>
StaticStringBlock<T> StringStatics<T>::empty = {{10000, 6u, 0u}, {}};
template <class T>
StaticStringBlock<T> StringStatics<T>::expressionEmpty = {{10000, 7u, 0u}, {}};

template struct StringStatics<char>;
template struct StringStatics<wchar_t>;

namespace {

constexpr unsigned int kMaxCapacity = 0x7FFFFFFFu;  // 31 bits of the capacity word
constexpr unsigned int kLargeBlock = 512;           // blocks from here carry a room word
constexpr std::size_t kRoomWordSize = sizeof(unsigned int);

[[noreturn]] void ThrowTooLong() {
  throw std::length_error("Port::StringBase: text longer than 2147483647 characters");
}

// Capacity of a block made for exactly n characters: n rounded down to a
// multiple of 16, plus 15.
unsigned int ExactCapacity(unsigned long long n) {
  if (n > kMaxCapacity) ThrowTooLong();
  return (static_cast<unsigned int>(n) & ~15u) + 15u;
}

// Capacity of a block grown for a request of n characters: the next multiple
// of 16 (32 with the expression flag) above n, less one.
unsigned int GrowthCapacity(unsigned long long n, bool flag) {
  if (n > kMaxCapacity) ThrowTooLong();
  const unsigned long long step = flag ? 32 : 16;
  return static_cast<unsigned int>(std::min<unsigned long long>((n / 16 + 1) * step - 1, kMaxCapacity));
}

template <class T>
std::size_t TextLength(const T* s) noexcept {
  return std::char_traits<T>::length(s);
}

template <class T>
void CopyChars(T* to, const T* from, std::size_t n) noexcept {
  if (n) std::memcpy(to, from, n * sizeof(T));
}

template <class T>
void MoveChars(T* to, const T* from, std::size_t n) noexcept {
  if (n) std::memmove(to, from, n * sizeof(T));
}

template <class T>
void FillChars(T* to, T c, std::size_t n) noexcept {
  std::fill_n(to, n, c);
}

// Turns a count argument into a character count: npos is "up to the
// terminator", a null text has none.
template <class T>
unsigned int CountOf(const T* s, unsigned int n) {
  if (!s) return 0;
  if (n != 0xFFFFFFFFu) return n;
  const std::size_t len = TextLength(s);
  if (len > kMaxCapacity) ThrowTooLong();
  return static_cast<unsigned int>(len);
}

using detail::SelectRange;

// --- Character rules -------------------------------------------------------

inline bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
inline bool IsDigit(wchar_t c) noexcept { return c >= L'0' && c <= L'9'; }

inline int Sign(long long d) noexcept { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// toupper of a byte under the current locale.
inline int UpperByte(unsigned char c) noexcept {
#if defined(__GLIBC__)
  return (*__ctype_toupper_loc())[c];
#else
  return std::toupper(c);
#endif
}

inline unsigned int Upper(char c) noexcept { return static_cast<unsigned int>(UpperByte(static_cast<unsigned char>(c))); }
inline unsigned int Upper(wchar_t c) noexcept { return static_cast<unsigned int>(std::towupper(static_cast<wint_t>(c))); }

// Exact order of two characters: unsigned values.
inline int ExactChar(char a, char b) noexcept {
  return Sign(static_cast<int>(static_cast<unsigned char>(a)) - static_cast<unsigned char>(b));
}
inline int ExactChar(wchar_t a, wchar_t b) noexcept {
  return Sign(static_cast<long long>(static_cast<std::uint32_t>(a)) - static_cast<std::uint32_t>(b));
}

// Case-insensitive order of two characters: both upper-cased; for char the
// results compare as signed values, so bytes from 0x80 up sort before ASCII.
inline int FoldChar(char a, char b) noexcept {
  if (a == b) return 0;
  const int ua = static_cast<signed char>(UpperByte(static_cast<unsigned char>(a)));
  const int ub = static_cast<signed char>(UpperByte(static_cast<unsigned char>(b)));
  return Sign(ua - ub);
}
inline int FoldChar(wchar_t a, wchar_t b) noexcept {
  if (a == b) return 0;
  return Sign(static_cast<long long>(Upper(a)) - static_cast<long long>(Upper(b)));
}

// --- Comparison of counted texts (sign of the first difference) -------------

int ExactChars(const char* a, const char* b, std::size_t n) noexcept {
  return n ? Sign(std::memcmp(a, b, n)) : 0;
}
int ExactChars(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return ExactChar(a[i], b[i]);
  }
  return 0;
}

int FoldBytes(const char* a, const char* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (const int c = FoldChar(a[i], b[i])) return c;
  }
  return 0;
}

// Whether toupper maps 'a'..'z' to 'A'..'Z' and leaves every other ASCII
// byte alone in the current locale. The last table found so is remembered.
bool LocaleUpperIsAscii() noexcept {
#if defined(__GLIBC__)
  static std::atomic<const std::int32_t*> known{nullptr};
  const std::int32_t* table = *__ctype_toupper_loc();
  if (known.load(std::memory_order_relaxed) == table) return true;
  for (int c = 0; c < 128; ++c) {
    if (table[c] != ((c >= 'a' && c <= 'z') ? c - 32 : c)) return false;
  }
  known.store(table, std::memory_order_relaxed);
  return true;
#else
  for (int c = 0; c < 128; ++c) {
    if (std::toupper(c) != ((c >= 'a' && c <= 'z') ? c - 32 : c)) return false;
  }
  return true;
#endif
}

// Case-insensitive equality of long ASCII stretches, a block at a time. Two
// bytes match when they are equal or differ only in bit 0x20 while one of
// them is an ASCII letter. Valid only where the locale upper-cases ASCII as
// the C locale does (LocaleUpperIsAscii).
constexpr std::size_t kFoldBlock = 64;

#if defined(__x86_64__)
// Bytes of the prefix of a and b, in whole blocks, that match so.
std::size_t AsciiFoldPrefixSse2(const char* a, const char* b, std::size_t n) noexcept {
  const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - 'a'));  // 'a'..'z' to -128..-103
  const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i caseBit = _mm_set1_epi8(0x20);
  std::size_t i = 0;
  for (; n - i >= kFoldBlock; i += kFoldBlock) {
    __m128i bad = _mm_setzero_si128();
    for (std::size_t k = 0; k < kFoldBlock; k += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + k));
      const __m128i letter = _mm_cmpgt_epi8(limit, _mm_add_epi8(_mm_or_si128(x, caseBit), shift));
      bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_and_si128(letter, caseBit), _mm_xor_si128(x, y)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) != 0xFFFF) break;
  }
  return i;
}

__attribute__((target("avx2"))) std::size_t AsciiFoldPrefixAvx2(const char* a, const char* b,
                                                                 std::size_t n) noexcept {
  const __m256i shift = _mm256_set1_epi8(static_cast<char>(128 - 'a'));
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(-128 + 26));
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  std::size_t i = 0;
  for (; n - i >= kFoldBlock; i += kFoldBlock) {
    __m256i bad = _mm256_setzero_si256();
    for (std::size_t k = 0; k < kFoldBlock; k += 32) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + k));
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + k));
      const __m256i letter =
          _mm256_cmpgt_epi8(limit, _mm256_add_epi8(_mm256_or_si256(x, caseBit), shift));
      bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_and_si256(letter, caseBit),
                                                     _mm256_xor_si256(x, y)));
    }
    if (!_mm256_testz_si256(bad, bad)) break;
  }
  return i;
}

using AsciiFoldPrefixFn = std::size_t (*)(const char*, const char*, std::size_t) noexcept;

AsciiFoldPrefixFn ChooseAsciiFoldPrefix() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? AsciiFoldPrefixAvx2 : AsciiFoldPrefixSse2;
}

std::size_t AsciiFoldPrefix(const char* a, const char* b, std::size_t n) noexcept {
  static const AsciiFoldPrefixFn chosen = ChooseAsciiFoldPrefix();
  return chosen(a, b, n);
}
#else
std::size_t AsciiFoldPrefix(const char* a, const char* b, std::size_t n) noexcept {
  std::size_t i = 0;
  for (; n - i >= kFoldBlock; i += kFoldBlock) {
    unsigned char bad = 0;
    for (std::size_t k = 0; k < kFoldBlock; ++k) {
      const unsigned char x = static_cast<unsigned char>(a[i + k]);
      const unsigned char y = static_cast<unsigned char>(b[i + k]);
      const bool letter = static_cast<unsigned char>((x | 0x20) - 'a') < 26;
      bad |= (x ^ y) & static_cast<unsigned char>(letter ? ~0x20 : 0xFF);
    }
    if (bad) break;
  }
  return i;
}
#endif

int FoldChars(const char* a, const char* b, std::size_t n) noexcept {
  std::size_t i = 0;
  if (n >= kFoldBlock && LocaleUpperIsAscii()) {
    for (;;) {
      i += AsciiFoldPrefix(a + i, b + i, n - i);
      if (n - i < kFoldBlock) break;
      // A block with a real difference, or with bytes beyond ASCII.
      if (const int c = FoldBytes(a + i, b + i, kFoldBlock)) return c;
      i += kFoldBlock;
    }
  }
  // Short texts and the tail: skip equal 8-byte words, then byte by byte.
  for (; n - i >= 8; i += 8) {
    if (std::memcmp(a + i, b + i, 8) != 0) break;
  }
  return FoldBytes(a + i, b + i, n - i);
}

int FoldChars(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (const int c = FoldChar(a[i], b[i])) return c;
  }
  return 0;
}

// Counted texts with the length rule: a text that is a prefix of the other
// sorts first.
template <class T>
int CompareCounted(const T* a, std::size_t na, const T* b, std::size_t nb, bool fold) noexcept {
  const std::size_t m = std::min(na, nb);
  if (const int c = fold ? FoldChars(a, b, m) : ExactChars(a, b, m)) return c;
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The value of a run of decimal digits, as Port::strtoui64 reads it. Leading
// zeros do not change the value; more than 20 significant digits saturate
// just as the whole run would, so a short copy is enough.
template <class T>
unsigned long long DigitRunValue(const T* p, std::size_t n) noexcept {
  while (n && p[0] == T('0')) {
    ++p;
    --n;
  }
  char digits[24];
  const std::size_t k = std::min<std::size_t>(n, 21);
  for (std::size_t i = 0; i < k; ++i) digits[i] = static_cast<char>(p[i]);
  digits[k] = '\0';
  char* end = nullptr;
  const int savedErrno = errno;  // a comparison leaves errno alone, even on overflow
  const unsigned long long value = Port::strtoui64(digits, &end, 10);
  errno = savedErrno;
  return value;
}

// Natural order: digit runs compare as numbers, the text between them
// exactly or case-insensitively; a text that ends first sorts first.
template <class T>
int CompareNatural(const T* a, std::size_t na, const T* b, std::size_t nb, bool fold) noexcept {
  std::size_t i = 0, j = 0;
  for (;;) {
    const bool digitA = i < na && IsDigit(a[i]);
    const bool digitB = j < nb && IsDigit(b[j]);
    if (digitA && digitB) {
      std::size_t ei = i, ej = j;
      while (ei < na && IsDigit(a[ei])) ++ei;
      while (ej < nb && IsDigit(b[ej])) ++ej;
      const unsigned long long x = DigitRunValue(a + i, ei - i);
      const unsigned long long y = DigitRunValue(b + j, ej - j);
      if (x != y) return x < y ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    if (!digitA && !digitB) {
      std::size_t ei = i, ej = j;
      while (ei < na && !IsDigit(a[ei])) ++ei;
      while (ej < nb && !IsDigit(b[ej])) ++ej;
      const std::size_t m = std::min(ei - i, ej - j);
      if (const int c = fold ? FoldChars(a + i, b + j, m) : ExactChars(a + i, b + j, m)) return c;
      i += m;
      j += m;
      const bool endA = i >= na, endB = j >= nb;
      if (endA && endB) return 0;
      if (endA) return -1;
      if (endB) return 1;
      continue;
    }
    if (i >= na) return -1;
    if (j >= nb) return 1;
    return fold ? FoldChar(a[i], b[j]) : ExactChar(a[i], b[j]);
  }
}

// --- Exact substring search ---------------------------------------------------
// Index of the first occurrence at a start in [from, last] (the caller keeps
// last + patternLength within the text); 0xFFFFFFFF when none.

// Candidates one at a time: the first character by memchr, then the rest.
unsigned int FindExactScalar(const char* text, unsigned int last, unsigned int from,
                             const char* pattern, unsigned int patternLength) noexcept {
  for (unsigned int i = from; i <= last;) {
    const void* hit = std::memchr(text + i, pattern[0], last - i + 1);
    if (!hit) break;
    i = static_cast<unsigned int>(static_cast<const char*>(hit) - text);
    if (std::memcmp(text + i + 1, pattern + 1, patternLength - 1) == 0) return i;
    ++i;
  }
  return 0xFFFFFFFFu;
}

// Sixteen candidate starts at a time: a start is checked in full only when
// both the pattern's first and its last character are in place. Loads stay
// within the text: a block of starts i..i+15 reads up to i + 15 + patternLength - 1.
unsigned int FindExact(const char* text, unsigned int last, unsigned int from,
                       const char* pattern, unsigned int patternLength) noexcept {
  unsigned int i = from;
#if defined(__x86_64__)
  if (patternLength >= 2) {
    const __m128i first = _mm_set1_epi8(pattern[0]);
    const __m128i final = _mm_set1_epi8(pattern[patternLength - 1]);
    for (; i <= last && last - i >= 15; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + patternLength - 1));
      unsigned int mask = static_cast<unsigned int>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
      for (; mask; mask &= mask - 1) {
        const unsigned int at = i + static_cast<unsigned int>(__builtin_ctz(mask));
        if (std::memcmp(text + at + 1, pattern + 1, patternLength - 2) == 0) return at;
      }
    }
    if (i > last) return 0xFFFFFFFFu;
  }
#endif
  return FindExactScalar(text, last, i, pattern, patternLength);
}

unsigned int FindExact(const wchar_t* text, unsigned int last, unsigned int from,
                       const wchar_t* pattern, unsigned int patternLength) noexcept {
  for (unsigned int i = from; i <= last;) {
    const wchar_t* hit = std::wmemchr(text + i, pattern[0], last - i + 1);
    if (!hit) break;
    i = static_cast<unsigned int>(hit - text);
    if (ExactChars(text + i + 1, pattern + 1, patternLength - 1) == 0) return i;
    ++i;
  }
  return 0xFFFFFFFFu;
}

}  // namespace


template <class T>
unsigned int FindText(const T* text, unsigned int length, unsigned int from, const T* pattern,
                      unsigned int patternLength, bool ignoreCase) noexcept {
  constexpr unsigned int kNotFound = 0xFFFFFFFFu;
  if (from > length) return kNotFound;
  if (patternLength == 0) return from;
  if (patternLength > length - from) return kNotFound;
  const unsigned int last = length - patternLength;
  if (!ignoreCase) return FindExact(text, last, from, pattern, patternLength);
  const unsigned int first = Upper(pattern[0]);
  for (unsigned int i = from; i <= last; ++i) {
    if (Upper(text[i]) != first) continue;
    unsigned int k = 1;
    while (k < patternLength && Upper(text[i + k]) == Upper(pattern[k])) ++k;
    if (k == patternLength) return i;
  }
  return kNotFound;
}

template unsigned int FindText<char>(const char*, unsigned int, unsigned int, const char*,
                                     unsigned int, bool) noexcept;
template unsigned int FindText<wchar_t>(const wchar_t*, unsigned int, unsigned int,
                                        const wchar_t*, unsigned int, bool) noexcept;


// --- Blocks -----------------------------------------------------------------

template <class T>
T* StringBase<T>::NewBlock(unsigned int capacity, unsigned int room, bool flag) {
  const bool large = capacity >= kLargeBlock;
  const std::size_t prefix = large ? kRoomWordSize : 0;
  room = large ? std::max(room, capacity) : capacity;
  char* memory = new char[prefix + sizeof(BlockHeader) + (std::size_t(room) + 1) * sizeof(T)];
  if (large) std::memcpy(memory, &room, sizeof room);
  new (memory + prefix) BlockHeader{1, (capacity << 1) | (flag ? 1u : 0u), 0u};
  T* text = reinterpret_cast<T*>(memory + prefix + sizeof(BlockHeader));
  text[0] = T();
  return text;
}

template <class T>
T* StringBase<T>::NewExactBlock(unsigned int n, bool flag) {
  const unsigned int capacity = ExactCapacity(n);
  return NewBlock(capacity, capacity, flag);
}

template <class T>
void StringBase<T>::FreeBlock(T* text) noexcept {
  BlockHeader* h = Header(text);
  const std::size_t prefix = (h->capacityWord >> 1) >= kLargeBlock ? kRoomWordSize : 0;
  delete[] (reinterpret_cast<char*>(h) - prefix);
}

template <class T>
unsigned int StringBase<T>::RoomOf(const BlockHeader* h) noexcept {
  const unsigned int capacity = h->capacityWord >> 1;
  if (capacity < kLargeBlock) return capacity;
  unsigned int room;
  std::memcpy(&room, reinterpret_cast<const char*>(h) - kRoomWordSize, sizeof room);
  return room;
}

template <class T>
bool StringBase<T>::Overlaps(const T* s) const noexcept {
  const auto p = reinterpret_cast<std::uintptr_t>(s);
  const auto lo = reinterpret_cast<std::uintptr_t>(text_);
  const auto hi = reinterpret_cast<std::uintptr_t>(text_ + GetCapacity());
  return p >= lo && p <= hi;
}

template <class T>
void StringBase<T>::Adopt(T* text) noexcept {
  T* old = text_;
  text_ = text;
  Release(old);
}

template <class T>
void StringBase<T>::SetLengthField(unsigned int n) noexcept {
  text_[n] = T();
  Header(text_)->length = n;
}

// The step behind every write: afterwards the block is unshared and holds at
// least n characters; a new block keeps min(n, length) characters.
template <class T>
void StringBase<T>::Reserve(unsigned int n) {
  BlockHeader* h = Header(text_);
  const unsigned int capacity = h->capacityWord >> 1;
  const bool flag = (h->capacityWord & 1u) != 0;
  const bool unshared = IsUnshared(h);
  if (unshared && n <= capacity) return;
  const unsigned int want = GrowthCapacity(n, flag);
  unsigned int room = want;
  if (unshared) {
    const unsigned int have = RoomOf(h);
    if (want <= have) {
      h->capacityWord = (want << 1) | (flag ? 1u : 0u);
      return;
    }
    if (want >= kLargeBlock) {
      room = std::max(want, static_cast<unsigned int>(
                                std::min<unsigned long long>(kMaxCapacity, have + have / 2ull)));
    }
  }
  T* fresh = NewBlock(want, room, flag);
  const unsigned int keep = std::min(n, h->length);
  CopyChars(fresh, text_, keep);
  fresh[keep] = T();
  Header(fresh)->length = keep;
  Adopt(fresh);
}

// --- Construction -------------------------------------------------------------

template <class T>
StringBase<T>::StringBase(const T* s) : StringBase(s, npos) {}

template <class T>
StringBase<T>::StringBase(const T* s, unsigned int n) {
  n = CountOf(s, n);
  text_ = NewExactBlock(n, false);
  CopyChars(text_, s, n);
  SetLengthField(n);
}

template <class T>
StringBase<T>::StringBase(T c, unsigned int n, unsigned int capacity) {
  text_ = NewExactBlock(capacity == npos ? n : std::max(capacity, n), false);
  FillChars(text_, c, n);
  SetLengthField(n);
}

template <class T>
StringBase<T>::StringBase(const StringBase& s, const Port_Range& r) {
  unsigned int start = 0, count = 0;
  SelectRange(r, s.GetLength(), start, count);
  text_ = NewExactBlock(count, false);
  CopyChars(text_, s.text_ + start, count);
  SetLengthField(count);
}

template <class T>
StringBase<T>::StringBase(const T* a1, const T* a2, const T* a3, const T* a4, const T* a5,
                          const T* a6, const T* a7, const T* a8, const T* a9) {
  const T* parts[9] = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
  std::size_t lengths[9];
  unsigned long long total = 0;
  for (int i = 0; i < 9; ++i) {
    lengths[i] = parts[i] ? TextLength(parts[i]) : 0;
    total += lengths[i];
  }
  const unsigned int capacity = ExactCapacity(total);  // throws for a total beyond the limit
  text_ = NewBlock(capacity, capacity, false);
  T* at = text_;
  for (int i = 0; i < 9; ++i) {
    CopyChars(at, parts[i], lengths[i]);
    at += lengths[i];
  }
  SetLengthField(static_cast<unsigned int>(total));
}

template <class T>
StringBase<T>::StringBase(auto_array<T> a) : StringBase(a.get(), npos) {
  a.reset();
}

// --- Assignment ---------------------------------------------------------------

template <class T>
StringBase<T>& StringBase<T>::operator=(const T* s) {
  return Assign(s, npos);
}

template <class T>
StringBase<T>& StringBase<T>::operator=(T c) {
  return Assign(&c, 1);
}

template <class T>
StringBase<T>& StringBase<T>::operator=(auto_array<T> a) {
  Assign(a.get(), npos);
  a.reset();
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Assign(const T* s, unsigned int n) {
  n = CountOf(s, n);
  if (n && Overlaps(s)) {
    if (IsUnshared(Header(text_)) && n <= GetCapacity()) {
      MoveChars(text_, s, n);
      SetLengthField(n);
      return *this;
    }
    const StringBase hold(*this);  // keeps the source alive while the block changes
    Reserve(n);
    CopyChars(text_, s, n);
    SetLengthField(n);
    return *this;
  }
  Reserve(n);
  CopyChars(text_, s, n);
  SetLengthField(n);
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Assign(T c, unsigned int n) {
  Reserve(n);
  FillChars(text_, c, n);
  SetLengthField(n);
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Assign(const StringBase& s, bool keepBuffer) {
  if (keepBuffer && IsUnshared(Header(text_)) && GetCapacity() >= s.GetCapacity()) {
    const unsigned int n = s.GetLength();
    MoveChars(text_, s.text_, n);
    SetLengthField(n);
    return *this;
  }
  return *this = s;
}

template <class T>
StringBase<T>& StringBase<T>::Assign(const StringBase& s, const Port_Range& r) {
  if (!r.IsValid()) {
    Empty();
    return *this;
  }
  unsigned int start, count;
  if (!SelectRange(r, s.GetLength(), start, count)) return *this;
  return Assign(s.text_ + start, count);
}

// --- Appending, inserting, replacing, removing --------------------------------

template <class T>
StringBase<T>& StringBase<T>::Append(const T* s, unsigned int n) {
  n = CountOf(s, n);
  if (n == 0) return *this;
  const unsigned int length = GetLength();
  if (n > kMaxCapacity - length) ThrowTooLong();
  // A source inside this text keeps its block alive through the reserve.
  const StringBase hold = Overlaps(s) ? *this : StringBase();
  Reserve(length + n);
  CopyChars(text_ + length, s, n);
  SetLengthField(length + n);
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Append(T c, unsigned int n) {
  if (n == 0) return *this;
  const unsigned int length = GetLength();
  if (n > kMaxCapacity - length) ThrowTooLong();
  Reserve(length + n);
  FillChars(text_ + length, c, n);
  SetLengthField(length + n);
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Append(const StringBase& s, const Port_Range& r) {
  unsigned int start, count;
  if (!SelectRange(r, s.GetLength(), start, count)) return *this;
  return Append(s.text_ + start, count);
}

template <class T>
StringBase<T>& StringBase<T>::Insert(unsigned int pos, const T* s, unsigned int n) {
  n = CountOf(s, n);
  if (n == 0) return *this;
  const unsigned int length = GetLength();
  if (n > kMaxCapacity - length) ThrowTooLong();
  pos = std::min(pos, length);
  if (!Overlaps(s)) {
    Reserve(length + n);
    MoveChars(text_ + pos + n, text_ + pos, length - pos);
    CopyChars(text_ + pos, s, n);
    SetLengthField(length + n);
    return *this;
  }
  // The source is part of this text: build the new text aside first.
  auto_array<T> built(new T[std::size_t(length) + n]);
  CopyChars(built.get(), text_, pos);
  CopyChars(built.get() + pos, s, n);
  CopyChars(built.get() + pos + n, text_ + pos, length - pos);
  Reserve(length + n);
  CopyChars(text_, built.get(), std::size_t(length) + n);
  SetLengthField(length + n);
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Insert(unsigned int pos, const StringBase& s, const Port_Range& r) {
  unsigned int start, count;
  if (!SelectRange(r, s.GetLength(), start, count)) return *this;
  return Insert(pos, s.text_ + start, count);
}

template <class T>
StringBase<T>& StringBase<T>::Insert(unsigned int pos, T c, unsigned int n) {
  if (n == 0) return *this;
  const unsigned int length = GetLength();
  if (n > kMaxCapacity - length) ThrowTooLong();
  pos = std::min(pos, length);
  Reserve(length + n);
  MoveChars(text_ + pos + n, text_ + pos, length - pos);
  FillChars(text_ + pos, c, n);
  SetLengthField(length + n);
  return *this;
}

// Replaces `count` characters at `start` (both inside the text) by n
// characters of s.
template <class T>
void StringBase<T>::ReplaceAt(unsigned int start, unsigned int count, const T* s, unsigned int n) {
  const unsigned int length = GetLength();
  const unsigned int tail = length - start - count;
  const unsigned long long newLength = static_cast<unsigned long long>(length) - count + n;
  if (newLength > kMaxCapacity) ThrowTooLong();
  const auto newLen = static_cast<unsigned int>(newLength);
  if (newLen <= GetCapacity() && IsUnshared(Header(text_)) && !(n && Overlaps(s))) {
    MoveChars(text_ + start + n, text_ + start + count, tail);
    CopyChars(text_ + start, s, n);
    SetLengthField(newLen);
    return;
  }
  T* fresh = NewBlock(GrowthCapacity(newLen, HasFlag()), 0, HasFlag());
  CopyChars(fresh, text_, start);
  CopyChars(fresh + start, s, n);
  CopyChars(fresh + start + n, text_ + start + count, tail);
  fresh[newLen] = T();
  Header(fresh)->length = newLen;
  Adopt(fresh);
}

template <class T>
StringBase<T>& StringBase<T>::Replace(const Port_Range& r, const T* s, unsigned int n) {
  unsigned int start, count;
  if (!SelectRange(r, GetLength(), start, count)) return *this;
  ReplaceAt(start, count, s, CountOf(s, n));
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Replace(const Port_Range& r, const StringBase& s, const Port_Range& sr) {
  unsigned int start, count;
  if (!SelectRange(sr, s.GetLength(), start, count)) return *this;
  return Replace(r, s.text_ + start, count);
}

template <class T>
StringBase<T>& StringBase<T>::Replace(const T* find, const T* with, CompareType how) {
  const unsigned int findLength = CountOf(find, npos);
  if (findLength == 0) return *this;
  const unsigned int withLength = CountOf(with, npos);
  const bool ignoreCase = how == CaseInsensitive;
  const unsigned int length = GetLength();
  unsigned int at = FindText(text_, length, 0, find, findLength, ignoreCase);
  if (at == npos) return *this;

  unsigned long long newLength = length;
  for (unsigned int i = at; i != npos;
       i = FindText(text_, length, i + findLength, find, findLength, ignoreCase)) {
    newLength = newLength - findLength + withLength;
  }
  if (newLength > kMaxCapacity) ThrowTooLong();

  T* fresh = NewBlock(GrowthCapacity(newLength, HasFlag()), 0, HasFlag());
  T* out = fresh;
  unsigned int from = 0;
  while (at != npos) {
    CopyChars(out, text_ + from, at - from);
    out += at - from;
    CopyChars(out, with, withLength);
    out += withLength;
    from = at + findLength;
    at = FindText(text_, length, from, find, findLength, ignoreCase);
  }
  CopyChars(out, text_ + from, length - from);
  fresh[newLength] = T();
  Header(fresh)->length = static_cast<unsigned int>(newLength);
  Adopt(fresh);
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Remove(unsigned int pos) {
  if (pos < GetLength()) ReplaceAt(pos, 1, nullptr, 0);
  return *this;
}

template <class T>
StringBase<T>& StringBase<T>::Remove(const Port_Range& r) {
  unsigned int start, count;
  if (SelectRange(r, GetLength(), start, count)) ReplaceAt(start, count, nullptr, 0);
  return *this;
}

template <class T>
void StringBase<T>::Truncate(unsigned int n) {
  MakeWritable();
  if (GetLength() > n) SetLengthField(n);
}

template <class T>
void StringBase<T>::Empty() {
  if (IsUnshared(Header(text_))) {
    SetLengthField(0);
    return;
  }
  Adopt(NewBlock(15, 15, HasFlag()));
}

// --- Buffer access ------------------------------------------------------------

template <class T>
void StringBase<T>::SetLength(unsigned int n, T fill) {
  const unsigned int length = GetLength();
  Reserve(n);
  if (n > length) FillChars(text_ + length, fill, n - length);
  SetLengthField(n);
}

template <class T>
void StringBase<T>::SetCapacity(unsigned int n) {
  Reserve(std::max(n, GetLength()));
}

template <class T>
void StringBase<T>::MakeWritable() {
  BlockHeader* h = Header(text_);
  if (IsUnshared(h)) return;
  if (IsStatic(h)) {
    Reserve(0);
    return;
  }
  const unsigned int capacity = GetCapacity();
  const unsigned int length = GetLength();
  T* fresh = NewBlock(capacity, capacity, HasFlag());
  CopyChars(fresh, text_, length);
  fresh[length] = T();
  Header(fresh)->length = length;
  Adopt(fresh);
}

template <class T>
T* StringBase<T>::LockBuffer(unsigned int n) {
  Reserve(std::max(n, GetLength()));
  return text_;
}

template <class T>
void StringBase<T>::UnlockBuffer(unsigned int n) {
  if (n == npos) return;
  MakeWritable();
  const unsigned int capacity = GetCapacity();
  text_[capacity] = T();
  SetLengthField(std::min(n, capacity));
}

template <class T>
void StringBase<T>::SetChar(unsigned int i, T c) {
  if (i >= GetLength()) return;
  MakeWritable();
  text_[i] = c;
}

template <class T>
unsigned int StringBase<T>::CRC32() const {
  return Port::strcrc32(reinterpret_cast<const char*>(text_), std::size_t(GetLength()) * sizeof(T));
}

// --- Comparison ---------------------------------------------------------------

template <class T>
int StringBase<T>::CompareRange(const T* a, unsigned int na, const T* b, unsigned int nb,
                                CompareType how) noexcept {
  switch (how) {
    case CaseInsensitive:
      return CompareCounted(a, na, b, nb, true);
    case NaturalCaseSensitive:
      return CompareNatural(a, na, b, nb, false);
    case NaturalCaseInsensitive:
      return CompareNatural(a, na, b, nb, true);
    case CaseSensitive:
    default:
      return CompareCounted(a, na, b, nb, false);
  }
}

template <class T>
int StringBase<T>::Compare(const T* s, unsigned int n, CompareType how) const {
  return CompareRange(text_, GetLength(), s, CountOf(s, n), how);
}

template <class T>
int StringBase<T>::Compare(const Port_Range& r, const T* s, unsigned int n, CompareType how) const {
  n = CountOf(s, n);
  if (!r.IsValid()) return n == 0 ? 0 : -1;
  unsigned int start, count;
  if (!SelectRange(r, GetLength(), start, count)) return -1;
  return CompareRange(text_ + start, count, s, n, how == CaseInsensitive ? CaseInsensitive : CaseSensitive);
}

template <class T>
int StringBase<T>::Compare(const Port_Range& r, const StringBase& s, const Port_Range& sr,
                           CompareType how) const {
  if (!sr.IsValid()) return 0;
  unsigned int start, count;
  if (!SelectRange(sr, s.GetLength(), start, count)) return -1;
  return Compare(r, s.text_ + start, count, how);
}

static_assert(sizeof(StringBase<char>) == sizeof(void*), "a string is one pointer");

template class StringBase<char>;
template class StringBase<wchar_t>;

}  // namespace Port
