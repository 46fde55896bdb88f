// Key material and the ciphers of Port_Compress.
//
// The default key material is 1024 bytes: the DES key first, then 127 blocks
// that are the DES (ECB) encryption of the block numbers 1 to 127, each
// written as an 8-byte big-endian number, under that key. The DES key comes
// from the setting "VMR_COMPRESS_KEY" (16 hexadecimal digits), read once per
// process; unset or malformed, the built-in key below is used, so records
// written with the built-in key stay readable.
//
// Version 3.0 uses a keyed byte scrambler instead of DES: byte i is XORed
// with key[i mod L] and with a running byte s, s0 = 0xa5 and
// s(i+1) = (29 s(i) + key[7i mod L] + 1) mod 256, where L is the key length.
// It is its own inverse. It hides text from a casual look and is no cipher.
#include <cstring>
#include <memory>

#include "coding/CompressMessages.h"
#include "platform/Environment.h"
#include "vexmar/coding/Compress.h"
#include "vexmar/coding/DES.h"

namespace {

constexpr const char* kKeySetting = "VMR_COMPRESS_KEY";
constexpr const char* kBuiltInKey = "5e2b8c41d7a9f036";

bool IsHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the first 16 of the `n` characters of `text` are hexadecimal digits.
bool HoldsDesKey(const unsigned char* text, std::size_t n) {
  if (text == nullptr || n < 16) return false;
  for (std::size_t i = 0; i < 16; ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

struct KeyMaterial {
  unsigned char bytes[Port_Compress::kKeyBytes] = {};
};

void DeriveMaterial(const char* hexKey, KeyMaterial& material) {
  Port_DES::CvtHex2Bin(material.bytes, 8, hexKey);
  std::unique_ptr<Port_DES> des(Port_DES::Create());
  des->SetKey(material.bytes, 8);
  des->SetMode(Port_DES::ECB);
  des->InitKeySchedule();
  for (std::size_t block = 1; block < Port_Compress::kKeyBytes / 8; ++block) {
    unsigned char number[8] = {};
    for (int i = 0; i < 8; ++i) number[7 - i] = static_cast<unsigned char>(block >> (8 * i));
    des->Encrypt(material.bytes + 8 * block, number, 8);
  }
}

const KeyMaterial& DefaultKeyMaterial() {
  static const KeyMaterial material = [] {
    KeyMaterial m;
    const char* value = Port::platform::getEnvironmentVariable(kKeySetting);
    const bool set = Port::platform::isEnvironmentVariableSet(kKeySetting);
    const bool usable = value != nullptr && std::strlen(value) == 16 &&
                        HoldsDesKey(reinterpret_cast<const unsigned char*>(value), 16);
    if (set && !usable)
      Port::detail::CompressMessage(__LINE__).issueError(
          "The setting %s is not 16 hexadecimal digits; the built-in key is used.\n", kKeySetting);
    DeriveMaterial(usable ? value : kBuiltInKey, m);
    return m;
  }();
  return material;
}

void Scramble(unsigned char* data, std::size_t n, const unsigned char* key, std::size_t length) {
  if (length == 0) return;
  unsigned s = 0xa5;
  for (std::size_t i = 0; i < n; ++i) {
    data[i] = static_cast<unsigned char>(data[i] ^ key[i % length] ^ s);
    s = (29 * s + key[(7 * i) % length] + 1) & 0xffu;
  }
}

}  // namespace

void Port_Compress::ResetKey() {
  const KeyMaterial& material = DefaultKeyMaterial();
  std::memcpy(key_, material.bytes, kKeyBytes);
  keyLength_ = kKeyBytes;
  if (minor_ != 0) {
    cipher_->SetKey(material.bytes, 8);
    cipher_->InitKeySchedule();
  }
}

void Port_Compress::SetKey(const unsigned char* key, unsigned n) {
  if (key == nullptr) return;
  if (major_ == 3 && minor_ > 0) {
    if (!HoldsDesKey(key, n)) {
      Port::detail::CompressMessage(__LINE__).issueError(
          "Port_Compress::SetKey() : The DES key must be 16 hexadecimal digits.\n");
      return;
    }
    unsigned char des[8] = {};
    Port_DES::CvtHex2Bin(des, 8, reinterpret_cast<const char*>(key));
    cipher_->SetKey(des, 8);
    cipher_->InitKeySchedule();
    std::memset(des, 0, sizeof des);
    return;
  }
  if (n > kKeyBytes) {
    Port::detail::CompressMessage(__LINE__).issueError(
        "Port_Compress::SetKey() : A key of %u bytes is longer than %u bytes and is ignored.\n", n,
        static_cast<unsigned>(kKeyBytes));
    return;
  }
  std::memset(key_, 0, kKeyBytes);
  std::memcpy(key_, key, n);
  keyLength_ = n;
}

void Port_Compress::SetIV(const unsigned char* hex) {
  std::size_t n = 0;
  while (hex != nullptr && n < 16 && hex[n] != 0) ++n;
  if (!HoldsDesKey(hex, n)) {
    Port::detail::CompressMessage(__LINE__).issueError(
        "Port_Compress::SetIV() : The vector must be 16 hexadecimal digits.\n");
    return;
  }
  Port_DES::CvtHex2Bin(iv_, 8, reinterpret_cast<const char*>(hex));
  cipher_->SetIV(iv_, 8);
}

void Port_Compress::Encrypt(unsigned char* data, std::size_t n) {
  if (data == nullptr) return;
  if (major_ == 3 && minor_ == 0) {
    Scramble(data, n, key_, keyLength_);
  } else if (major_ == 3 && minor_ == 1) {
    cipher_->SetMode(Port_DES::ECB);
    cipher_->Encrypt(data, data, n);
  } else if ((major_ == 3 && (minor_ == 2 || minor_ == 3 || minor_ == 8)) || major_ == 8) {
    cipher_->SetMode(Port_DES::CBC);
    cipher_->Encrypt(data, data, n);
  }
}

void Port_Compress::Decrypt(unsigned char* data, std::size_t n) {
  if (data == nullptr) return;
  if (major_ == 3 && minor_ == 0) {
    Scramble(data, n, key_, keyLength_);
  } else if (major_ == 3 && minor_ == 1) {
    cipher_->SetMode(Port_DES::ECB);
    cipher_->Decrypt(data, data, n);
  } else if ((major_ == 3 && (minor_ == 2 || minor_ == 3 || minor_ == 8)) || major_ == 8) {
    cipher_->SetMode(Port_DES::CBC);
    cipher_->Decrypt(data, data, n);
  }
}
