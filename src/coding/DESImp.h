// DESImp.h: the single-key DES cipher and the key cascade behind the
// Port_DES and Port_DESMultiple interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vexmar/coding/DES.h"

// Port_DES_Imp
//
// One DES key. The key schedule holds, per round, the 48 key bits split into
// the two 32-bit words the round function XORs with the rotated right half;
// both round orders are kept so that a direction change costs nothing.
class Port_DES_Imp : public Port_DES {
 public:
  Port_DES_Imp();
  ~Port_DES_Imp() override;

  Port_DES* Clone() const override;
  void SetKey(const unsigned char* key, unsigned n) override;
  void ClrKey() override;
  void SetIV(const unsigned char* iv, unsigned n) override;
  void ClrIV() override;
  void DisableBlockChainingFix() override;
  void SetMode(DES_MODE mode) override;
  void InitKeySchedule() override;
  void Encrypt(unsigned char* out, const unsigned char* in, std::size_t n) override;
  void Decrypt(unsigned char* out, const unsigned char* in, std::size_t n) override;
  void SetDebug() override;

  // Runs the mode over `n` bytes in the current direction.
  virtual void Crypt0(unsigned char* out, const unsigned char* in, std::size_t n);
  // Transforms one 8-byte block in the current direction.
  virtual void Crypt(unsigned char* out, const unsigned char* in);

  // Whether the current direction is encryption (used by the cascade).
  bool IsEncrypting() const noexcept { return encrypting_; }
  void SetDirection(bool encrypt) noexcept { encrypting_ = encrypt; }

 private:
  Port_DES_Imp(const Port_DES_Imp&) = default;

  DES_MODE mode_ = CBC;
  bool encrypting_ = true;
  unsigned char key_[8] = {};
  unsigned char iv_[8] = {};
  std::uint32_t schedule_[2][32] = {};  // [0] encryption order, [1] decryption order
  bool chainingFix_ = true;
  bool debug_ = false;
};

// Port_DESMultiple_Imp
//
// The cascade: one owned Port_DES_Imp stage per key, each in ECB mode with a
// zero vector, built by InitKeySchedule().
class Port_DESMultiple_Imp : public Port_DESMultiple {
 public:
  Port_DESMultiple_Imp();
  ~Port_DESMultiple_Imp() override;

  Port_DES* Clone() const override;
  void SetKey(const unsigned char* key, unsigned n) override;
  void ClrKey() override;
  void SetIV(const unsigned char* iv, unsigned n) override;
  void ClrIV() override;
  void DisableBlockChainingFix() override;
  void SetMode(DES_MODE mode) override;
  void InitKeySchedule() override;
  void Encrypt(unsigned char* out, const unsigned char* in, std::size_t n) override;
  void Decrypt(unsigned char* out, const unsigned char* in, std::size_t n) override;
  void SetDebug() override;
  bool SetNumKeys(unsigned n, unsigned char startWithDecryption) override;

 private:
  Port_DESMultiple_Imp(const Port_DESMultiple_Imp&);

  void Run(unsigned char* out, const unsigned char* in, std::size_t n, bool encrypt);
  void CascadeBlocks(unsigned char* out, const unsigned char* in, std::size_t n, bool encrypt);

  unsigned numKeys_ = 3;
  unsigned char startWithDecryption_ = 0;
  DES_MODE mode_ = CBC;
  unsigned char iv_[8] = {};
  bool chainingFix_ = true;
  bool debug_ = false;
  unsigned char keys_[8 * kMaxKeys] = {};
  std::vector<std::unique_ptr<Port_DES_Imp>> stages_;
};
