/*
 * Checks the registry store's text form in both directions, parsing store texts into key trees and
 * writing trees back as text. A store is a version line, then "key", "text" and "number" records,
 * then an "end" line; a value belongs to the key record last read, or to the root before the first
 * one. Tables drive the tests of accepted and refused texts, the refused ones with their exact
 * message and line number. The remaining tests cover value names shared between keys, the nesting
 * limit, and a tree built in memory that must survive writing and parsing.
 */
#include "system/RegistryFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Port::detail::ParseRegistryStore;
using Port::detail::RegistryKeyNode;
using Port::detail::RegistryValue;
using Port::detail::SameRegistryTree;
using Port::detail::WriteRegistryStore;

// Shows each line feed as the two characters \n, so that a store of several lines stays on one
// line of a failure message. Other bytes pass through as they are.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

TEST(RegistryFormatTest, WellFormedStoresParseAndWriteBackTheSame) {
  struct Case {
    std::string text;
    std::string written;  // empty: the text itself
  };
  // The second text is given where writing normalizes the first. Sibling keys come back sorted, so
  // "b", "a" is written "a", "b". A needless escape is dropped and hexadecimal digits become
  // capitals: \x41 returns as A and \x7f as \x7F. Bytes from 0x80 up are written raw.
  const Case cases[] = {
      {"vexmar-registry 1\nend\n", ""},
      {"vexmar-registry 1\ntext \"\" \"root default\"\nnumber \"n\" -12\nend\n", ""},
      {"vexmar-registry 1\nkey \"a\"\nkey \"a\" \"b\"\ntext \"v\" \"x\"\nkey \"c\"\nend\n", ""},
      {"vexmar-registry 1\nkey \"b\"\nkey \"a\"\nend\n", "vexmar-registry 1\nkey \"a\"\nkey \"b\"\nend\n"},
      {"vexmar-registry 1\ntext \"\\x41\\x7f\\x01\" \"\\n\\r\\t\\\\\\\"\"\nend\n",
       "vexmar-registry 1\ntext \"A\\x7F\\x01\" \"\\n\\r\\t\\\\\\\"\"\nend\n"},
      {"vexmar-registry 1\nnumber \"max\" 2147483647\nnumber \"min\" -2147483648\nnumber \"z\" 0\nend\n", ""},
      {"vexmar-registry 1\ntext \"\xC3\xA9t\xC3\xA9\" \"caf\xC3\xA9 \xFF\"\nend\n", ""},
      // A parent named in another case is the same key, written in its own case.
      {"vexmar-registry 1\nkey \"A\"\nkey \"a\" \"B\"\nkey \"A\" \"c\"\nend\n",
       "vexmar-registry 1\nkey \"A\"\nkey \"A\" \"B\"\nkey \"A\" \"c\"\nend\n"},
  };
  for (const Case& c : cases) {
    RegistryKeyNode tree;
    std::string why;
    ASSERT_TRUE(ParseRegistryStore(c.text, tree, why)) << Printable(c.text) << ": " << why;
    const std::string written = WriteRegistryStore(tree);
    EXPECT_EQ(written, c.written.empty() ? c.text : c.written) << Printable(c.text);
    // Parsing the written text again shows that nothing was lost, also in the cases where it
    // differs from the input.
    RegistryKeyNode again;
    ASSERT_TRUE(ParseRegistryStore(written, again, why)) << why;
    EXPECT_TRUE(SameRegistryTree(tree, again)) << Printable(c.text);
  }
}

