#include "vexmar/system/XUID.h"

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/Environment.h"
#include "platform/Uuid.h"
#include "vexmar/foundation/CString.h"

namespace Port {

namespace {

// Where this template has '0' valid text has a hexadecimal digit; elsewhere
// the same character.
constexpr char kTemplate[] = "{00000000-0000-0000-0000-000000000000}";
constexpr std::size_t kFormLength = sizeof(kTemplate) - 1;

// Read once, at the first parse of the process; the name is decoded first,
// as every environment look-up of the library does.
bool ValidationOn() {
  static const bool on = [] {
    char name[] = "VEXMAR_DO_PORT_XUID_STRING_VALIDATION";
    return platform::isEnvironmentVariableSet(strdec(name));
  }();
  return on;
}

// The value of a hexadecimal digit, or -1 for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `text` is exactly the text form; if so its 32 digits, in order,
// are the two halves (the same value the group-by-group reading gives).
bool DecodeTextForm(const char* text, unsigned long long& high, unsigned long long& low) {
  unsigned long long halves[2] = {0, 0};
  int digits = 0;
  // A shorter text fails at its terminator, which no template place accepts.
  for (std::size_t i = 0; i < kFormLength; ++i) {
    if (kTemplate[i] != '0') {
      if (text[i] != kTemplate[i]) return false;
      continue;
    }
    const int value = HexValue(text[i]);
    if (value < 0) return false;
    unsigned long long& half = halves[digits++ / 16];
    half = (half << 4) | static_cast<unsigned int>(value);
  }
  if (text[kFormLength] != '\0') return false;
  high = halves[0];
  low = halves[1];
  return true;
}

// Writes the `digits` low hexadecimal digits of `value` in upper case and
// returns the place after them.
// The two upper-case hexadecimal digits of every byte value.
struct HexPairs {
  char digits[512];
  constexpr HexPairs() : digits() {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      digits[2 * b] = kHex[b >> 4];
      digits[2 * b + 1] = kHex[b & 0xF];
    }
  }
};
constexpr HexPairs kHexPairs;

// Writes the `bytes` low bytes of `value`, most significant first, as
// two digits each.
char* PutHexBytes(char* out, unsigned long long value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    std::memcpy(out + 2 * i, kHexPairs.digits + 2 * (value & 0xFFu), 2);
    value >>= 8;
  }
  return out + 2 * bytes;
}

[[noreturn]] void ThrowBadText(const char* text) {
  std::string what = "Failed to construct Port::XUID from string\n    '";
  what += text;
  what += "'\nFormat of string may not be correct, it should be of the format\n    '";
  what += kTemplate;
  what += "'\n";
  throw std::invalid_argument(what);
}

// Reads the hexadecimal groups of a text one after the other, each starting
// one character after the end of the one before, and never beyond the
// text's terminator: a group that would start there reads as 0.
class GroupReader {
 public:
  GroupReader(const char* text, std::size_t length) : next_(text), stop_(text + length) {
    Skip();  // the opening brace
  }

  // The group at the cursor, read as far as its hexadecimal digits go.
  unsigned int Group() {
    char* end = nullptr;
    const unsigned int value = strtoui32(next_, &end, 16);
    next_ = end;
    Skip();  // the dash or brace after it
    return value;
  }

  // The group made of at most the next `width` characters.
  unsigned int Digits(std::size_t width) {
    char digits[9] = {};
    std::size_t n = 0;
    while (n < width && n < sizeof(digits) - 1 && next_ + n < stop_) {
      digits[n] = next_[n];
      ++n;
    }
    next_ += n;
    return strtoui32(digits, nullptr, 16);
  }

 private:
  void Skip() {
    if (next_ < stop_) ++next_;
  }

  const char* next_;
  const char* const stop_;
};

}  // namespace

XUID::XUID(const char* text) { Parse(text); }

XUID::XUID(const StringBase<char>& text) { Parse(text.GetBuffer()); }

XUID::XUID(const char* text, const char* /*comment*/) { Parse(text); }

void XUID::Parse(const char* text) {
  if (text == nullptr) text = "";
  // Decided at the first parse, whatever its text.
  const bool validate = ValidationOn();
  if (DecodeTextForm(text, high_, low_)) return;
  const std::size_t length = std::strlen(text);
  if (validate) {
    ThrowBadText(text);
  } else if (length < kFormLength) {
    return;  // too short to hold an identifier: stays all zero
  }
  GroupReader reader(text, length);
  const unsigned long long first = reader.Group();
  const unsigned long long second = static_cast<unsigned short>(reader.Group());
  const unsigned long long third = static_cast<unsigned short>(reader.Group());
  const unsigned long long fourth = static_cast<unsigned short>(reader.Group());
  const unsigned long long fifth = static_cast<unsigned short>(reader.Digits(4));
  const unsigned long long sixth = reader.Digits(8);
  high_ = (first << 32) + (second << 16) + third;
  low_ = (fourth << 48) + (fifth << 32) + sixth;
}

XUID XUID::New() {
  unsigned char bytes[16];
  platform::NewUuid(bytes);
  unsigned long long high = 0;
  unsigned long long low = 0;
  for (int i = 0; i < 8; ++i) high = (high << 8) | bytes[i];
  for (int i = 8; i < 16; ++i) low = (low << 8) | bytes[i];
  return XUID(high, low);
}

// "{%08X-%04X-%04X-%04X-%04X%08X}" of the six groups; the last two together
// are the low 48 bits.
void XUID::GetAsString(StringBase<char>& out) const {
  char text[kFormLength];
  char* p = text;
  *p++ = '{';
  p = PutHexBytes(p, high_ >> 32, 4);
  *p++ = '-';
  p = PutHexBytes(p, high_ >> 16, 2);
  *p++ = '-';
  p = PutHexBytes(p, high_, 2);
  *p++ = '-';
  p = PutHexBytes(p, low_ >> 48, 2);
  *p++ = '-';
  p = PutHexBytes(p, low_, 6);
  *p = '}';
  out.Assign(text, kFormLength);
}

XUID::operator StringBase<char>() const { return GetValue(); }

StringBase<char> XUID::GetValue() const {
  StringBase<char> text;
  GetAsString(text);
  return text;
}

void XUID::SetComment(const char* /*comment*/) noexcept {}

std::ostream& XUID::Dump(std::ostream& os) const {
  os << '\n' << "XUID Object Information : " << '\n'
     << "   Value String = " << GetValue().GetBuffer() << '\n';
  return os;
}

}  // namespace Port
