// The single-key DES cipher of FIPS 46 with the ECB and CBC modes of FIPS 81.
//
// The round function works on the right half rotated so that the eight
// 6-bit groups of the expansion E fall into two words, four groups each at
// bit offsets 26, 18, 10 and 2; the key schedule stores each round's 48 key
// bits in the same two-word layout, and one table per S-box holds the S-box
// output already passed through the permutation P. The initial permutation
// and its inverse are done with the usual exchanges of bit groups.
#include <array>
#include <cstring>
#include <utility>

#include "coding/DESImp.h"
#include "vexmar/messages/MsgManData.h"

namespace {

// Ciphers whole 8-byte blocks with one DES key, in ECB or CBC mode. SetKey, SetIV and SetMode only
// store their values; InitKeySchedule expands the stored key, so it has to run after SetKey and
// before Encrypt or Decrypt. Those two record the direction and hand the buffer to Crypt0, which
// walks the blocks, applies the mode and calls TransformBlock with the schedule for that
// direction. In CBC mode the object carries the chain in iv_ from one call to the next unless
// DisableBlockChainingFix was called.
constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_DES";
constexpr const char* kRevision = "$Revision: 1.7 $";

// Each S-box is stored as four rows of sixteen, so an entry is found at row * 16 + column.
constexpr unsigned char kSBox[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,   0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,   15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,   3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,   13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,   13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,   1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,   13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,   3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,   14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,   11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,   10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,   4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,   13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,   6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,   1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,   2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11},
};

// The permutation P: output bit i (1 is the most significant) is input bit kP[i-1].
constexpr unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
                                  2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25};

// Bits are numbered from 1. No multiple of 8 appears, so the lowest bit of each key byte has no
// effect on the schedule. The first 28 entries fill C, the other 28 fill D.
constexpr unsigned char kPC1[56] = {57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18,
                                    10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
                                    63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22,
                                    14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4};