TEST(RegistryFormatTest, MalformedStoresAreRefusedWhole) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string v = "vexmar-registry 1\n";
  // The "end" line needs its line feed, and nothing may follow it, not even an empty line.
  // Carriage returns are not stripped, so "end\r" is an unknown record. Numbers have a single
  // spelling, which rules out 012 and -0, and must fit 32 bits: 2147483648 is one too many.
  const Case cases[] = {
      {"", "line 1: the file is empty"},
      {"vexmar-registry 1", "line 1: the file is cut short"},
      {v, "line 1: the file is cut short"},
      {v + "key \"a\"\n", "line 2: the file is cut short"},
      {v + "end", "line 2: the file is cut short"},
      {v + "end\nkey \"a\"\n", "line 3: text follows the end line"},
      {v + "end\n\n", "line 3: text follows the end line"},
      {"vexmar-registry 2\nend\n", "line 1: not a registry store of version 1"},
      {"vexmar-registry 1\r\nend\n", "line 1: not a registry store of version 1"},
      {v + "end\r\n", "line 2: an unknown record"},
      {v + "\nend\n", "line 2: an unknown record"},
      {v + "value \"a\" \"b\"\nend\n", "line 2: an unknown record"},
      {v + "text \"a\"\nend\n", "line 2: the value's data"},
      {v + "text\nend\n", "line 2: a value name"},
      {v + "text a b\nend\n", "line 2: a quoted text was expected"},
      {v + "text \"a\" \"b\nend\n", "line 2: a quoted text is not closed"},
      {v + "text \"a\" \"b\\\"\nend\n", "line 2: a quoted text is not closed"},
      {v + "text \"a\" \"b\" \"c\"\nend\n", "line 2: text follows the record"},
      {v + "text \"a\"  \"b\"\nend\n", "line 2: a quoted text was expected"},
      {v + "text \"a\" \"b\" \nend\n", "line 2: text follows the record"},
      {v + "text \"a\tb\" \"c\"\nend\n", "line 2: a control character is not escaped"},
      {v + "text \"a\" \"\\q\"\nend\n", "line 2: an unknown escape"},
      {v + "text \"a\" \"\\x4\"\nend\n", "line 2: an escape \\x needs two hexadecimal digits"},
      {v + "text \"a\" \"\\xg0\"\nend\n", "line 2: an escape \\x needs two hexadecimal digits"},
      {v + "text \"a\" \"\\x00\"\nend\n", "line 2: a text holds a NUL character"},
      {v + "text \"a\" \"\\", "line 2: the file is cut short"},
      {v + "text \"a\" \"\\\nend\n", "line 2: a quoted text is not closed"},
      {v + "text \"A\" \"1\"\ntext \"a\" \"2\"\nend\n", "line 3: a value name appears twice in one key"},
      {v + "number \"n\" 2147483648\nend\n", "line 2: a number is out of range"},
      {v + "number \"n\" -2147483649\nend\n", "line 2: a number is out of range"},
      {v + "number \"n\" 99999999999999999999999\nend\n", "line 2: a number is out of range"},
      {v + "number \"n\" 012\nend\n", "line 2: a number is not in its plain form"},
      {v + "number \"n\" -0\nend\n", "line 2: a number is not in its plain form"},
      {v + "number \"n\" -\nend\n", "line 2: a number was expected"},
      {v + "number \"n\" 1x\nend\n", "line 2: a number was expected"},
      {v + "number \"n\" \"1\"\nend\n", "line 2: a number was expected"},
      {v + "key\nend\n", "line 2: a key record names no key"},
      {v + "key \"\"\nend\n", "line 2: a key name is empty"},
      {v + "key \"a\" \"b\"\nend\n", "line 2: a key comes before its parent"},
      {v + "key \"a\"\nkey \"A\"\nend\n", "line 3: a key appears twice"},
      {v + "key \"a\"\ntext \"v\" \"1\"\nkey \"b\"\nkey \"a\"\nend\n", "line 5: a key appears twice"},
  };
  for (const Case& c : cases) {
    RegistryKeyNode tree;
    std::string why;
    EXPECT_FALSE(ParseRegistryStore(c.text, tree, why)) << Printable(c.text);
    // The message is compared whole, so a change to its wording or to the line counting in the
    // parser has to be repeated in the table.
    EXPECT_EQ(why, c.error) << Printable(c.text);
  }
}

TEST(RegistryFormatTest, ValuesOfAKeyMayRepeatNamesOfOtherKeys) {
  RegistryKeyNode tree;
  std::string why;
  ASSERT_TRUE(ParseRegistryStore(
      "vexmar-registry 1\ntext \"v\" \"root\"\nkey \"a\"\ntext \"v\" \"a\"\nkey \"b\"\ntext \"v\" \"b\"\nend\n",
      tree, why))
      << why;
  EXPECT_EQ(tree.FindValue("v")->text, "root");
  // Keys and values are found without regard to case: "A" and "V" reach the stored "a" and "v".
  EXPECT_EQ(tree.FindSubkey("A")->FindValue("V")->text, "a");
  EXPECT_EQ(tree.FindSubkey("b")->FindValue("v")->text, "b");
}

TEST(RegistryFormatTest, KeysNestAtMost512Deep) {
  std::string text = "vexmar-registry 1\n";
  std::string path;
  for (int depth = 1; depth <= 513; ++depth) {
    path += " \"k\"";
    text += "key" + path + "\n";
  }
  std::string why;
  RegistryKeyNode deep;
  EXPECT_FALSE(ParseRegistryStore(text + "end\n", deep, why));
  EXPECT_EQ(why, "line 514: keys nest too deep");
  // The quoted names are all "k", so the last "key" in the text begins the deepest record. Cutting
  // there leaves 512 levels, the most that are accepted.
  const std::size_t last = text.rfind("key");
  RegistryKeyNode ok;
  EXPECT_TRUE(ParseRegistryStore(text.substr(0, last) + "end\n", ok, why)) << why;
}

TEST(RegistryFormatTest, WrittenTreesParseBackToTheSameTree) {
  RegistryKeyNode tree;
  bool made = false;
  RegistryKeyNode& a = tree.AddSubkey("Zeta key", made);
  // This reference is used again after "alpha" is added to the root, so adding a key must not move
  // the nodes already in the tree.
  RegistryKeyNode& b = a.AddSubkey("line\nbreak \"q\"", made);
  tree.AddSubkey("alpha", made);
  std::string bytes;
  // Every byte but NUL, which the format refuses, so quotes, backslashes, control characters and
  // high bytes all pass through the escaping.
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  RegistryValue text;
  text.name = bytes;
  text.text = bytes + bytes;
  b.SetValue(text);
  RegistryValue number;
  // A value may have an empty name, though a key may not.
  number.name = "";
  number.type = RegistryValue::Type::Number;
  number.number = -5;
  b.SetValue(number);
  const std::string written = WriteRegistryStore(tree);
  RegistryKeyNode again;
  std::string why;
  ASSERT_TRUE(ParseRegistryStore(written, again, why)) << why;
  EXPECT_TRUE(SameRegistryTree(tree, again));
  EXPECT_EQ(WriteRegistryStore(again), written);
  // "Zeta key" was added first, and its capital Z would also come first in byte order; "alpha"
  // leading shows that the order ignores case.
  EXPECT_EQ(written.rfind("vexmar-registry 1\nkey \"alpha\"\nkey \"Zeta key\"\n", 0), 0U) << written;
}

}  // namespace
