// DES over 16 MiB: ECB, CBC and the three-key cascade beside the OpenSSL
// single-block and CBC calls on the same keys and data.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/des.h>

#include <cstring>
#include <memory>
#include <vector>

#include "vexmar/coding/DES.h"

namespace {

// 16777216 bytes, a multiple of the 8-byte DES block. The block loops below step by 8 without
// handling a remainder.
constexpr std::size_t kSize = 16u << 20;
// Three 8-byte keys in a row; the single-key cases use the first. Not const, because the casts to
// DES_cblock* below could not drop the qualifier.
unsigned char kKeys[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x23, 0x45, 0x67, 0x89,
                                     0xab, 0xcd, 0xef, 0x01, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23};
constexpr unsigned char kIV[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef};

// One buffer for all cases, encrypted in place. Each iteration, and each later case, therefore
// starts from the previous ciphertext instead of the initial pattern.
std::vector<unsigned char>& Data() {
  static std::vector<unsigned char> data = [] {
    std::vector<unsigned char> d(kSize);
    // The shift moves the 256-byte pattern on by one every 512 bytes: byte 0 is 0, while byte 512
    // is 67072 + 1, whose low byte is 1.
    for (std::size_t i = 0; i < kSize; ++i) d[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
    return d;
  }();
  return data;
}

// Throughput over the whole buffer, and the allowed time ratio to the anchor. The anchors pass 0
// and publish no bound.
void Finish(benchmark::State& state, double bound) {
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(kSize));
  if (bound > 0) state.counters["max_ratio"] = bound;
}

// Shared by ECB and CBC. Key, IV and mode are set and the key schedule is built once before the
// loop, so only Encrypt is timed, as in the anchors.
void OursSingle(benchmark::State& state, Port_DES::DES_MODE mode) {
  std::unique_ptr<Port_DES> des(Port_DES::Create());
  des->SetKey(kKeys, 8);
  des->SetIV(kIV, 8);
  des->SetMode(mode);
  des->InitKeySchedule();
  auto& data = Data();
  for (auto _ : state) {
    des->Encrypt(data.data(), data.data(), data.size());
    benchmark::ClobberMemory();
  }
  Finish(state, 1.3);
}

void EcbOurs(benchmark::State& state) { OursSingle(state, Port_DES::ECB); }
BENCHMARK(EcbOurs)->Name("des_ecb/ours")->Unit(benchmark::kMillisecond);

void EcbAnchor(benchmark::State& state) {
  DES_key_schedule ks;
  // The unchecked call tests neither key parity nor weak keys, so it has no result to look at.
  DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKeys), &ks);
  auto& data = Data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < data.size(); i += 8) {
      auto* block = reinterpret_cast<DES_cblock*>(data.data() + i);
      // This call handles a single 8-byte block, so the anchor pays for one call a block, where
      // ours passes the whole buffer at once.
      DES_ecb_encrypt(block, block, &ks, DES_ENCRYPT);
    }
    benchmark::ClobberMemory();
  }
  Finish(state, 0);
}
BENCHMARK(EcbAnchor)->Name("des_ecb/anchor")->Unit(benchmark::kMillisecond);

void CbcOurs(benchmark::State& state) { OursSingle(state, Port_DES::CBC); }
BENCHMARK(CbcOurs)->Name("des_cbc/ours")->Unit(benchmark::kMillisecond);

void CbcAnchor(benchmark::State& state) {
  DES_key_schedule ks;
  DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKeys), &ks);
  DES_cblock iv;
  // A writable copy is needed: DES_ncbc_encrypt stores the last ciphertext block back into iv.
  // Each iteration thus continues the chain of the one before.
  std::memcpy(iv, kIV, 8);
  auto& data = Data();
  for (auto _ : state) {
    DES_ncbc_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &ks, &iv, DES_ENCRYPT);
    benchmark::ClobberMemory();
  }
  Finish(state, 0);
}
BENCHMARK(CbcAnchor)->Name("des_cbc/anchor")->Unit(benchmark::kMillisecond);

void TripleOurs(benchmark::State& state) {
  std::unique_ptr<Port_DESMultiple> des(Port_DESMultiple::Create());
  // The number of keys is set before the key itself, whose 24 bytes are 3 * 8.
  des->SetNumKeys(3, 0);
  des->SetKey(kKeys, 24);
  des->SetMode(Port_DES::ECB);
  des->InitKeySchedule();
  auto& data = Data();
  for (auto _ : state) {
    des->Encrypt(data.data(), data.data(), data.size());
    benchmark::ClobberMemory();
  }
  Finish(state, 1.3);
}
BENCHMARK(TripleOurs)->Name("des_ede3/ours")->Unit(benchmark::kMillisecond);

void TripleAnchor(benchmark::State& state) {
  DES_key_schedule k1, k2, k3;
  DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKeys), &k1);
  DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKeys + 8), &k2);
  DES_set_key_unchecked(reinterpret_cast<DES_cblock*>(kKeys + 16), &k3);
  auto& data = Data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < data.size(); i += 8) {
      auto* block = reinterpret_cast<DES_cblock*>(data.data() + i);
      // Encrypts with k1, decrypts with k2 and encrypts with k3, block by block. The keys must be
      // taken from kKeys in the same order that SetKey receives them.
      DES_ecb3_encrypt(block, block, &k1, &k2, &k3, DES_ENCRYPT);
    }
    benchmark::ClobberMemory();
  }
  Finish(state, 0);
}
BENCHMARK(TripleAnchor)->Name("des_ede3/anchor")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