// The first 24 entries pick from C (bits 1 to 28) and the last 24 from D (bits 29 to 56).
constexpr unsigned char kPC2[48] = {14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10,
                                    23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
                                    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, so C and D have made one full turn after the last round.
constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Bits of `in` (`inBits` wide, bit 1 the most significant) picked by `table`.
constexpr std::uint64_t Permute(std::uint64_t in, const unsigned char* table, int n, int inBits) {
  std::uint64_t out = 0;
  // The first table entry ends up as the highest of the n result bits. Entries must lie between 1
  // and inBits, or the shift count would be out of range.
  for (int i = 0; i < n; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
  return out;
}

using SpTable = std::array<std::array<std::uint32_t, 64>, 8>;

// kSp[j][v]: S-box j applied to the 6-bit group v, placed in its nibble and permuted by P.
constexpr SpTable BuildSpTable() {
  SpTable sp{};
  for (int j = 0; j < 8; ++j) {
    for (int v = 0; v < 64; ++v) {
      // The outer two bits of the group choose the row and the middle four the column: v = 27
      // (011011) gives row 1, column 13, which in the first S-box holds 5.
      const int row = ((v >> 4) & 2) | (v & 1);
      const int col = (v >> 1) & 15;
      // S-box 0 takes the top nibble (shift 28) and S-box 7 the lowest (shift 0), the order in
      // which P numbers its input bits.
      const std::uint64_t s = static_cast<std::uint64_t>(kSBox[j][row * 16 + col]) << (28 - 4 * j);
      sp[j][v] = static_cast<std::uint32_t>(Permute(s, kP, 32, 32));
    }
  }
  return sp;
}

// Built at compile time, so there is no start-up cost and no initialization order to respect.
constexpr SpTable kSp = BuildSpTable();

// n must be between 1 and 31, here and in Rotl, because a shift by 32 is undefined.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
constexpr std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Reads the most significant byte first whatever the host's byte order, as the bit numbering of
// DES requires. The bytes are widened before shifting so that the top one cannot overflow a signed
// int.
inline std::uint32_t Load32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void Store32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// Exchanges the bits of b under mask with the bits of a under mask << shift. With shift 4 and mask
// 0x0f0f0f0f, the high nibbles of a trade places with the low nibbles of b. Doing it twice
// restores both words, which FinalPermutation relies on.
inline void SwapBits(std::uint32_t& a, std::uint32_t& b, int shift, std::uint32_t mask) {
  const std::uint32_t t = ((a >> shift) ^ b) & mask;
  b ^= t;
  a ^= t << shift;
}

inline void InitialPermutation(std::uint32_t& l, std::uint32_t& r) {
  SwapBits(l, r, 4, 0x0f0f0f0fu);
  SwapBits(l, r, 16, 0x0000ffffu);
  SwapBits(r, l, 2, 0x33333333u);
  SwapBits(r, l, 8, 0x00ff00ffu);
  // Turning r by one bit lines up the last bits to exchange, so one mask serves both words and no
  // shift is needed; r is turned back afterwards.
  r = Rotl(r, 1);
  const std::uint32_t t = (l ^ r) & 0xaaaaaaaau;
  l ^= t;
  r ^= t;
  r = Rotr(r, 1);
}

// Undoes InitialPermutation by making the same exchanges in reverse order, each being its own
// inverse. A change to one of the two functions needs the mirrored change in the other.
inline void FinalPermutation(std::uint32_t& l, std::uint32_t& r) {
  r = Rotl(r, 1);
  const std::uint32_t t = (l ^ r) & 0xaaaaaaaau;
  l ^= t;
  r ^= t;
  r = Rotr(r, 1);
  SwapBits(r, l, 8, 0x00ff00ffu);
  SwapBits(r, l, 2, 0x33333333u);
  SwapBits(l, r, 16, 0x0000ffffu);
  SwapBits(l, r, 4, 0x0f0f0f0fu);
}

inline std::uint32_t RoundFunction(std::uint32_t r, const std::uint32_t* k) {
  // Neighbouring groups of E share two bits, so the eight cannot lie side by side in one word.
  // Rotating by 1 lines up the groups of S-boxes 1, 3, 5 and 7, and rotating by 5 those of 8, 2, 4
  // and 6.
  const std::uint32_t a = Rotr(r, 1) ^ k[0];
  const std::uint32_t b = Rotr(r, 5) ^ k[1];
  // P sends each S-box's four output bits to places of their own, so XOR simply merges the eight
  // results.
  return kSp[0][(a >> 26) & 63] ^ kSp[2][(a >> 18) & 63] ^ kSp[4][(a >> 10) & 63] ^ kSp[6][(a >> 2) & 63] ^
         kSp[7][(b >> 26) & 63] ^ kSp[1][(b >> 18) & 63] ^ kSp[3][(b >> 10) & 63] ^ kSp[5][(b >> 2) & 63];
}

// The input is read completely before anything is written, so out and in may be the same block.
// The direction depends only on the order of the round keys in schedule.
void TransformBlock(const std::uint32_t* schedule, unsigned char* out, const unsigned char* in) {
  std::uint32_t l = Load32(in);
  std::uint32_t r = Load32(in + 4);
  InitialPermutation(l, r);
  // Each pass does two rounds and updates the halves in turn, which saves swapping them after
  // every round.
  for (int round = 0; round < 16; round += 2) {
    l ^= RoundFunction(r, schedule + 2 * round);
    r ^= RoundFunction(l, schedule + 2 * round + 2);
  }
  // The halves go in as r, l because DES leaves out the swap after the last round.
  FinalPermutation(r, l);
  Store32(out, r);
  Store32(out + 4, l);
}

// The sixteen round keys of `key` in the two-word layout of RoundFunction.
void BuildSchedule(const unsigned char* key, std::uint32_t* schedule) {
  std::uint64_t k = 0;
  for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
  const std::uint64_t cd = Permute(k, kPC1, 56, 64);
  // The upper 28 bits of cd are C, the lower 28 are D.
  std::uint32_t c = static_cast<std::uint32_t>(cd >> 28) & 0x0fffffffu;
  std::uint32_t d = static_cast<std::uint32_t>(cd) & 0x0fffffffu;
  for (int round = 0; round < 16; ++round) {
    // The rotations accumulate from round to round, so the rounds must be computed in ascending
    // order.
    for (int s = 0; s < kShifts[round]; ++s) {
      c = ((c << 1) | (c >> 27)) & 0x0fffffffu;
      d = ((d << 1) | (d >> 27)) & 0x0fffffffu;
    }
    const std::uint64_t sub = Permute((std::uint64_t{c} << 28) | d, kPC2, 48, 56);
    std::uint32_t g[8];
    // Group 0 is the top six of the 48 bits (shift 42), group 7 the lowest six (shift 0).
    for (int j = 0; j < 8; ++j) g[j] = static_cast<std::uint32_t>(sub >> (42 - 6 * j)) & 63u;
    // The order 0, 2, 4, 6 here and 7, 1, 3, 5 in the next word must match the table lookups in
    // RoundFunction.
    schedule[2 * round] = (g[0] << 26) | (g[2] << 18) | (g[4] << 10) | (g[6] << 2);
    schedule[2 * round + 1] = (g[7] << 26) | (g[1] << 18) | (g[3] << 10) | (g[5] << 2);
  }
}

inline void Xor8(unsigned char* out, const unsigned char* a, const unsigned char* b) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

// Short input is padded with zeros and long input is cut at size; a null from leaves to all zero
// whatever n says.
void CopyFirst(unsigned char* to, const unsigned char* from, unsigned n, unsigned size) {
  std::memset(to, 0, size);
  if (from != nullptr) std::memcpy(to, from, n < size ? n : size);
}

}  // namespace

Port_DES::~Port_DES() = default;

// The caller owns the returned object.
Port_DES* Port_DES::Create() { return new Port_DES_Imp(); }

// Stops at the first character that is not a hex digit, the terminating zero included, and leaves
// the remaining output bytes as they were. A lone last digit becomes a high nibble: "1a2" with n =
// 4 writes 1a and 20 only.
void Port_DES::CvtHex2Bin(unsigned char* out, unsigned n, const char* hex) {
  if (out == nullptr || hex == nullptr) return;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (unsigned i = 0; i < n; ++i) {
    const int high = digit(hex[2 * i]);
    if (high < 0) return;
    const int low = digit(hex[2 * i + 1]);
    if (low < 0) {
      out[i] = static_cast<unsigned char>(high << 4);
      return;
    }
    out[i] = static_cast<unsigned char>((high << 4) | low);
  }
}

// Expands the initial key_ at once so that schedule_ agrees with it from the start.
Port_DES_Imp::Port_DES_Imp() { InitKeySchedule(); }

Port_DES_Imp::~Port_DES_Imp() { std::memset(schedule_, 0, sizeof schedule_); }

// The copy takes over key, schedule, mode, direction and the current chain, then runs
// independently; the caller owns it.
Port_DES* Port_DES_Imp::Clone() const { return new Port_DES_Imp(*this); }

// Only stores the key; ciphering goes on with the old round keys until InitKeySchedule is called.
void Port_DES_Imp::SetKey(const unsigned char* key, unsigned n) { CopyFirst(key_, key, n, 8); }

void Port_DES_Imp::ClrKey() { std::memset(key_, 0, sizeof key_); }

// Crypt0 may replace this value after a CBC call, so set it again before starting an unrelated
// message.
void Port_DES_Imp::SetIV(const unsigned char* iv, unsigned n) { CopyFirst(iv_, iv, n, 8); }

void Port_DES_Imp::ClrIV() { std::memset(iv_, 0, sizeof iv_); }

// From here on each CBC call starts from the same iv_ instead of continuing the previous call's
// chain.
void Port_DES_Imp::DisableBlockChainingFix() { chainingFix_ = false; }

void Port_DES_Imp::SetMode(DES_MODE mode) { mode_ = mode; }

void Port_DES_Imp::InitKeySchedule() {
  BuildSchedule(key_, schedule_[0]);
  for (int round = 0; round < 16; ++round) {
    // Decryption uses the round keys backwards, but the two words of a round keep their order:
    // round 0 takes words 30 and 31.
    schedule_[1][2 * round] = schedule_[0][2 * (15 - round)];
    schedule_[1][2 * round + 1] = schedule_[0][2 * (15 - round) + 1];
  }
}

void Port_DES_Imp::SetDebug() { debug_ = true; }

void Port_DES_Imp::Encrypt(unsigned char* out, const unsigned char* in, std::size_t n) {
  // The direction stays set after the call, so a later direct Crypt or Crypt0 follows it.
  encrypting_ = true;
  if (debug_)
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueDebug("Port_DES::%s() : %s mode, %llu bytes.\n", "Encrypt", mode_ == ECB ? "ECB" : "CBC",
                    static_cast<unsigned long long>(n));
  Crypt0(out, in, n);
}

void Port_DES_Imp::Decrypt(unsigned char* out, const unsigned char* in, std::size_t n) {
  encrypting_ = false;
  if (debug_)
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueDebug("Port_DES::%s() : %s mode, %llu bytes.\n", "Decrypt", mode_ == ECB ? "ECB" : "CBC",
                    static_cast<unsigned long long>(n));
  Crypt0(out, in, n);
}

// Ignores mode and vector. DESMultiple's CascadeBlocks calls it with the same buffer for input and
// output.
void Port_DES_Imp::Crypt(unsigned char* out, const unsigned char* in) {
  TransformBlock(schedule_[encrypting_ ? 0 : 1], out, in);
}

void Port_DES_Imp::Crypt0(unsigned char* out, const unsigned char* in, std::size_t n) {
  if (out == nullptr || in == nullptr) return;
  const std::uint32_t* schedule = schedule_[encrypting_ ? 0 : 1];
  // Rounds down to a multiple of 8: n = 20 gives 16.
  const std::size_t whole = n & ~std::size_t{7};
  if (mode_ == ECB) {
    for (std::size_t i = 0; i < whole; i += 8) TransformBlock(schedule, out + i, in + i);
  } else {
    unsigned char chain[8];
    std::memcpy(chain, iv_, 8);
    for (std::size_t i = 0; i < whole; i += 8) {
      unsigned char block[8];
      if (encrypting_) {
        Xor8(block, in + i, chain);
        TransformBlock(schedule, out + i, block);
        // The next block is chained to the ciphertext just produced.
        std::memcpy(chain, out + i, 8);
      } else {
        std::memcpy(block, in + i, 8);  // the input may be the output
        TransformBlock(schedule, out + i, block);
        Xor8(out + i, out + i, chain);
        // When decrypting, the chain is the ciphertext that was read, taken from the copy because
        // out may have overwritten it.
        std::memcpy(chain, block, 8);
      }
    }
    // Keeping the last ciphertext block lets a message be passed in several calls, in pieces that
    // are multiples of 8 bytes, with the same result as one call.
    if (chainingFix_) std::memcpy(iv_, chain, 8);
  }
  // Bytes after the last whole block are passed on unciphered; with n = 20 these are the last 4.
  // In place they are already there.
  if (out != in && whole < n) std::memmove(out + whole, in + whole, n - whole);
}
