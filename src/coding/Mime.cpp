// The Base64 coder of Port_Compress. Both directions go through tables of
// character pairs (12 bits a pair), built when the alphabets are installed.
#include <bit>
#include <cstring>

#include "coding/CompressMessages.h"
#include "coding/MimeTables.h"
#include "vexmar/coding/Compress.h"

namespace Port::detail {
namespace {

// Converts bytes to Base64 text and back. MimeReset copies the alphabets into the object and
// selects the matching pair tables; MimeEncode and MimeDecode only read these, so pairs_ must be
// set before either runs. Both handle the bulk of the data with 64-bit words on little-endian
// hosts, then single groups, then an incomplete last group through the single-character tables.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The tables have 128 entries because MimeReset copies that many. Characters outside the alphabet,
// "=" among them, keep the decode value 0, so they are not reported as errors.
struct DefaultTables {
  unsigned char encode[128] = {};
  unsigned char decode[128] = {};
  DefaultTables() {
    for (int i = 0; i < 64; ++i) {
      encode[i] = static_cast<unsigned char>(kAlphabet[i]);
      decode[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    }
  }
};

// Built on the first call; the language makes that initialization thread-safe.
const DefaultTables& Defaults() {
  static const DefaultTables tables;
  return tables;
}

}  // namespace

std::shared_ptr<const MimePairTables> BuildMimePairTables(const unsigned char* enc, const unsigned char* dec) {
  auto tables = std::make_shared<MimePairTables>();
  // The first character of a pair sits in the low byte, so a little-endian store writes the two in
  // text order. With the default alphabet v = 0x4d6 splits into 19 and 22, "T" and "W", and gives
  // 0x5754.
  for (unsigned v = 0; v < 4096; ++v)
    tables->encode[v] = static_cast<std::uint16_t>(enc[v >> 6] | (enc[v & 63] << 8));
  for (unsigned c1 = 0; c1 < 256; ++c1) {
    // The single-character table covers only codes below 128; higher ones count as 0. The mask
    // keeps a custom table's values within six bits.
    const unsigned low = c1 < 128 ? (dec[c1] & 63u) : 0u;
    for (unsigned c0 = 0; c0 < 256; ++c0) {
      const unsigned high = c0 < 128 ? (dec[c0] & 63u) : 0u;
      // The index has the first character in its low byte, which is what a little-endian load of
      // two characters yields.
      tables->decode[c0 | (c1 << 8)] = static_cast<std::uint16_t>((high << 6) | low);
    }
  }
  return tables;
}

// One table set is shared by all users of the default alphabets, so it is built only once.
const std::shared_ptr<const MimePairTables>& DefaultMimePairTables() {
  static const std::shared_ptr<const MimePairTables> tables =
      BuildMimePairTables(Defaults().encode, Defaults().decode);
  return tables;
}

const unsigned char* DefaultMimeEncodeTable() { return Defaults().encode; }
const unsigned char* DefaultMimeDecodeTable() { return Defaults().decode; }

}  // namespace Port::detail

namespace {

using Port::detail::SizeArg;

// The text of `ibuf`: up to its first zero byte, at most `ibufsz` bytes.
std::size_t TextLength(const unsigned char* ibuf, std::size_t ibufsz) {
  // A zero byte ends the text early; without one the whole buffer counts.
  const void* zero = std::memchr(ibuf, 0, ibufsz);
  return zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - ibuf) : ibufsz;
}

// The bytes a text of `length` characters decodes to: 3 a group of four,
// one or two fewer when the text ends in "=" or "==".
std::size_t DecodedCount(const unsigned char* text, std::size_t length) {
  if (length == 0) return 0;
  // An incomplete last group counts as a full one. Eight characters ending in "==" give 6 - 2 = 4
  // bytes.
  std::size_t count = 3 * ((length + 3) / 4);
  if (text[length - 1] == '=') count -= (length >= 2 && text[length - 2] == '=') ? 2 : 1;
  return count;
}

// The word-at-a-time loops depend on this byte order; other hosts use the group loops, with the
// same result.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// memcpy permits unaligned addresses, which a pointer cast would not.
inline std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Store64(unsigned char* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

inline void StoreGroup(unsigned char* out, std::uint32_t v) {
  out[0] = static_cast<unsigned char>(v >> 16);
  out[1] = static_cast<unsigned char>(v >> 8);
  out[2] = static_cast<unsigned char>(v);
}

}  // namespace

void Port_Compress::MimeReset(const unsigned char* enc, const unsigned char* dec) {
  // Either table may be null and then falls back to its default on its own. A table that is given
  // must have 128 readable bytes.
  std::memcpy(encodeTable_, enc != nullptr ? enc : Port::detail::DefaultMimeEncodeTable(), 128);
  std::memcpy(decodeTable_, dec != nullptr ? dec : Port::detail::DefaultMimeDecodeTable(), 128);
  if (enc == nullptr && dec == nullptr)
    pairs_ = Port::detail::DefaultMimePairTables();
  else
    pairs_ = Port::detail::BuildMimePairTables(encodeTable_, decodeTable_);
}

void Port_Compress::MimeReset() { MimeReset(nullptr, nullptr); }

std::size_t Port_Compress::MimeEncode(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                                      std::size_t ibufsz) const {
  // Empty input yields an empty string rather than leaving obuf unset.
  if (obuf != nullptr && obufsz > 0 && (ibuf == nullptr || ibufsz == 0)) obuf[0] = 0;
  if (obuf == nullptr || ibuf == nullptr || ibufsz == 0) return 0;
  const std::size_t groups = (ibufsz + 2) / 3;
  // Four characters per started group of three bytes, plus the terminating zero: 4 input bytes
  // need 2 * 4 + 1 = 9.
  const std::size_t needed = 4 * groups + 1;
  // The first test catches sizes for which needed would have wrapped around.
  if (groups > (static_cast<std::size_t>(-1) - 1) / 4 || obufsz < needed) {
    Port::detail::CompressMessage(__LINE__).issueError(
        "Port_Compress::MimeEncode() obufsz is too small (%d), it should be at least %d.\n", SizeArg(obufsz),
        SizeArg(needed));
    if (obufsz > 0) obuf[0] = 0;
    return 0;
  }
  const std::uint16_t* pairs = pairs_->encode;
  const std::size_t whole = ibufsz / 3;
  unsigned char* out = obuf;
  const unsigned char* in = ibuf;
  std::size_t g = 0;
  if constexpr (kLittleEndian) {
    // Two groups at a time: eight bytes read, six used; eight characters written.
    for (; g + 2 < whole; g += 2, in += 6, out += 8) {
      // The loop condition leaves at least three whole groups, nine bytes, so reading eight stays
      // inside the input. The swap puts the first byte on top, and the 48 bits used then split
      // into four 12-bit indexes at bits 52, 40, 28 and 16.
      const std::uint64_t w = __builtin_bswap64(Load64(in));
      Store64(out, std::uint64_t{pairs[(w >> 52) & 4095]} | (std::uint64_t{pairs[(w >> 40) & 4095]} << 16) |
                       (std::uint64_t{pairs[(w >> 28) & 4095]} << 32) | (std::uint64_t{pairs[(w >> 16) & 4095]} << 48));
    }
  }
  for (; g < whole; ++g, in += 3, out += 4) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    const std::uint16_t a = pairs[v >> 12];
    const std::uint16_t b = pairs[v & 4095];
    out[0] = static_cast<unsigned char>(a);
    out[1] = static_cast<unsigned char>(a >> 8);
    out[2] = static_cast<unsigned char>(b);
    out[3] = static_cast<unsigned char>(b >> 8);
  }
  const std::size_t rest = ibufsz - 3 * whole;
  if (rest > 0) {
    // One or two bytes remain; absent ones count as zero bits and their characters become "=".
    // With the default alphabet a single byte 0x4d gives "TQ==".
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0u);
    out[0] = encodeTable_[(v >> 18) & 63];
    out[1] = encodeTable_[(v >> 12) & 63];
    out[2] = rest == 2 ? encodeTable_[(v >> 6) & 63] : '=';
    out[3] = '=';
    out += 4;
  }
  *out = 0;
  // The terminating zero is not counted.
  return 4 * groups;
}

