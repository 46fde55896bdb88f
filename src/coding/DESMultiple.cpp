// The cascade of DES keys: stage i encrypts or decrypts with key i, the
// operations alternating from stage to stage; decryption runs the stages in
// reverse order, each doing the inverse of its encrypting operation.
#include <cstring>

#include "coding/DESImp.h"
#include "vexmar/messages/MsgManData.h"

namespace {

// Chains several single-key ciphers into one. InitKeySchedule turns the stored key bytes into one
// Port_DES_Imp stage per key, so it must follow SetKey and a changed number of keys. Encrypt and
// Decrypt both lead to Run, which first gives each stage its direction. In ECB mode Run sends the
// whole buffer through one stage after another; otherwise CascadeBlocks takes each block through
// all stages and does the chaining itself with the cascade's own iv_.
constexpr const char* kModule = "Portability";
constexpr const char* kSource = "Port_DESMultiple";
constexpr const char* kRevision = "$Revision: 1.4 $";

}  // namespace

Port_DESMultiple* Port_DESMultiple::Create() { return new Port_DESMultiple_Imp(); }

int Port_DESMultiple::SelfTest() { return 0; }

Port_DESMultiple_Imp::Port_DESMultiple_Imp() { InitKeySchedule(); }

// The stages are held by unique_ptr, so they have to be cloned one by one. Cloning them, rather
// than rebuilding from keys_, keeps the schedules in use even if SetKey was called since the last
// InitKeySchedule.
Port_DESMultiple_Imp::Port_DESMultiple_Imp(const Port_DESMultiple_Imp& other)
    : Port_DESMultiple(other),
      numKeys_(other.numKeys_),
      startWithDecryption_(other.startWithDecryption_),
      mode_(other.mode_),
      chainingFix_(other.chainingFix_),
      debug_(other.debug_) {
  std::memcpy(iv_, other.iv_, sizeof iv_);
  std::memcpy(keys_, other.keys_, sizeof keys_);
  stages_.reserve(other.stages_.size());
  // Clone returns the base type; the cast holds because stages_ contains nothing but Port_DES_Imp
  // objects.
  for (const auto& stage : other.stages_)
    stages_.emplace_back(static_cast<Port_DES_Imp*>(stage->Clone()));
}

Port_DESMultiple_Imp::~Port_DESMultiple_Imp() { std::memset(keys_, 0, sizeof keys_); }

Port_DES* Port_DESMultiple_Imp::Clone() const { return new Port_DESMultiple_Imp(*this); }

// Key i occupies the eight bytes from 8 * i. Missing bytes are zero and bytes beyond the array are
// ignored; the stages change only at the next InitKeySchedule.
void Port_DESMultiple_Imp::SetKey(const unsigned char* key, unsigned n) {
  std::memset(keys_, 0, sizeof keys_);
  if (key != nullptr) std::memcpy(keys_, key, n < sizeof keys_ ? n : sizeof keys_);
}

void Port_DESMultiple_Imp::ClrKey() { std::memset(keys_, 0, sizeof keys_); }

void Port_DESMultiple_Imp::SetIV(const unsigned char* iv, unsigned n) {
  std::memset(iv_, 0, sizeof iv_);
  if (iv != nullptr) std::memcpy(iv_, iv, n < sizeof iv_ ? n : sizeof iv_);
}

void Port_DESMultiple_Imp::ClrIV() { std::memset(iv_, 0, sizeof iv_); }

void Port_DESMultiple_Imp::DisableBlockChainingFix() { chainingFix_ = false; }

void Port_DESMultiple_Imp::SetMode(DES_MODE mode) { mode_ = mode; }

void Port_DESMultiple_Imp::SetDebug() { debug_ = true; }

// A rejected count changes nothing. An accepted one reaches the stages at the next
// InitKeySchedule, whereas startWithDecryption is read afresh by each Run.
bool Port_DESMultiple_Imp::SetNumKeys(unsigned n, unsigned char startWithDecryption) {
  if (n < 1 || n > kMaxKeys) return false;
  numKeys_ = n;
  startWithDecryption_ = startWithDecryption;
  return true;
}

