// Port::StringBase<T>::ReadLine(Port::Stream*): whole lines from 128-character
// chunks, the last line without line end, and the wide form that reads nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StreamFiles.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/streams/Stream.h"

namespace {

using S = Port::StringBase<char>;
using Line = std::pair<bool, std::string>;

class StringReadLine : public StreamFiles {};

// The result tells whether a line end was found, not whether text was read: "ab\r\ncd" gives true
// with "ab", then false with "cd", then false with nothing. A loop that stops at false must still
// use the text of that call.
TEST_F(StringReadLine, LinesComeBackWholeWithoutTheirLineEnds) {
  struct Case {
    std::string input;
    std::vector<Line> calls;
  };
  // The lengths lie around the chunk size of 128, where a line or its carriage return and line
  // feed may fall across two chunks; 300 needs more than two.
  const std::string l127(127, 'a'), l128(128, 'b'), l300(300, 'c'), l126(126, 'd');
  const std::vector<Case> cases = {
      {"ab\r\ncd", {{true, "ab"}, {false, "cd"}, {false, ""}}},
      {"\n\nx\n", {{true, ""}, {true, ""}, {true, "x"}, {false, ""}}},
      {l127 + "\n" + l128 + "\r\n", {{true, l127}, {true, l128}, {false, ""}}},
      {l126 + "\r\n" + l127 + "\r\nz", {{true, l126}, {true, l127}, {false, "z"}}},
      {l300 + "\n" + l300, {{true, l300}, {false, l300}, {false, ""}}},
      {"", {{false, ""}}},
  };
  for (const Case& c : cases) {
    Port::Stream s(Make("lines.txt", c.input).c_str(), Port::Stream::Read);
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      // Previous text would show up in the comparison if a call appended to the string or left it
      // alone.
      S line("previous");
      const bool got = line.ReadLine(&s);
      EXPECT_EQ(Line(got, std::string(line.GetBuffer(), line.GetLength())), c.calls[i])
          << "input of " << c.input.size() << " bytes, call " << i;
    }
  }
}

TEST_F(StringReadLine, WideStringsAndMissingStreamsReadNothing) {
  Port::Stream s(Make("w.txt", "text\n").c_str(), Port::Stream::Read);
  Port::StringBase<wchar_t> wide(L"kept");
  EXPECT_FALSE(wide.ReadLine(&s));
  // The wide form leaves its string as it was, in contrast to the narrow string below.
  EXPECT_EQ(std::wstring(wide.GetBuffer(), wide.GetLength()), L"kept");
  S narrow("x");
  EXPECT_TRUE(narrow.ReadLine(&s)) << "the wide call consumed nothing";
  EXPECT_STREQ(narrow.GetBuffer(), "text");
  EXPECT_FALSE(narrow.ReadLine(nullptr));
  Port::Stream unattached(Port::Stream::Read);
  EXPECT_FALSE(narrow.ReadLine(&unattached));
  // The string held "text" before the two failing calls, so a failed narrow read does not preserve
  // the old contents.
  EXPECT_EQ(narrow.GetLength(), 0u);
}

}  // namespace