std::size_t Port_Compress::MimeDecode(unsigned char* obuf, std::size_t obufsz, const unsigned char* ibuf,
                                      std::size_t ibufsz) const {
  if (obuf == nullptr || ibuf == nullptr) return 0;
  const std::size_t length = TextLength(ibuf, ibufsz);
  // Room is required for as many bytes as the text has characters, more than the decoded data
  // usually needs. On failure obuf is left untouched.
  if (length > obufsz) {
    Port::detail::CompressMessage(__LINE__).issueError(
        "Port_Compress::MimeDecode() obufsz is too small (%d), it should be at least %d.\n", SizeArg(obufsz),
        SizeArg(length));
    return 0;
  }
  if (length == 0) return 0;
  const std::uint16_t* pairs = pairs_->decode;
  const std::size_t whole = length / 4;
  const unsigned char* in = ibuf;
  std::size_t at = 0;  // output position
  std::size_t g = 0;
  if constexpr (kLittleEndian) {
    // Two groups at a time: the eight characters read as one word, whose
    // 16-bit parts are the pair tables' indexes; six bytes and two zero
    // bytes written.
    for (; g + 4 <= whole && at + 14 <= obufsz; g += 4, in += 16, at += 12) {
      const std::uint64_t w = Load64(in);
      const std::uint64_t x = Load64(in + 8);
      // Two 12-bit pairs make the 24 bits of one group.
      const std::uint64_t a = (std::uint64_t{pairs[w & 0xffff]} << 12) | pairs[(w >> 16) & 0xffff];
      const std::uint64_t b = (std::uint64_t{pairs[(w >> 32) & 0xffff]} << 12) | pairs[w >> 48];
      const std::uint64_t c = (std::uint64_t{pairs[x & 0xffff]} << 12) | pairs[(x >> 16) & 0xffff];
      const std::uint64_t d = (std::uint64_t{pairs[(x >> 32) & 0xffff]} << 12) | pairs[x >> 48];
      // The 48 data bits are moved to the top of the word, so that after the swap they come first
      // in memory in the right order, followed by the two zero bytes.
      Store64(obuf + at, __builtin_bswap64(((a << 24) | b) << 16));
      // Starts at offset 6 and so overwrites the zero bytes of the store before it. It ends at at
      // + 14, the bound tested by the loop.
      Store64(obuf + at + 6, __builtin_bswap64(((c << 24) | d) << 16));
    }
    for (; g + 2 <= whole && at + 8 <= obufsz; g += 2, in += 8, at += 6) {
      const std::uint64_t w = Load64(in);
      const std::uint64_t a = (std::uint64_t{pairs[w & 0xffff]} << 12) | pairs[(w >> 16) & 0xffff];
      const std::uint64_t b = (std::uint64_t{pairs[(w >> 32) & 0xffff]} << 12) | pairs[w >> 48];
      Store64(obuf + at, __builtin_bswap64(((a << 24) | b) << 16));
    }
  }
  // Whole groups, each followed by a zero byte that the next group overwrites.
  for (; g < whole; ++g, in += 4, at += 3) {
    // With the default alphabet "TWFu" gives the pairs 0x4d6 and 0x16e, joined to 0x4d616e.
    const std::uint32_t v = (std::uint32_t{pairs[in[0] | (in[1] << 8)]} << 12) | pairs[in[2] | (in[3] << 8)];
    if (at + 4 <= obufsz) {
      StoreGroup(obuf + at, v);
      obuf[at + 3] = 0;
    } else {
      for (std::size_t k = 0; k < 4 && at + k < obufsz; ++k)
        obuf[at + k] = k < 3 ? static_cast<unsigned char>(v >> (16 - 8 * k)) : 0;
    }
  }
  // One to three characters are left when the text length is not a multiple of four.
  const std::size_t rest = length - 4 * whole;
  if (rest > 0) {
    unsigned char group[4] = {0, 0, 0, 0};  // characters beyond the text decode as 0
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const unsigned c = k < rest ? in[k] : 0u;
      v = (v << 6) | (k < rest && c < 128 ? (decodeTable_[c] & 63u) : 0u);
    }
    StoreGroup(group, v);
    // The bound matters for short text: one character with obufsz 1 may write only one byte.
    for (std::size_t k = 0; k < 4 && at + k < obufsz; ++k) obuf[at + k] = group[k];
    at += 3;
  }
  // Padding was decoded as zero bits and written like data; only the count leaves it out, so
  // "TQ==" returns 1.
  const std::size_t count = DecodedCount(ibuf, length);
  // An incomplete group counts as three bytes, which can exceed a small buffer: one character with
  // obufsz 1 counts 3 and returns 1.
  return count < obufsz ? count : obufsz;
}
