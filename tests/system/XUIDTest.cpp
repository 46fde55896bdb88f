/*
 * Checks Port::XUID as a 128-bit value made of two halves: reading and writing its braced text,
 * ordering, creating new identifiers, and the optional validation of text. Validation is switched
 * by an environment variable that is read at the first parse of a process and then kept. Tests
 * that depend on the switch therefore hand a check function to RunInFreshProcess, which sets the
 * variable before anything is parsed there. Those functions collect their failures in a string,
 * and the exit code of the process carries the verdict back. The other tests parse only
 * well-formed text, which reads the same with the switch on or off.
 */
#include "vexmar/system/XUID.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/Environment.h"

namespace {

constexpr const char* kValidationVariable = "VEXMAR_DO_PORT_XUID_STRING_VALIDATION";

// The characters are copied within the full expression, so the result does not depend on how long
// the object returned by GetValue lives.
std::string Text(const Port::XUID& id) { return id.GetValue().GetBuffer(); }

// Whether `text` is the braced upper-case form.
bool IsTextForm(const std::string& text) {
  // A '0' marks a place for a digit; the braces and dashes must match exactly. The array counts
  // its terminator, so the required length is sizeof - 1, which is 38.
  static const char kTemplate[] = "{00000000-0000-0000-0000-000000000000}";
  if (text.size() != sizeof(kTemplate) - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // std::isdigit is undefined for negative values other than EOF, which a plain char above 127
    // could give.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (kTemplate[i] == '0' ? !(std::isdigit(c) || (c >= 'A' && c <= 'F')) : c != kTemplate[i])
      return false;
  }
  return true;
}

// A heap copy of `text` with nothing after its terminator, so that reading
// past it is caught by the address sanitizer.
std::unique_ptr<char[]> HeapCopy(const std::string& text) {
  // The extra byte holds the terminator, which the memcpy below takes along from c_str().
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// The first three groups form the high half and the last two the low half, so
// {00000001-0002-0003-0004-000500000006} gives 0x0000000100020003 and 0x0004000500000006. Each row
// goes through every way of building and writing the value used here, which must all agree.
TEST(XUIDText, ParsesAndWritesUpperCase) {
  struct Case {
    const char* text;
    unsigned long long high;
    unsigned long long low;
    const char* written;
  };
  const Case cases[] = {
      {"{18dd76b4-1efa-4d83-8860-57c14f43d193}", 0x18dd76b41efa4d83ull, 0x886057c14f43d193ull,
       "{18DD76B4-1EFA-4D83-8860-57C14F43D193}"},
      {"{00000000-0000-0000-0000-000000000000}", 0, 0, "{00000000-0000-0000-0000-000000000000}"},
      {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", ~0ull, ~0ull,
       "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
      {"{00000001-0002-0003-0004-000500000006}", 0x0000000100020003ull, 0x0004000500000006ull,
       "{00000001-0002-0003-0004-000500000006}"},
  };
  for (const Case& c : cases) {
    const Port::XUID id(c.text);
    EXPECT_EQ(id.GetHigh(), c.high) << c.text;
    EXPECT_EQ(id.GetLow(), c.low) << c.text;
    EXPECT_EQ(Text(id), c.written) << c.text;
    EXPECT_EQ(Text(Port::XUID(c.high, c.low)), c.written) << c.text;
    EXPECT_EQ(Port::XUID(Port::StringBase<char>(c.text)), id) << c.text;
    EXPECT_EQ(Port::XUID(c.text, "a comment"), id) << c.text;
    // Starts with other text to show that GetAsString replaces the content instead of appending to
    // it.
    Port::StringBase<char> out("old text");
    id.GetAsString(out);
    EXPECT_STREQ(out.GetBuffer(), c.written) << c.text;
    const Port::StringBase<char> converted = id;
    EXPECT_STREQ(converted.GetBuffer(), c.written) << c.text;
  }
}

TEST(XUIDText, DumpWritesTheValueBlock) {
  std::ostringstream os;
  std::ostream& returned = Port::XUID(0x7ec083a0f1514a26ull, 0x8800eef74fb3c778ull).Dump(os);
  EXPECT_EQ(&returned, &os);
  EXPECT_EQ(os.str(),
            "\nXUID Object Information : \n"
            "   Value String = {7EC083A0-F151-4A26-8800-EEF74FB3C778}\n");
}

// Neither the constructor nor SetComment keeps the comment; GetComment still returns an empty
// string, not null.
TEST(XUIDText, CommentIsAlwaysEmpty) {
  Port::XUID id("{18dd76b4-1efa-4d83-8860-57c14f43d193}", "ignored");
  EXPECT_STREQ(id.GetComment(), "");
  id.SetComment("some comment");
  EXPECT_STREQ(id.GetComment(), "");
}

TEST(XUIDOrder, HighHalfFirstThenLowBothUnsigned) {
  // The values with the top bit set would sort below the others if either half were compared as
  // signed.
  const Port::XUID low1(5, 1), low2(5, 2), highSigned(0x8000000000000000ull, 0),
      highPlain(0x7FFFFFFFFFFFFFFFull, ~0ull), lowSigned(5, 0x8000000000000000ull);
  EXPECT_TRUE(low1 < low2);
  EXPECT_FALSE(low2 < low1);
  EXPECT_TRUE(low2 < lowSigned);
  EXPECT_TRUE(highPlain < highSigned);
  EXPECT_FALSE(highSigned < highPlain);
  // The high half decides first: 5 is below 0x7FFFFFFFFFFFFFFF, however large the low half is.
  EXPECT_TRUE(lowSigned < highPlain);
  EXPECT_FALSE(low1 < Port::XUID(5, 1));
  EXPECT_EQ(low1, Port::XUID(5, 1));
  EXPECT_NE(low1, low2);
  EXPECT_NE(Port::XUID(1, 5), Port::XUID(5, 1));

  // Inserted out of order, the entries must come back as 0, 1, 2, 3, which shows that operator<
  // serves as the key order of a map.
  std::map<Port::XUID, int> byId{{highSigned, 3}, {low2, 1}, {low1, 0}, {highPlain, 2}};
  int expected = 0;
  for (const auto& [id, order] : byId) EXPECT_EQ(order, expected++) << Text(id);
}

TEST(XUIDNew, FreshRandomIdentifiersInTextForm) {
  std::set<Port::XUID> seen;
  for (int i = 0; i < 64; ++i) {
    const Port::XUID id = Port::XUID::New();
    const std::string text = Text(id);
    // Must hold before the single characters are looked at, since a shorter text would have no
    // index 15 or 20.
    ASSERT_TRUE(IsTextForm(text)) << text;
    // A random identifier carries version 4 and the standard variant where
    // the generator's text form shows them: the halves map in byte order.
    EXPECT_EQ(text[15], '4') << text;
    // Index 20 is the first digit of the fourth group. The variant fixes its top two bits to 10,
    // which leaves 8, 9, A and B.
    EXPECT_NE(std::strchr("89AB", text[20]), nullptr) << text;
    EXPECT_EQ(Port::XUID(text.c_str()), id) << text;
    EXPECT_TRUE(seen.insert(id).second) << "repeated " << text;
  }
}

// Runs `check` in a fresh process where the validation variable is set or
// not before the first parse; the process exits 0 when every case held.
void RunInFreshProcess(bool validation, void (*check)(std::string& failures)) {
  // The threadsafe style runs the test program anew for the child, so a switch already taken by an
  // earlier parse in this process is not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (validation)
          Port::platform::setEnvironmentVariable(kValidationVariable, "1");
        else
          Port::platform::unsetEnvironmentVariable(kValidationVariable);
        std::string failures;
        check(failures);
        std::fputs(failures.c_str(), stderr);
        std::exit(failures.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Without validation no text may throw: what cannot be read becomes zero.
void CheckLenientParsing(std::string& failures) {
  struct Case {
    const char* text;
    unsigned long long high;
    unsigned long long low;
  };
  // The last group is read as four digits and then eight: 5678123456780000... gives 0x5678 and
  // 0x12345678, and the digits behind them are ignored. A group cut short by '}' keeps its place,
  // so 57C1 fills the upper part and leaves the lower 32 bits zero. The 37 digits without a dash
  // exceed the first group, which stops at its maximum 0xFFFFFFFF.
  const Case cases[] = {
      // Each group ends at its first character that is not a digit.
      {"{1-2-3-4-5678123456780000000000000000}", 0x0000000100020003ull, 0x0004567812345678ull},
      // Shorter than the text form: not an identifier.
      {"", 0, 0},
      {"{", 0, 0},
      {"{18dd", 0, 0},
      {"18dd76b4-1efa-4d83-8860-57c14f43d193", 0, 0},
      {"{18dd76b4-1efa-4d83-8860-57c14f43d193", 0, 0},
      // A group running to the terminator: the groups after it read as zero.
      {"{1234567890123456789012345678901234567", 0xFFFFFFFF00000000ull, 0},
      {"{18DD76B4-1EFA-4D83-8860-57C1}43d1930000", 0x18dd76b41efa4d83ull, 0x886057c100000000ull},
      {"{18dd76b4-1efa-4d83-8860-57c14f43d193}tail", 0x18dd76b41efa4d83ull,
       0x886057c14f43d193ull},
  };
  for (const Case& c : cases) {
    // An exception becomes a line of the failure text, so the remaining rows still run and are
    // reported together.
    try {
      const std::unique_ptr<char[]> text = HeapCopy(c.text);
      const Port::XUID id(text.get());
      if (id.GetHigh() != c.high || id.GetLow() != c.low)
        failures += std::string("wrong value for '") + c.text + "': " + Text(id) + "\n";
    } catch (const std::exception& e) {
      failures += std::string("threw for '") + c.text + "': " + e.what() + "\n";
    }
  }
  // Null text must give the same value as the default constructor.
  if (Port::XUID(static_cast<const char*>(nullptr)) != Port::XUID())
    failures += "null text is not all zero\n";
}

void CheckValidation(std::string& failures) {
  // The rows with the letter g, the misplaced dash and the round brackets all have the right
  // length of 38, so only a check of each position can reject them.
  const char* const rejected[] = {
      "18dd76b4-1efa-4d83-8860-57c14f43d193",      // no braces
      "{18dd76b4-1efa-4d83-8860-57c14f43d19}",     // one digit short
      "{18dd76b4-1efa-4d83-8860-57c14f43d1933}",   // one digit long
      "{18dd76b4-1efa-4d83-8860-57c14f43d193}x",   // trailing text
      "{18dd76b4-1efa-4d83-8860-57c14g43d193}",    // not a digit
      "{18dd76b4-1efa-4d83-886057c14-f43d193}",    // dash misplaced
      "(18dd76b4-1efa-4d83-8860-57c14f43d193)",    // wrong brackets
      "",
  };
  for (const char* text : rejected) {
    try {
      Port::XUID id(text);
      // Reached only when the constructor returned without throwing.
      failures += std::string("accepted '") + text + "'\n";
    } catch (const std::invalid_argument& e) {
      // The message is compared as a whole, with the rejected text quoted in it unchanged.
      const std::string expected = std::string("Failed to construct Port::XUID from string\n    '") +
                                   text +
                                   "'\nFormat of string may not be correct, it should be of the "
                                   "format\n    '{00000000-0000-0000-0000-000000000000}'\n";
      if (expected != e.what()) failures += std::string("message for '") + text + "': " + e.what();
    }
  }
  try {
    // Validation has to accept digits of either case, and through the C-string constructor as well
    // as the string one.
    Port::XUID lower("{18dd76b4-1efa-4d83-8860-57c14f43d193}");
    Port::XUID upper(Port::StringBase<char>("{18DD76B4-1EFA-4D83-8860-57C14F43D193}"));
    if (lower != upper || lower.GetLow() != 0x886057c14f43d193ull)
      failures += "valid text read wrongly\n";
  } catch (const std::exception& e) {
    failures += std::string("valid text rejected: ") + e.what() + "\n";
  }
}

// The switch as it stood at the first parse holds, even when that text was
// valid and the variable changed before a malformed one came.
void CheckSwitchTakenAtFirstParse(std::string& failures) {
  // Read before the first parse, so it holds the state that RunInFreshProcess set up for this
  // process.
  const bool on = Port::platform::isEnvironmentVariableSet(kValidationVariable);
  Port::XUID first("{18dd76b4-1efa-4d83-8860-57c14f43d193}");
  // Flipped only after the first parse; a switch read again at each parse would now give the
  // opposite result.
  if (on)
    Port::platform::unsetEnvironmentVariable(kValidationVariable);
  else
    Port::platform::setEnvironmentVariable(kValidationVariable, "1");
  bool threw = false;
  try {
    // Without braces the text is rejected under validation and read as zero otherwise, so whether
    // it throws shows which mode is in force.
    Port::XUID malformed("18dd76b4-1efa-4d83-8860-57c14f43d193");
  } catch (const std::invalid_argument&) {
    threw = true;
  }
  // Starting with the variable set, the text must still be rejected after its removal; starting
  // without it, the text must still be accepted after it is set.
  if (threw != on)
    failures += std::string("validation ") + (on ? "off" : "on") + " after the first parse\n";
}

TEST(XUIDParsing, WithoutValidationReadsLenientlyAndStopsAtTheTerminator) {
  RunInFreshProcess(false, CheckLenientParsing);
}

TEST(XUIDParsing, WithValidationRejectsAnythingButTheTextForm) {
  RunInFreshProcess(true, CheckValidation);
}

// Both directions are needed: a switch stuck at one value would pass one of the two runs.
TEST(XUIDParsing, ValidationSwitchIsTakenAtTheFirstParse) {
  RunInFreshProcess(false, CheckSwitchTakenAtFirstParse);
  RunInFreshProcess(true, CheckSwitchTakenAtFirstParse);
}

}  // namespace
