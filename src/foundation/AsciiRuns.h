#pragma once

// Word-at-a-time helpers for ASCII text, shared by the message path: the
// length of an ASCII run, widening and narrowing of ASCII characters, and a
// test for wide characters outside ASCII. They handle 16 bytes or 4 wide
// characters a step where the target has SSE2, one character otherwise, and
// give the same results either way.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Port::detail {

// The number of leading characters of [p, end) below 0x80.
inline std::size_t AsciiRunLength(const char* p, const char* end) {
  const char* q = p;
#if defined(__SSE2__)
  while (end - q >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const int high = _mm_movemask_epi8(v);
    if (high != 0) return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(high));
    q += 16;
  }
  if (end - q >= 8) {
    const int high = _mm_movemask_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q))) & 0xFF;
    if (high != 0) return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(high));
    q += 8;
  }
#endif
  while (q != end && static_cast<unsigned char>(*q) < 0x80) ++q;
  return static_cast<std::size_t>(q - p);
}

// Widens n ASCII characters (each below 0x80) into `to`.
inline void WidenAscii(wchar_t* to, const char* from, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  static_assert(sizeof(wchar_t) == 4);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i lo = _mm_unpacklo_epi8(v, zero);
    const __m128i hi = _mm_unpackhi_epi8(v, zero);
    auto* out = reinterpret_cast<__m128i*>(to + i);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(lo, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(hi, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(hi, zero));
  }
  if (i + 8 <= n) {
    const __m128i lo = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i)), zero);
    auto* out = reinterpret_cast<__m128i*>(to + i);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(lo, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo, zero));
    i += 8;
  }
#endif
  for (; i < n; ++i) to[i] = static_cast<wchar_t>(from[i]);
}

// Whether every one of the n wide characters is in [0, 0x7F].
inline bool AllAscii(const wchar_t* p, std::size_t n) {
  std::size_t i = 0;
  unsigned any = 0;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi32(0x7F);
  __m128i outside = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Above 0x7F or negative.
    outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi32(v, limit), _mm_srai_epi32(v, 31)));
  }
  any = static_cast<unsigned>(_mm_movemask_epi8(outside));
#endif
  for (; i < n; ++i) any |= static_cast<unsigned>(p[i]) > 0x7Fu ? 1u : 0u;
  return any == 0;
}

// Narrows n wide characters, each in [0, 0x7F], into `to`.
inline void NarrowAscii(char* to, const wchar_t* from, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const auto* in = reinterpret_cast<const __m128i*>(from + i);
    const __m128i a = _mm_packs_epi32(_mm_loadu_si128(in + 0), _mm_loadu_si128(in + 1));
    const __m128i b = _mm_packs_epi32(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(a, b));
  }
  if (i + 8 <= n) {
    const auto* in = reinterpret_cast<const __m128i*>(from + i);
    const __m128i a = _mm_packs_epi32(_mm_loadu_si128(in + 0), _mm_loadu_si128(in + 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(a, a));
    i += 8;
  }
#endif
  for (; i < n; ++i) to[i] = static_cast<char>(from[i]);
}

}  // namespace Port::detail
