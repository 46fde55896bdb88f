#include "vexmar/system/XUID.h"

#include <cctype>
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
    return platform::EnvIsSet(strdec(name));
  }();
  return on;
}

bool MatchesTemplate(const char* text, std::size_t length) {
  if (length != kFormLength) return false;
  for (std::size_t i = 0; i < kFormLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (kTemplate[i] == '0' ? !std::isxdigit(c) : c != static_cast<unsigned char>(kTemplate[i]))
      return false;
  }
  return true;
}

unsigned int HexValue(char c) {
  return c <= '9' ? static_cast<unsigned int>(c - '0')
                  : static_cast<unsigned int>((c | 0x20) - 'a' + 10);
}

// The value of text already known to match the template: its 32 digits in
// order, the same value the group-by-group reading gives.
void DecodeTextForm(const char* text, unsigned long long& high, unsigned long long& low) {
  unsigned long long halves[2] = {0, 0};
  int digits = 0;
  for (std::size_t i = 1; i + 1 < kFormLength; ++i) {
    if (kTemplate[i] != '0') continue;
    unsigned long long& half = halves[digits++ / 16];
    half = (half << 4) | HexValue(text[i]);
  }
  high = halves[0];
  low = halves[1];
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
  const std::size_t length = std::strlen(text);
  if (MatchesTemplate(text, length)) {
    DecodeTextForm(text, high_, low_);
    return;
  }
  if (ValidationOn()) {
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

// The template with its 32 digit places filled, upper case, from the most
// significant digit of the high half to the least of the low half: the text
// "{%08X-%04X-%04X-%04X-%04X%08X}" of the six groups.
void XUID::GetAsString(StringBase<char>& out) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[kFormLength + 1];
  std::memcpy(text, kTemplate, sizeof(text));
  int shift = 60;
  for (std::size_t i = 1; i + 1 < kFormLength; ++i) {
    if (kTemplate[i] != '0') continue;
    const unsigned long long half = shift >= 0 ? high_ : low_;
    text[i] = kDigits[(half >> (shift >= 0 ? shift : shift + 64)) & 0xFu];
    shift -= 4;
  }
  out = text;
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
