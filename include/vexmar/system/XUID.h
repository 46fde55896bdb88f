// XUID.h
//
// Port::XUID, the 128-bit identifier of component classes and interfaces. It
// reads and writes the braced text form "{0123ABCD-0123-4567-89AB-0123456789AB}",
// is made fresh from the system's generator, and orders by value so that it
// can key ordered maps. Identifiers known in advance are built from their two
// 64-bit halves.
//
//   Port::XUID id("{18dd76b4-1efa-4d83-8860-57c14f43d193}");
//   Port::StringBase<char> text = id.GetValue();   // upper-case text form
//   std::map<Port::XUID, Factory*> byClass;        // ordered by value
#pragma once

#include "vexmar/foundation/Export.h"

#include <iosfwd>

#include "vexmar/foundation/StringBase.h"

namespace Port {

// XUID
//
// A value type: copies are independent. Parsing throws std::invalid_argument
// only when the variable "VEXMAR_DO_PORT_XUID_STRING_VALIDATION" is set (read
// once, at the first parse of the process); otherwise malformed text is read
// leniently, and a text shorter than the text form is not an identifier and
// gives the all-zero value. Every operation may be called from any thread on
// distinct objects, and the const ones on a shared object.
class PORT_API XUID {
 public:
  // The all-zero identifier, "{00000000-0000-0000-0000-000000000000}".
  XUID() noexcept = default;

  // The identifier with the given halves: `high` holds the first three groups
  // of the text form, `low` the last two.
  XUID(unsigned long long high, unsigned long long low) noexcept : high_(high), low_(low) {}

  // Parse the text form (a null text reads as empty). Throws
  // std::invalid_argument when validation is on and the text is not exactly
  // the form above.
  explicit XUID(const char* text);
  explicit XUID(const StringBase<char>& text);
  // The comment is ignored.
  XUID(const char* text, const char* comment);

  XUID(const XUID&) noexcept = default;
  XUID& operator=(const XUID&) noexcept = default;
  virtual ~XUID() = default;

  // New()
  //
  // A fresh identifier from the system's generator; its text form equals the
  // generator's usual text form. Any thread.
  static XUID New();

  // GetAsString()
  //
  // Sets `out` to the text form: braced, upper-case hexadecimal, 38
  // characters.
  void GetAsString(StringBase<char>& out) const;

  // The text form as a new string.
  operator StringBase<char>() const;  // NOLINT: implicit by design
  StringBase<char> GetValue() const;

  // Comments are not kept: SetComment does nothing and GetComment is always
  // the empty text, owned by the object.
  void SetComment(const char* comment) noexcept;
  const char* GetComment() const noexcept { return comment_; }

  // Dump()
  //
  // Writes a line end, "XUID Object Information : ", a line end,
  // "   Value String = " with the text form, and a line end; returns `os`.
  std::ostream& Dump(std::ostream& os) const;

  // The first 64 bits and the last 64 bits.
  unsigned long long GetHigh() const noexcept { return high_; }
  unsigned long long GetLow() const noexcept { return low_; }

  // Order by the high half, then the low half, both unsigned.
  bool operator<(const XUID& other) const noexcept {
    return high_ != other.high_ ? high_ < other.high_ : low_ < other.low_;
  }
  bool operator==(const XUID& other) const noexcept {
    return high_ == other.high_ && low_ == other.low_;
  }
  bool operator!=(const XUID& other) const noexcept { return !(*this == other); }

 private:
  void Parse(const char* text);

  unsigned long long high_ = 0;
  unsigned long long low_ = 0;
  char comment_[1] = {'\0'};
};

}  // namespace Port
