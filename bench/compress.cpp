// Port_Compress: Base64 of 48 KiB beside a straightforward table coder (the
// pair tables must be 1.5x faster), OpenSSL's EVP_EncodeBlock and
// EVP_DecodeBlock (no slower) and memcpy (the limit, shown without bound);
// records of 64854-byte text chunks beside zlib's compress2 at level 9 and
// uncompress on the same chunk.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vexmar/coding/Compress.h"

namespace {

// A multiple of 3, so Base64 needs no padding: 49152 bytes are 16384 groups and become 65536
// characters. PlainEncode and PlainDecode depend on this, as they handle whole groups only.
constexpr std::size_t kMimeBytes = 48 * 1024;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Input of the encoders. The fixed seed gives the same bytes in every run, so results stay
// comparable between runs.
const std::vector<unsigned char>& Binary() {
  static const std::vector<unsigned char> data = [] {
    std::mt19937 rng(4);
    std::vector<unsigned char> d(kMimeBytes);
    for (auto& b : d) b = static_cast<unsigned char>(rng());
    return d;
  }();
  return data;
}

const std::vector<unsigned char>& Text() {
  static const std::vector<unsigned char> text = [] {
    // Four characters for each three bytes, plus one for the NUL that EVP_EncodeBlock writes after
    // the text: 49152 / 3 * 4 + 1 = 65537. The pop_back below drops that NUL again, because the
    // decoders must see only the 65536 characters.
    std::vector<unsigned char> t(Binary().size() / 3 * 4 + 1);
    EVP_EncodeBlock(t.data(), Binary().data(), static_cast<int>(Binary().size()));
    t.pop_back();
    return t;
  }();
  return text;
}

// The coder one writes first: a character at a time through the alphabet.
std::size_t PlainEncode(unsigned char* out, const unsigned char* in, std::size_t n) {
  std::size_t o = 0;
  // Stops before an incomplete group: with n = 4 only the first three bytes are encoded. No
  // padding is ever written, so n must be a multiple of 3 for a full result.
  for (std::size_t i = 0; i + 2 < n; i += 3) {
    // Splits 24 bits into four 6-bit indexes. The bytes 0x4d 0x61 0x6e ("Man") give 19, 22, 5 and
    // 46, which are "TWFu" in the alphabet.
    out[o++] = kAlphabet[in[i] >> 2];
    out[o++] = kAlphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
    out[o++] = kAlphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)];
    out[o++] = kAlphabet[in[i + 2] & 63];
  }
  // Terminates the text as EVP_EncodeBlock does. The NUL is not counted in the returned length,
  // but the output needs room for it.
  out[o] = 0;
  return o;
}

std::size_t PlainDecode(unsigned char* out, const unsigned char* in, std::size_t n) {
  static const auto table = [] {
    // Inverse of kAlphabet, built once. Characters outside the alphabet, '=' among them, stay 0
    // and so decode like 'A'; there is no error path, and the input must be plain unpadded Base64.
    std::vector<unsigned char> t(256, 0);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    return t;
  }();
  std::size_t o = 0;
  for (std::size_t i = 0; i + 3 < n; i += 4) {
    // Joins four 6-bit values into 24 bits, first character highest. "TWFu" looks up as 19, 22, 5
    // and 46, which makes 0x4d616e, and the three shifts below take it apart into 0x4d, 0x61 and
    // 0x6e.
    const unsigned v = (table[in[i]] << 18) | (table[in[i + 1]] << 12) | (table[in[i + 2]] << 6) | table[in[i + 3]];
    out[o++] = static_cast<unsigned char>(v >> 16);
    out[o++] = static_cast<unsigned char>(v >> 8);
    out[o++] = static_cast<unsigned char>(v);
  }
  return o;
}

// Sets the throughput for n bytes an iteration and publishes the bound. A bound of 0 means none,
// so no max_ratio counter appears; anchors and the memcpy comparisons use that.
void Bytes(benchmark::State& state, std::size_t n, double bound) {
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * n));
  if (bound > 0) state.counters["max_ratio"] = bound;
}