void Port_DESMultiple_Imp::InitKeySchedule() {
  stages_.clear();
  for (unsigned i = 0; i < numKeys_; ++i) {
    auto stage = std::make_unique<Port_DES_Imp>();
    // The stages must not chain by themselves, since any chaining is done once around the whole
    // cascade.
    stage->SetMode(ECB);
    stage->ClrIV();
    stage->SetKey(keys_ + 8 * i, 8);
    // Has to come after SetKey, because the stage's constructor expanded only its initial key.
    stage->InitKeySchedule();
    stages_.push_back(std::move(stage));
  }
}

void Port_DESMultiple_Imp::Encrypt(unsigned char* out, const unsigned char* in, std::size_t n) {
  Run(out, in, n, true);
}

void Port_DESMultiple_Imp::Decrypt(unsigned char* out, const unsigned char* in, std::size_t n) {
  Run(out, in, n, false);
}

void Port_DESMultiple_Imp::Run(unsigned char* out, const unsigned char* in, std::size_t n, bool encrypt) {
  if (debug_)
    Port_MsgManData::createObject(kModule, kSource, __LINE__, kRevision)
        .issueDebug("Port_DES::%s() : %s mode, %llu bytes.\n", encrypt ? "Encrypt" : "Decrypt",
                    mode_ == ECB ? "ECB" : "CBC", static_cast<unsigned long long>(n));
  if (out == nullptr || in == nullptr) return;
  // Each stage's direction: its encrypting operation, inverted for decryption.
  const std::size_t count = stages_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Odd stages do the opposite of even ones. With three keys and startWithDecryption_ 0,
    // encryption runs encrypt, decrypt, encrypt with keys 0, 1, 2; decryption runs decrypt,
    // encrypt, decrypt with keys 2, 1, 0.
    const bool stageDecrypts = (startWithDecryption_ != 0) != (i % 2 == 1);
    stages_[i]->SetDirection(stageDecrypts != encrypt);
  }
  if (mode_ == ECB) {
    const unsigned char* from = in;
    for (std::size_t k = 0; k < count; ++k) {
      Port_DES_Imp& stage = *stages_[encrypt ? k : count - 1 - k];
      stage.Crypt0(out, from, n);
      // The first stage reads the input and the later ones work in place on its output, so the
      // first also copies any incomplete last block.
      from = out;
    }
    if (count == 0 && out != in) std::memmove(out, in, n);
    return;
  }
  CascadeBlocks(out, in, n, encrypt);
}

void Port_DESMultiple_Imp::CascadeBlocks(unsigned char* out, const unsigned char* in, std::size_t n,
                                         bool encrypt) {
  const std::size_t count = stages_.size();
  const std::size_t whole = n & ~std::size_t{7};
  unsigned char chain[8];
  std::memcpy(chain, iv_, 8);
  for (std::size_t i = 0; i < whole; i += 8) {
    unsigned char block[8];
    unsigned char saved[8];
    // Decryption needs this ciphertext again as the next chain value, after out may have replaced
    // it.
    std::memcpy(saved, in + i, 8);  // the input may be the output
    for (int b = 0; b < 8; ++b) block[b] = encrypt ? static_cast<unsigned char>(saved[b] ^ chain[b]) : saved[b];
    // The block passes through all stages before the next one starts, because encrypting the next
    // block needs the cascade's final output for this one. Crypt is used since it applies no mode.
    for (std::size_t k = 0; k < count; ++k) stages_[encrypt ? k : count - 1 - k]->Crypt(block, block);
    if (encrypt) {
      std::memcpy(out + i, block, 8);
      std::memcpy(chain, block, 8);
    } else {
      for (int b = 0; b < 8; ++b) out[i + b] = static_cast<unsigned char>(block[b] ^ chain[b]);
      std::memcpy(chain, saved, 8);
    }
  }
  // As in the single-key cipher, the last ciphertext block starts the next call's chain unless the
  // fix is disabled.
  if (chainingFix_) std::memcpy(iv_, chain, 8);
  if (out != in && whole < n) std::memmove(out + whole, in + whole, n - whole);
}
