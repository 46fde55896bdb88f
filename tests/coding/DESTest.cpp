// Port_DES and Port_DESMultiple: known answers of FIPS 81 and NIST SP 800-17,
// the modes' handling of partial blocks and of the chaining value, the key
// cascade and the self-test's printed report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "coding/DESImp.h"
#include "messages/RecordingDispatcher.h"
#include "vexmar/coding/DES.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Relies on the conversion that the DESHex tests below check on its own. Two digits make a byte,
// so the text should have an even number of them; a last odd digit is dropped by the division.
Bytes Hex(const std::string& hex) {
  Bytes out(hex.size() / 2);
  Port_DES::CvtHex2Bin(out.data(), static_cast<unsigned>(out.size()), hex.c_str());
  return out;
}

// Writes lower-case digits without blanks, so the expected values in this file have to be lower
// case too.
std::string ToHex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

Bytes Crypt(Port_DES& des, bool encrypt, const Bytes& in) {
  // Filled with 0xee so that bytes the cipher leaves unwritten show up in the comparison, which
  // matters for the tail behind the last whole block. The call may move the object's chaining
  // value on, so in CBC mode a second call need not start from the vector.
  Bytes out(in.size(), 0xee);
  if (encrypt)
    des.Encrypt(out.data(), in.data(), in.size());
  else
    des.Decrypt(out.data(), in.data(), in.size());
  return out;
}

// Builds a ready single-key cipher from hexadecimal text. InitKeySchedule comes last because it
// derives the round keys from the key set before it. Without `iv` no vector is set and the object
// keeps its initial one, which acts as zero in the tests below.
std::unique_ptr<Port_DES> Single(const std::string& key, Port_DES::DES_MODE mode, const std::string& iv = "") {
  std::unique_ptr<Port_DES> des(Port_DES::Create());
  const Bytes k = Hex(key);
  des->SetKey(k.data(), static_cast<unsigned>(k.size()));
  if (!iv.empty()) {
    const Bytes v = Hex(iv);
    des->SetIV(v.data(), static_cast<unsigned>(v.size()));
  }
  des->SetMode(mode);
  des->InitKeySchedule();
  return des;
}

// 24 bytes, exactly three blocks, so whole-message comparisons involve no partial tail.
const std::string kNowIsTheTime = "4e6f77206973207468652074696d6520666f7220616c6c20";  // "Now is the time for all "