// Runs fn once an iteration. DoNotOptimize keeps its result alive and ClobberMemory makes the
// compiler treat the output buffer as read, so the stores into it cannot be removed as dead.
template <class Fn>
void Loop(benchmark::State& state, Fn fn) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn());
    benchmark::ClobberMemory();
  }
}

// Output buffer shared by all the MIME cases, so both sides of a pair write to the same memory.
// Its 98304 bytes hold the longest result, 65536 characters and a NUL.
std::vector<unsigned char>& Out() {
  static std::vector<unsigned char> out(kMimeBytes * 2);
  return out;
}

// One body for three registrations that differ only in the bound, so that each anchor has a
// counterpart of its own to be compared with.
void EncodeOurs(benchmark::State& state, double bound) {
  Port_Compress c;
  Loop(state, [&] { return c.MimeEncode(Out().data(), Out().size(), Binary().data(), Binary().size()); });
  Bytes(state, kMimeBytes, bound);
}

void DecodeOurs(benchmark::State& state, double bound) {
  Port_Compress c;
  Loop(state, [&] { return c.MimeDecode(Out().data(), Out().size(), Text().data(), Text().size()); });
  Bytes(state, kMimeBytes, bound);
}

void EncodeVsTable(benchmark::State& s) { EncodeOurs(s, 1 / 1.5); }
void EncodeVsEvp(benchmark::State& s) { EncodeOurs(s, 1.0); }
void EncodeVsMemcpy(benchmark::State& s) { EncodeOurs(s, 0); }
void DecodeVsTable(benchmark::State& s) { DecodeOurs(s, 1 / 1.5); }
void DecodeVsEvp(benchmark::State& s) { DecodeOurs(s, 1.0); }
void DecodeVsMemcpy(benchmark::State& s) { DecodeOurs(s, 0); }

void EncodeTable(benchmark::State& state) {
  Loop(state, [] { return PlainEncode(Out().data(), Binary().data(), Binary().size()); });
  Bytes(state, kMimeBytes, 0);
}
void EncodeEvp(benchmark::State& state) {
  Loop(state, [] { return EVP_EncodeBlock(Out().data(), Binary().data(), static_cast<int>(Binary().size())); });
  Bytes(state, kMimeBytes, 0);
}
void EncodeMemcpy(benchmark::State& state) {
  // Copies as many bytes as an encoder writes, 65536, while the throughput below counts the 49152
  // input bytes, as in the other encode cases.
  Loop(state, [] { return std::memcpy(Out().data(), Text().data(), Text().size()); });
  Bytes(state, kMimeBytes, 0);
}
void DecodeTable(benchmark::State& state) {
  Loop(state, [] { return PlainDecode(Out().data(), Text().data(), Text().size()); });
  Bytes(state, kMimeBytes, 0);
}
void DecodeEvp(benchmark::State& state) {
  Loop(state, [] { return EVP_DecodeBlock(Out().data(), Text().data(), static_cast<int>(Text().size())); });
  Bytes(state, kMimeBytes, 0);
}
void DecodeMemcpy(benchmark::State& state) {
  // Copies the decoded size, 49152 bytes, since that is what a decoder writes.
  Loop(state, [] { return std::memcpy(Out().data(), Text().data(), Binary().size()); });
  Bytes(state, kMimeBytes, 0);
}

// A pair shares the name before the slash, with "ours" and "anchor" after it. The prefixes must
// stay equal within a pair and differ between pairs.
BENCHMARK(EncodeVsTable)->Name("mime_encode/ours");
BENCHMARK(EncodeTable)->Name("mime_encode/anchor");
BENCHMARK(EncodeVsEvp)->Name("mime_encode_evp/ours");
BENCHMARK(EncodeEvp)->Name("mime_encode_evp/anchor");
BENCHMARK(EncodeVsMemcpy)->Name("mime_encode_memcpy/ours");
BENCHMARK(EncodeMemcpy)->Name("mime_encode_memcpy/anchor");
BENCHMARK(DecodeVsTable)->Name("mime_decode/ours");
BENCHMARK(DecodeTable)->Name("mime_decode/anchor");
BENCHMARK(DecodeVsEvp)->Name("mime_decode_evp/ours");
BENCHMARK(DecodeEvp)->Name("mime_decode_evp/anchor");
BENCHMARK(DecodeVsMemcpy)->Name("mime_decode_memcpy/ours");
BENCHMARK(DecodeMemcpy)->Name("mime_decode_memcpy/anchor");

