// DES.h
//
// Port_DES, the cipher interface of the Data Encryption Standard in the ECB
// and CBC modes, and Port_DESMultiple, a cascade of several DES keys (three
// keys give triple DES, encrypt-decrypt-encrypt). Both work in place or from
// an input to an output buffer of the same length.
//
//   std::unique_ptr<Port_DES> des(Port_DES::Create());
//   des->SetKey(key, 8); des->InitKeySchedule();
//   des->Encrypt(out, in, n);   // n a multiple of 8; a partial tail is copied
#pragma once

#include "vexmar/foundation/Export.h"

#include <cstddef>

// Port_DES
//
// The cipher interface. Create() gives the single-key implementation, which
// the caller deletes. After SetKey the key schedule must be rebuilt with
// InitKeySchedule() before encrypting. Complete 8-byte blocks are
// transformed; a final partial block is copied to the output unchanged. With
// the chaining fix set (the default) a CBC call leaves its last chaining
// value as the vector, so the next call continues the chain; after
// DisableBlockChainingFix() every call starts again from the vector as set.
//
// Threads: one object serves one thread at a time. Nothing throws but a
// failed allocation.
class PORT_API Port_DES {
 public:
  enum DES_MODE { ECB = 0, CBC = 1 };

  // A new single-key cipher: CBC, zero vector, zero key, chaining fix set.
  static Port_DES* Create();

  // CvtHex2Bin()
  //
  // Converts the hexadecimal text `hex` into at most `n` bytes, two digits a
  // byte, first digit high ("0123" gives 01 23); either case is accepted.
  // Conversion stops at the text's end or at the first character that is not
  // a hexadecimal digit; bytes not reached are left as they were, and a lone
  // last digit fills the high half of its byte.
  static void CvtHex2Bin(unsigned char* out, unsigned n, const char* hex);

  // SelfTest()
  //
  // Runs sixteen known-answer cases (ECB and CBC, both directions) and writes
  // each case with its blocks and verdict, then a summary, to the standard
  // output. The number of failed cases.
  static int SelfTest();

  virtual ~Port_DES();
  // A new object with the same state; the caller deletes it.
  virtual Port_DES* Clone() const = 0;
  // The key from the first bytes of `key` (parity bits ignored), then zeroes.
  virtual void SetKey(const unsigned char* key, unsigned n) = 0;
  virtual void ClrKey() = 0;
  // The vector (and chaining value) from the first bytes of `iv`.
  virtual void SetIV(const unsigned char* iv, unsigned n) = 0;
  virtual void ClrIV() = 0;
  virtual void DisableBlockChainingFix() = 0;
  virtual void SetMode(DES_MODE mode) = 0;
  virtual void InitKeySchedule() = 0;
  virtual void Encrypt(unsigned char* out, const unsigned char* in, std::size_t n) = 0;
  virtual void Decrypt(unsigned char* out, const unsigned char* in, std::size_t n) = 0;
  // From now on each Encrypt and Decrypt issues a debug message naming the
  // operation, the mode and the length; key bytes are never shown.
  virtual void SetDebug() = 0;

 protected:
  Port_DES() = default;
  Port_DES(const Port_DES&) = default;
  Port_DES& operator=(const Port_DES&) = default;
};

// Port_DESMultiple
//
// A cascade of one to six DES keys. SetKey takes the concatenated 8-byte
// keys; InitKeySchedule() builds one single-key stage per key. Encryption
// runs the stages in key order, alternating encryption and decryption
// (starting with decryption when the flag of SetNumKeys asks for it);
// decryption runs the inverse. ECB runs the cascade over the whole buffer,
// CBC chains with the cascade as the block function. Same threading and
// failure rules as Port_DES.
class PORT_API Port_DESMultiple : public Port_DES {
 public:
  static constexpr unsigned kMaxKeys = 6;

  // A new cascade: three keys, CBC, zero vector, zero keys, chaining fix set.
  static Port_DESMultiple* Create();

  // Runs no case and returns 0: the cascade is built from the single-key
  // cipher that Port_DES::SelfTest() checks.
  static int SelfTest();

  // SetNumKeys()
  //
  // The number of keys (1 to 6) and whether the first stage decrypts. A
  // number outside 1 to 6 is refused: false, nothing changed. Takes effect
  // at the next InitKeySchedule().
  virtual bool SetNumKeys(unsigned n, unsigned char startWithDecryption) = 0;

 protected:
  Port_DESMultiple() = default;
  Port_DESMultiple(const Port_DESMultiple&) = default;
  Port_DESMultiple& operator=(const Port_DESMultiple&) = default;
};