TEST(DESKnownAnswers, Sp800_17AndFips81BlocksEncryptAndDecryptBack) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      // SP 800-17 variable plaintext
      {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
      {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
      {"0101010101010101", "2000000000000000", "2e8653104f3834ea"},
      {"0101010101010101", "1000000000000000", "4bd388ff6cd81d4f"},
      {"0101010101010101", "0800000000000000", "20b9e767b2fb1456"},
      {"0101010101010101", "0400000000000000", "55579380d77138ef"},
      {"0101010101010101", "0200000000000000", "6cc5defaaf04512f"},
      {"0101010101010101", "0100000000000000", "0d9f279ba5d87260"},
      // SP 800-17 variable key (parity bits differ from the plain key bits)
      {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
      {"4001010101010101", "0000000000000000", "0eec1487dd8c26d5"},
      {"2001010101010101", "0000000000000000", "7ad16ffb79c45926"},
      {"1001010101010101", "0000000000000000", "d3746294ca6a6cf3"},
      // SP 800-17 permutation operation and substitution tables
      {"1046913489980131", "0000000000000000", "88d55e54f54c97b4"},
      {"1007103489988020", "0000000000000000", "0c0cc00c83ea48fd"},
      {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
      {"0131d9619dc1376e", "5cd54ca83def57da", "7a389d10354bd271"},
      {"07a1133e4a0b2686", "0248d43806f67172", "868ebb51cab4599a"},
      // FIPS 81 key with the parity bits cleared gives the same cipher
      {"0022446688aaccee", "4e6f772069732074", "3fa40e8a984d4815"},
  };
  for (const Case& c : cases) {
    // One object can serve both directions here, because ECB carries no chaining value from the
    // first call to the second.
    auto des = Single(c.key, Port_DES::ECB);
    EXPECT_EQ(ToHex(Crypt(*des, true, Hex(c.plain))), c.cipher) << "key " << c.key << " plain " << c.plain;
    EXPECT_EQ(ToHex(Crypt(*des, false, Hex(c.cipher))), c.plain) << "key " << c.key << " cipher " << c.cipher;
  }
}

TEST(DESKnownAnswers, Fips81TablesB1AndC1InOneCall) {
  auto ecb = Single("0123456789abcdef", Port_DES::ECB);
  const std::string b1 = "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53";
  EXPECT_EQ(ToHex(Crypt(*ecb, true, Hex(kNowIsTheTime))), b1);
  EXPECT_EQ(ToHex(Crypt(*ecb, false, Hex(b1))), kNowIsTheTime);

  const std::string c1 = "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6";
  auto cbc = Single("0123456789abcdef", Port_DES::CBC, "1234567890abcdef");
  EXPECT_EQ(ToHex(Crypt(*cbc, true, Hex(kNowIsTheTime))), c1);
  // Decryption needs a second object: encrypting has left the last cipher block as the chaining
  // value in the first one, and reading must start from the vector again.
  auto back = Single("0123456789abcdef", Port_DES::CBC, "1234567890abcdef");
  EXPECT_EQ(ToHex(Crypt(*back, false, Hex(c1))), kNowIsTheTime);
}

TEST(DESModes, APartialFinalBlockIsCopiedUnchanged) {
  for (Port_DES::DES_MODE mode : {Port_DES::ECB, Port_DES::CBC}) {
    auto des = Single("0123456789abcdef", mode);
    // Twelve bytes: one whole block and a tail of four. The tail's digits differ from the 0xee
    // filling, so it must really have been copied.
    const Bytes in = Hex("4e6f772069732074a1b2c3d4");
    const Bytes out = Crypt(*des, true, in);
    // The same value is right for CBC as well: with the zero vector the first block is combined
    // with zeros and enciphers as in ECB.
    EXPECT_EQ(ToHex(out).substr(0, 16), "3fa40e8a984d4815") << "mode " << mode;
    EXPECT_EQ(ToHex(out).substr(16), "a1b2c3d4") << "mode " << mode;
    // Fewer than 8 bytes: nothing is transformed.
    EXPECT_EQ(ToHex(Crypt(*des, true, Hex("a1b2c3d4"))), "a1b2c3d4") << "mode " << mode;
  }
}

TEST(DESModes, TheChainingFixContinuesTheChainAcrossCalls) {
  // 32 digits are 16 bytes, two blocks, which is the least that makes a chain visible.
  const Bytes in = Hex(kNowIsTheTime.substr(0, 32));
  auto whole = Single("0123456789abcdef", Port_DES::CBC, "1234567890abcdef");
  const Bytes oneCall = Crypt(*whole, true, in);

  auto split = Single("0123456789abcdef", Port_DES::CBC, "1234567890abcdef");
  // After this call the object must hold the first cipher block as its chaining value, or the
  // second half will differ from the single call's.
  Bytes first = Crypt(*split, true, Bytes(in.begin(), in.begin() + 8));
  const Bytes second = Crypt(*split, true, Bytes(in.begin() + 8, in.end()));
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(ToHex(first), ToHex(oneCall));

  // Without the fix each call starts from the vector as set.
  auto restart = Single("0123456789abcdef", Port_DES::CBC, "1234567890abcdef");
  // This must make the two calls independent. The same plaintext block is given twice, so equal
  // results prove the restart; a continued chain would give a different second block.
  restart->DisableBlockChainingFix();
  const Bytes a = Crypt(*restart, true, Bytes(in.begin(), in.begin() + 8));
  const Bytes b = Crypt(*restart, true, Bytes(in.begin(), in.begin() + 8));
  EXPECT_EQ(ToHex(a), "e5c7cdde872bf27c");
  EXPECT_EQ(ToHex(b), "e5c7cdde872bf27c");
}

TEST(DESModes, InPlaceEqualsOutOfPlaceInBothDirections) {
  // The plaintext also serves as input for decryption. That is fine, since any eight bytes can be
  // deciphered and just the agreement of the two ways is checked.
  const Bytes in = Hex(kNowIsTheTime);
  for (Port_DES::DES_MODE mode : {Port_DES::ECB, Port_DES::CBC}) {
    for (bool encrypt : {true, false}) {
      // Two objects with the same settings, because in CBC mode the first call would change the
      // starting value for the second. In-place CBC decryption is the delicate case: the cipher
      // block is needed for the next step although the output overwrites it.
      auto a = Single("133457799bbcdff1", mode, "0011223344556677");
      auto b = Single("133457799bbcdff1", mode, "0011223344556677");
      Bytes inPlace = in;
      if (encrypt)
        a->Encrypt(inPlace.data(), inPlace.data(), inPlace.size());
      else
        a->Decrypt(inPlace.data(), inPlace.data(), inPlace.size());
      EXPECT_EQ(ToHex(inPlace), ToHex(Crypt(*b, encrypt, in))) << "mode " << mode << " encrypt " << encrypt;
    }
  }
}

TEST(DESState, ClearingKeyAndVectorAndCloningKeepTheirOwnState) {
  auto des = Single("0123456789abcdef", Port_DES::CBC, "1234567890abcdef");
  des->ClrKey();
  des->ClrIV();
  // The round keys belong to the old key until they are derived again, so clearing the key has to
  // be followed by this call. The expected value is that of a zero key, vector and block, as in
  // the first self-test case.
  des->InitKeySchedule();
  EXPECT_EQ(ToHex(Crypt(*des, true, Hex("0000000000000000"))), "8ca64de9c1b123a7");

  auto original = Single("0123456789abcdef", Port_DES::CBC, "1234567890abcdef");
  std::unique_ptr<Port_DES> clone(original->Clone());
  EXPECT_EQ(ToHex(Crypt(*original, true, Hex("4e6f772069732074"))), "e5c7cdde872bf27c");
  // The clone was taken before the chain moved on: it starts from the vector too.
  EXPECT_EQ(ToHex(Crypt(*clone, true, Hex("4e6f772069732074"))), "e5c7cdde872bf27c");
  // The second block of table C1 above. The original's chain must have gone on from its own first
  // block, undisturbed by the clone's encryption in between.
  EXPECT_EQ(ToHex(Crypt(*original, true, Hex("68652074696d6520"))), "43e934008c389c0f");
}

TEST(DESHex, ConversionStaysWithinTheTextAndTheCount) {
  struct Case {
    const char* text;
    unsigned n;
    const char* expected;  // of 8 bytes that start as "ee"
  };
  // The count is in output bytes: 2 takes four digits. Conversion ends at the count, at the end of
  // the text or at the first character that is no digit, so "01zz45" gives one byte and does not
  // resume at 45. A single last digit becomes the high half: "012" gives 01 20.
  const Case cases[] = {
      {"0123456789abcdef", 8, "0123456789abcdef"},
      {"0123456789ABCDEF", 8, "0123456789abcdef"},
      {"0123456789abcdef0011", 8, "0123456789abcdef"},
      {"0123", 8, "0123eeeeeeeeeeee"},
      {"0123456789abcdef", 2, "0123eeeeeeeeeeee"},
      {"012", 8, "0120eeeeeeeeeeee"},
      {"01zz45", 8, "01eeeeeeeeeeeeee"},
      {"", 8, "eeeeeeeeeeeeeeee"},
  };
  for (const Case& c : cases) {
    Bytes out(8, 0xee);
    Port_DES::CvtHex2Bin(out.data(), c.n, c.text);
    EXPECT_EQ(ToHex(out), c.expected) << "text \"" << c.text << "\" n " << c.n;
  }
  // A null text counts as empty: nothing is written and the filling stays.
  Bytes out(8, 0xee);
  Port_DES::CvtHex2Bin(out.data(), 8, nullptr);
  EXPECT_EQ(ToHex(out), "eeeeeeeeeeeeeeee");
}

// The counterpart of Single for several keys. `keys` holds them one after another, 16 digits
// apiece, and may hold more than `n` needs. `startDecrypt` makes the first stage a decryption. The
// number of keys is set before the key bytes, and the schedule is derived last.
std::unique_ptr<Port_DESMultiple> Cascade(const std::string& keys, unsigned n, unsigned char startDecrypt,
                                          Port_DES::DES_MODE mode, const std::string& iv = "") {
  std::unique_ptr<Port_DESMultiple> des(Port_DESMultiple::Create());
  EXPECT_TRUE(des->SetNumKeys(n, startDecrypt));
  const Bytes k = Hex(keys);
  des->SetKey(k.data(), static_cast<unsigned>(k.size()));
  if (!iv.empty()) {
    const Bytes v = Hex(iv);
    des->SetIV(v.data(), static_cast<unsigned>(v.size()));
  }
  des->SetMode(mode);
  des->InitKeySchedule();
  return des;
}

TEST(DESCascade, ThreeKeysAreTripleDesInBothModes) {
  // Three different 8-byte keys. With equal ones two stages would cancel out, and an error in the
  // order of the keys would stay hidden.
  const std::string keys = "0123456789abcdef23456789abcdef01456789abcdef0123";
  const std::string ecb = "314f8327fa7a09a84362760cc13ba7daff55c5f80faaac45";
  const std::string cbc = "f3c0ff026c023089656fbb169def7edb30ba36075d6f0176";
  auto e = Cascade(keys, 3, 0, Port_DES::ECB);
  EXPECT_EQ(ToHex(Crypt(*e, true, Hex(kNowIsTheTime))), ecb);
  EXPECT_EQ(ToHex(Crypt(*e, false, Hex(ecb))), kNowIsTheTime);
  auto c = Cascade(keys, 3, 0, Port_DES::CBC, "1234567890abcdef");
  EXPECT_EQ(ToHex(Crypt(*c, true, Hex(kNowIsTheTime))), cbc);
  // A new object for the way back, since the chaining value of the first has moved on.
  auto d = Cascade(keys, 3, 0, Port_DES::CBC, "1234567890abcdef");
  EXPECT_EQ(ToHex(Crypt(*d, false, Hex(cbc))), kNowIsTheTime);
}

TEST(DESCascade, ThreeEqualKeysEqualSingleDesAndOneKeyStartingWithDecryptionIsDecryption) {
  const std::string key = "0123456789abcdef";
  for (Port_DES::DES_MODE mode : {Port_DES::ECB, Port_DES::CBC}) {
    // The stages alternate between encryption and decryption, so with equal keys the second undoes
    // the first and the third alone remains, which is single DES.
    auto triple = Cascade(key + key + key, 3, 0, mode, "1234567890abcdef");
    auto single = Single(key, mode, "1234567890abcdef");
    EXPECT_EQ(ToHex(Crypt(*triple, true, Hex(kNowIsTheTime))), ToHex(Crypt(*single, true, Hex(kNowIsTheTime))))
        << "mode " << mode;
  }
  // With one key and the flag set, Encrypt performs a plain DES decryption and Decrypt the
  // encryption, so the known cipher block goes in and its plaintext comes out.
  auto inverse = Cascade(key, 1, 1, Port_DES::ECB);
  EXPECT_EQ(ToHex(Crypt(*inverse, true, Hex("3fa40e8a984d4815"))), "4e6f772069732074");
  EXPECT_EQ(ToHex(Crypt(*inverse, false, Hex("4e6f772069732074"))), "3fa40e8a984d4815");
}

TEST(DESCascade, EveryKeyCountFlagAndModeDecryptsWhatItEncrypted) {
  // Six keys of 16 digits, enough for the largest count; raising kMaxKeys would need a longer text
  // here. The full 48 bytes are passed whatever the count is.
  const std::string keys = "0123456789abcdef23456789abcdef01456789abcdef0123133457799bbcdff10e329232ea6d0d73fedcba9876543210";
  Bytes in = Hex(kNowIsTheTime);
  in.push_back(0x5a);  // a partial tail
  for (unsigned n = 1; n <= Port_DESMultiple::kMaxKeys; ++n) {
    for (unsigned char flag : {0, 1}) {
      for (Port_DES::DES_MODE mode : {Port_DES::ECB, Port_DES::CBC}) {
        // Six counts, two flags and two modes give 24 combinations. Separate objects are used so
        // that in CBC mode both sides start from the vector.
        auto enc = Cascade(keys, n, flag, mode, "0f1e2d3c4b5a6978");
        auto dec = Cascade(keys, n, flag, mode, "0f1e2d3c4b5a6978");
        const Bytes cipher = Crypt(*enc, true, in);
        // Guards against stages that cancel out or do nothing: a cipher that returned its input
        // would pass the round trip below.
        EXPECT_NE(ToHex(cipher).substr(0, 16), ToHex(in).substr(0, 16));
        EXPECT_EQ(cipher.back(), 0x5a);
        EXPECT_EQ(ToHex(Crypt(*dec, false, cipher)), ToHex(in)) << n << " keys, flag " << int(flag) << ", mode " << mode;
      }
    }
  }
}

TEST(DESCascade, KeyCountsOutsideOneToSixAreRefused) {
  const std::string key = "0123456789abcdef";
  // 0 and 7 are the direct neighbours of the allowed range.
  for (unsigned bad : {0u, 7u, 100u}) {
    std::unique_ptr<Port_DESMultiple> des(Port_DESMultiple::Create());
    EXPECT_FALSE(des->SetNumKeys(bad, 0)) << bad;
    // Still three keys: three equal keys act as single DES.
    const Bytes k = Hex(key + key + key);
    des->SetKey(k.data(), static_cast<unsigned>(k.size()));
    des->SetMode(Port_DES::ECB);
    des->InitKeySchedule();
    EXPECT_EQ(ToHex(Crypt(*des, true, Hex("4e6f772069732074"))), "3fa40e8a984d4815") << bad;
  }
}

TEST(DESCascade, ChainingFixAndClonesBehaveAsForSingleDes) {
  const std::string keys = "0123456789abcdef23456789abcdef01456789abcdef0123";
  const Bytes in = Hex(kNowIsTheTime);
  auto whole = Cascade(keys, 3, 0, Port_DES::CBC, "1234567890abcdef");
  const Bytes oneCall = Crypt(*whole, true, in);

  auto split = Cascade(keys, 3, 0, Port_DES::CBC, "1234567890abcdef");
  // Taken before the first call, so the clone still holds the original vector. It is used through
  // the base class, yet its output must be that of the cascade, so Clone has to copy the derived
  // object with its keys.
  std::unique_ptr<Port_DES> clone(split->Clone());
  Bytes parts = Crypt(*split, true, Bytes(in.begin(), in.begin() + 8));
  const Bytes rest = Crypt(*split, true, Bytes(in.begin() + 8, in.end()));
  parts.insert(parts.end(), rest.begin(), rest.end());
  EXPECT_EQ(ToHex(parts), ToHex(oneCall));
  EXPECT_EQ(ToHex(Crypt(*clone, true, in)), ToHex(oneCall));

  auto restart = Cascade(keys, 3, 0, Port_DES::CBC, "1234567890abcdef");
  restart->DisableBlockChainingFix();
  const Bytes block(in.begin(), in.begin() + 8);
  // The first 16 digits are the first cipher block of the single call. Getting it twice from one
  // object shows that the vector is used anew for a call.
  EXPECT_EQ(ToHex(Crypt(*restart, true, block)), ToHex(oneCall).substr(0, 16));
  EXPECT_EQ(ToHex(Crypt(*restart, true, block)), ToHex(oneCall).substr(0, 16));
}

TEST(DESSelfTest, AllSixteenCasesPassAndThePrintedReportIsExact) {
  // SelfTest prints its report to standard output; capturing ends before the first check, so
  // failure messages of this test are not swallowed.
  testing::internal::CaptureStdout();
  const int failed = Port_DES::SelfTest();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(failed, 0);

  const std::string rule = "================================================\n";
  // The full text of one case, nine lines with the rule, fixes the layout; for the other cases
  // mainly the headings are compared.
  const std::string first = rule +
                            "Port_DES::SelfTest() DES ECB - Tanenbaum page 400\n"
                            "    operation  = encrypt\n"
                            "    key        = 00 00 00 00 00 00 00 00\n"
                            "    iv         = 00 00 00 00 00 00 00 00\n"
                            "    plaintext  = 00 00 00 00 00 00 00 00\n"
                            "    ciphertext = 8c a6 4d e9 c1 b1 23 a7\n"
                            "    expected   = 8c a6 4d e9 c1 b1 23 a7\n"
                            "    status: PASSED\n";
  EXPECT_EQ(out.substr(0, first.size()), first);
  const std::string tail = rule + "Summary: 16 total, 16 passed, 0 failed\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);

  // The headings in the order printed. Several names occur twice, and the doubled dash in the
  // third is part of the text.
  const char* names[] = {
      "DES ECB - Tanenbaum page 400", "DES ECB - Tanenbaum page 400",
      "DES ECB - - NIST Special Pub. 800-17 MOVS Page 125 Round 0",
      "DES ECB - FIPS PUB 81 Table B1 (option 1)", "DES ECB - FIPS PUB 81 Table B1 (option 2)",
      "DES ECB - FIPS PUB 81 Table B1 (option 3)", "DES ECB - FIPS PUB 81 Table B1 (option 1)",
      "DES ECB - FIPS PUB 81 Table B1 (option 2)", "DES ECB - FIPS PUB 81 Table B1 (option 3)",
      "DES CBC - FIPS PUB 81 iv==0 s/b the same as ECB",
      "DES CBC - FIPS PUB 81 Table C1 (option 1)", "DES CBC - FIPS PUB 81 Table C1 (option 2)",
      "DES CBC - FIPS PUB 81 Table C1 (option 3)", "DES CBC - FIPS PUB 81 Table C1 (option 1)",
      "DES CBC - FIPS PUB 81 Table C1 (option 2)", "DES CBC - FIPS PUB 81 Table C1 (option 3)",
  };
  std::size_t at = 0;
  for (const char* name : names) {
    const std::string heading = rule + "Port_DES::SelfTest() " + name + "\n";
    const std::size_t found = out.find(heading, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << name;
    // The search goes on behind the heading just found. A name listed twice therefore needs two
    // separate reports, and a report in the wrong place is not found.
    at = found + heading.size();
  }
  // Each case is 9 lines; 16 cases, the closing rule and the summary.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 16 * 9 + 2);
  EXPECT_EQ(out.find("FAILED"), std::string::npos);
  // In a decryption case the row named plaintext shows the input and the row named ciphertext the
  // output. The vector is the first cipher block of table C1, so the second cipher block,
  // 43e934008c389c0f, gives the second block of the text by itself.
  EXPECT_NE(out.find("Port_DES::SelfTest() DES CBC - FIPS PUB 81 Table C1 (option 2)\n"
                     "    operation  = decrypt\n"
                     "    key        = 01 23 45 67 89 ab cd ef\n"
                     "    iv         = e5 c7 cd de 87 2b f2 7c\n"
                     "    plaintext  = 43 e9 34 00 8c 38 9c 0f\n"
                     "    ciphertext = 68 65 20 74 69 6d 65 20\n"),
            std::string::npos);
  EXPECT_EQ(Port_DESMultiple::SelfTest(), 0);
}

TEST(DESDebug, DebugMessagesNameTheOperationButNeverTheKey) {
  // The three are declared in the order in which they use one another, so on leaving the test the
  // connection goes first, while dispatcher and log still exist.
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  testing_msg::ScopedConnection connection(&dispatcher);
  auto des = Single("a1b2c3d4e5f60718", Port_DES::CBC);
  Crypt(*des, true, Hex(kNowIsTheTime));
  EXPECT_TRUE(log.entries().empty()) << "no messages before SetDebug";
  des->SetDebug();
  Crypt(*des, true, Hex(kNowIsTheTime));
  auto cascade = Cascade("a1b2c3d4e5f60718a1b2c3d4e5f60718a1b2c3d4e5f60718", 3, 0, Port_DES::ECB);
  cascade->SetDebug();
  Crypt(*cascade, false, Hex(kNowIsTheTime));
  const std::vector<std::string> entries = log.entries();
  // One message for a call, not for a block or a stage: the cascade works through three blocks
  // with three keys and still adds a single entry.
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_NE(entries[0].find("issueDebugMsg(Portability,Port_DES,"), std::string::npos) << entries[0];
  EXPECT_NE(entries[0].find("Port_DES::Encrypt() : CBC mode, 24 bytes.\n"), std::string::npos) << entries[0];
  EXPECT_NE(entries[1].find("Port_DES::Decrypt() : ECB mode, 24 bytes.\n"), std::string::npos) << entries[1];
  for (const std::string& e : entries) {
    // Looks for the start of the key in the forms a dump would likely take: plain digits, digits
    // with blanks between the bytes, and upper case. The cascade repeats the same key, so these
    // texts cover both objects.
    for (const char* keyText : {"a1b2c3d4", "a1 b2 c3", "A1B2C3"}) EXPECT_EQ(e.find(keyText), std::string::npos) << e;
  }
}

}  // namespace
