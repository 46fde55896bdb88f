/*
 * Checks how MsgData puts a module and header prefix before a message text, with TranslateMsg
 * using the message catalogue and FormatMsg only the given format. The fixture connects a
 * recording dispatcher that knows one message, so known and unknown formats can be compared. The
 * last test repeats the calls without a component, where the prefix is all that is left.
 */
#include "vexmar/messages/MsgData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "support/NoDispatcher.h"

using testing_msg::CallLog;
using testing_msg::RecordingDispatcher;
using testing_msg::ScopedConnection;

namespace {

class MsgDataTest : public ::testing::Test {
 protected:
  MsgDataTest() : dispatcher_(log_), connection_(&dispatcher_) {
    dispatcher_.addMessage("Mod", "known %d", 42, L"translated %d");
  }
  CallLog log_;
  RecordingDispatcher dispatcher_;
  ScopedConnection connection_;
};

TEST_F(MsgDataTest, TranslateAndFormat) {
  struct Row {
    const char* header;
    const char* fmt;
    const char* translated;
    const char* formatted;
  };
  // A known format adds its number 42 to the prefix and takes the translated text. The header
  // "status", in either case, drops the prefix from TranslateMsg but not from FormatMsg;
  // "Statuses" keeps it, so the whole word counts.
  const std::vector<Row> rows = {
      {"ERROR", "plain %d", "ERROR:Mod - plain 5", "ERROR:Mod - plain 5"},
      {"ERROR", "known %d", "ERROR:Mod:42 - translated 5", "ERROR:Mod - known 5"},
      {"status", "known %d", "translated 5", "status:Mod - known 5"},
      {"STATUS", "plain %d", "plain 5", "STATUS:Mod - plain 5"},
      {"Statuses", "plain %d", "Statuses:Mod - plain 5", "Statuses:Mod - plain 5"},
  };
  for (const Row& row : rows) {
    const Port::MsgData data("Mod", row.header);
    EXPECT_STREQ(data.TranslateMsg(row.fmt, 5).GetBuffer(), row.translated) << row.header << row.fmt;
    // Removes the entries of TranslateMsg, so the check below sees FormatMsg alone.
    log_.clear();
    EXPECT_STREQ(data.FormatMsg(row.fmt, 5).GetBuffer(), row.formatted) << row.header << row.fmt;
    // FormatMsg does no catalogue look-up.
    EXPECT_EQ(log_.entries(), std::vector<std::string>{"parseMsg(" + std::string(row.fmt) + ",none)"});
  }
}

TEST_F(MsgDataTest, ArgumentsOfAnyContent) {
  const Port::MsgData data("Mod", "WARNING");
  // Long enough to overrun a fixed buffer, and made of percent signs, which would be taken as
  // conversions if the finished text were formatted again.
  const std::string longText(100000, '%');
  EXPECT_EQ(std::string(data.TranslateMsg("%s", longText.c_str()).GetBuffer()),
            "WARNING:Mod - " + longText);
  EXPECT_STREQ(data.FormatMsg("%s|%s", "%n%s", "").GetBuffer(), "WARNING:Mod - %n%s|");
}

TEST(MsgDataAbsent, OnlyThePrefixWithoutComponent) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  ASSERT_FALSE(Port_MsgDispatcherIsAlive());
  EXPECT_STREQ(Port::MsgData("Mod", "ERROR").TranslateMsg("x %d", 1).GetBuffer(), "ERROR:Mod - ");
  EXPECT_STREQ(Port::MsgData("Mod", "Status").TranslateMsg("x").GetBuffer(), "");
  EXPECT_STREQ(Port::MsgData(nullptr, nullptr).FormatMsg("x").GetBuffer(), ": - ");
}

}  // namespace