// A 64854-byte chunk of text: words and numbers, as text files are.
const std::vector<unsigned char>& Chunk() {
  static const std::vector<unsigned char> chunk = [] {
    std::mt19937 rng(9);
    const char* words[] = {"module ", "signal ", "wire ", "input ", "output ", "assign ", "begin ", "end\n"};
    std::string s;
    // The last word or number may run past the limit, so the resize below cuts the text to exactly
    // kChunkBytes.
    while (s.size() < Port_Compress::kChunkBytes) {
      s += words[rng() % 8];
      if (rng() % 4 == 0) s += std::to_string(rng() % 1000) + " ";
    }
    s.resize(Port_Compress::kChunkBytes);
    return std::vector<unsigned char>(s.begin(), s.end());
  }();
  return chunk;
}

void CompressOurs(benchmark::State& state) {
  Port_Compress c;
  // Allocated before the loop, at the size the class itself asks for, so the allocation is not
  // timed.
  std::vector<unsigned char> out(Port_Compress::GetDataBufferSize());
  Loop(state, [&] { return c.Compress(out.data(), out.size(), Chunk().data(), Chunk().size()); });
  Bytes(state, Chunk().size(), 1.05);
}
void CompressAnchor(benchmark::State& state) {
  std::vector<unsigned char> out(Port_Compress::GetDataBufferSize());
  Loop(state, [&] {
    // compress2 reads n as the room available and overwrites it with the compressed length, so it
    // must be set afresh in each iteration. Left outside the loop, the second call would see only
    // the first result's length as its room.
    uLongf n = out.size();
    return compress2(out.data(), &n, Chunk().data(), Chunk().size(), 9);
  });
  Bytes(state, Chunk().size(), 0);
}

// Compresses the chunk once and trims the buffer to the returned length. Both decompression cases
// call this before their loop, so they work on the same compressed data and its making is not
// timed.
std::vector<unsigned char> RecordOfChunk() {
  Port_Compress c;
  std::vector<unsigned char> out(Port_Compress::GetDataBufferSize());
  out.resize(c.Compress(out.data(), out.size(), Chunk().data(), Chunk().size()));
  return out;
}

void UnCompressOurs(benchmark::State& state) {
  const std::vector<unsigned char> record = RecordOfChunk();
  Port_Compress c;
  std::vector<unsigned char> out(Chunk().size());
  Loop(state, [&] { return c.UnCompress(out.data(), out.size(), record.data(), record.size()); });
  Bytes(state, Chunk().size(), 1.05);
}
void UnCompressAnchor(benchmark::State& state) {
  const std::vector<unsigned char> record = RecordOfChunk();
  std::vector<unsigned char> out(Chunk().size());
  Loop(state, [&] {
    uLongf n = out.size();
    // zlib gets the record without its first 24 bytes, which are not part of the compressed
    // stream. If the layout of the record changes, this offset must change with it.
    return uncompress(out.data(), &n, record.data() + 24, record.size() - 24);
  });
  Bytes(state, Chunk().size(), 0);
}

BENCHMARK(CompressOurs)->Name("compress_chunk/ours");
BENCHMARK(CompressAnchor)->Name("compress_chunk/anchor");
BENCHMARK(UnCompressOurs)->Name("uncompress_chunk/ours");
BENCHMARK(UnCompressAnchor)->Name("uncompress_chunk/anchor");

}  // namespace

BENCHMARK_MAIN();
