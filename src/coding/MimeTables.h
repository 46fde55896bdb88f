// MimeTables.h: the Base64 tables of Port_Compress taken two characters at
// a time, built whenever the alphabets change and shared by copies.
#pragma once

#include <cstdint>
#include <memory>

namespace Port::detail {

struct MimePairTables {
  // encode[v]: the two characters of the 12-bit value v, first character in
  // the low byte.
  std::uint16_t encode[4096];
  // decode[c0 | c1 << 8]: the 12-bit value of the characters c0 c1; bytes
  // above 127 count as 0.
  std::uint16_t decode[65536];
};

// Tables of the 64-character alphabet `enc` and the 128-entry inverse `dec`
// (only the low 6 bits of each entry count).
std::shared_ptr<const MimePairTables> BuildMimePairTables(const unsigned char* enc, const unsigned char* dec);

// The tables of the alphabet of RFC 2045, built once.
const std::shared_ptr<const MimePairTables>& DefaultMimePairTables();

// The RFC 2045 alphabet and its inverse (0 for every other character).
const unsigned char* DefaultMimeEncodeTable();
const unsigned char* DefaultMimeDecodeTable();

}  // namespace Port::detail
