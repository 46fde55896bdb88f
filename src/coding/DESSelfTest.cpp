// Port_DES::SelfTest: known-answer cases of the single-key cipher, printed
// to the standard output with their blocks and a summary.
#include <cstdio>
#include <cstring>
#include <memory>

#include "coding/DESImp.h"

namespace {

// Checks the single-key cipher against a fixed table of one-block cases. SelfTest takes them in
// order on a single Port_DES_Imp; RunCase decodes the hex fields, loads the object anew, ciphers
// the block, prints a report and returns the verdict. SelfTest counts the verdicts and returns the
// number of failures.
constexpr const char* kRule = "================================================\n";
constexpr const char* kB1 = "DES ECB - FIPS PUB 81 Table B1 (option ";
constexpr const char* kC1 = "DES CBC - FIPS PUB 81 Table C1 (option ";

// The four hex strings stand for 8 bytes each. The input and expected fields follow the direction
// of the case, so for a decryption the input is ciphertext.
struct SelfTestCase {
  const char* name;
  const char* option;  // appended to the name with ")" when not null
  Port_DES::DES_MODE mode;
  bool encrypt;
  const char* key;
  const char* iv;
  const char* input;
  const char* expected;
};

// Most blocks are tested both ways, with input and expected exchanged. In the kC1 cases, options 2
// and 3 take the previous option's ciphertext as iv, so three separate calls reproduce one chained
// message.
constexpr SelfTestCase kCases[] = {
    {"DES ECB - Tanenbaum page 400", nullptr, Port_DES::ECB, true, "0000000000000000", "0000000000000000",
     "0000000000000000", "8ca64de9c1b123a7"},
    {"DES ECB - Tanenbaum page 400", nullptr, Port_DES::ECB, false, "0000000000000000", "0000000000000000",
     "8ca64de9c1b123a7", "0000000000000000"},
    {"DES ECB - - NIST Special Pub. 800-17 MOVS Page 125 Round 0", nullptr, Port_DES::ECB, true,
     "0101010101010101", "0000000000000000", "8000000000000000", "95f8a5e5dd31d900"},
    {kB1, "1", Port_DES::ECB, true, "0123456789abcdef", "0000000000000000", "4e6f772069732074", "3fa40e8a984d4815"},
    {kB1, "2", Port_DES::ECB, true, "0123456789abcdef", "0000000000000000", "68652074696d6520", "6a271787ab8883f9"},
    {kB1, "3", Port_DES::ECB, true, "0123456789abcdef", "0000000000000000", "666f7220616c6c20", "893d51ec4b563b53"},
    {kB1, "1", Port_DES::ECB, false, "0123456789abcdef", "0000000000000000", "3fa40e8a984d4815", "4e6f772069732074"},
    {kB1, "2", Port_DES::ECB, false, "0123456789abcdef", "0000000000000000", "6a271787ab8883f9", "68652074696d6520"},
    {kB1, "3", Port_DES::ECB, false, "0123456789abcdef", "0000000000000000", "893d51ec4b563b53", "666f7220616c6c20"},
    {"DES CBC - FIPS PUB 81 iv==0 s/b the same as ECB", nullptr, Port_DES::CBC, true, "0123456789abcdef",
     "0000000000000000", "4e6f772069732074", "3fa40e8a984d4815"},
    {kC1, "1", Port_DES::CBC, true, "0123456789abcdef", "1234567890abcdef", "4e6f772069732074", "e5c7cdde872bf27c"},
    {kC1, "2", Port_DES::CBC, true, "0123456789abcdef", "e5c7cdde872bf27c", "68652074696d6520", "43e934008c389c0f"},
    {kC1, "3", Port_DES::CBC, true, "0123456789abcdef", "43e934008c389c0f", "666f7220616c6c20", "683788499a7c05f6"},
    {kC1, "1", Port_DES::CBC, false, "0123456789abcdef", "1234567890abcdef", "e5c7cdde872bf27c", "4e6f772069732074"},
    {kC1, "2", Port_DES::CBC, false, "0123456789abcdef", "e5c7cdde872bf27c", "43e934008c389c0f", "68652074696d6520"},
    {kC1, "3", Port_DES::CBC, false, "0123456789abcdef", "43e934008c389c0f", "683788499a7c05f6", "666f7220616c6c20"},
};

// Prints exactly eight bytes. The label is padded to ten characters, the length of "ciphertext",
// to keep the columns aligned.
void PrintBytes(const char* label, const unsigned char* bytes) {
  std::printf("    %-10s =", label);
  for (int i = 0; i < 8; ++i) std::printf(" %02x", bytes[i]);
  std::printf("\n");
}

// Runs one case on `des`; true when the output is the expected block.
bool RunCase(Port_DES& des, const SelfTestCase& c) {
  // Zeroing the buffers matters because CvtHex2Bin leaves the bytes after a bad digit untouched.
  unsigned char key[8] = {}, iv[8] = {}, input[8] = {}, expected[8] = {}, output[8] = {};
  Port_DES::CvtHex2Bin(key, 8, c.key);
  Port_DES::CvtHex2Bin(iv, 8, c.iv);
  Port_DES::CvtHex2Bin(input, 8, c.input);
  Port_DES::CvtHex2Bin(expected, 8, c.expected);
  des.SetKey(key, 8);
  // Must be set for each case: the object is shared, and an earlier CBC case leaves its last
  // ciphertext block as the vector.
  des.SetIV(iv, 8);
  des.SetMode(c.mode);
  // Comes after SetKey, or the block would be ciphered with the previous case's round keys.
  des.InitKeySchedule();
  if (c.encrypt)
    des.Encrypt(output, input, 8);
  else
    des.Decrypt(output, input, 8);
  const bool passed = std::memcmp(output, expected, 8) == 0;

  std::printf("%s", kRule);
  // A name used with an option ends in an open parenthesis, which is closed here: kB1 with "2"
  // prints "(option 2)".
  if (c.option != nullptr)
    std::printf("Port_DES::SelfTest() %s%s)\n", c.name, c.option);
  else
    std::printf("Port_DES::SelfTest() %s\n", c.name);
  std::printf(c.encrypt ? "    %-10s = encrypt\n" : "    %-10s = decrypt\n", "operation");
  PrintBytes("key", key);
  PrintBytes("iv", iv);
  PrintBytes("plaintext", input);
  PrintBytes("ciphertext", output);
  PrintBytes("expected", expected);
  std::printf(passed ? "    status: PASSED\n" : "    status: FAILED\n");
  return passed;
}

}  // namespace

int Port_DES::SelfTest() {
  Port_DES_Imp des;
  int passed = 0;
  int failed = 0;
  // The conditional picks which of the two counters is incremented, so a failure does not stop the
  // remaining cases.
  for (const SelfTestCase& c : kCases) (RunCase(des, c) ? passed : failed) += 1;
  std::printf("%s", kRule);
  std::printf("Summary: %d total, %d passed, %d failed\n", passed + failed, passed, failed);
  // Pushes the report out before control returns to the caller.
  std::fflush(stdout);
  // Zero means that all cases passed.
  return failed;
}
