// The dispatcher's options: filtering by number and alias, XML records of
// the messages, processing controls, and the network forwarding settings,
// which are kept but open nothing.
#include "DispatcherTestSupport.h"
#include "vexmar/messages/MsgManData.h"

namespace dispatcher_test {
namespace {

constexpr const char* kModule = "Portability";

// The line number tells the records apart where the tests look at the XML output.
Port_MsgManData& at(int line) { return Port_MsgManData::createObject(kModule, "Opt.cpp", line, "1.0"); }

// Starts from the catalogue of "Portability" as the component ships it, also
// when an earlier test of the same process loaded a fixture catalogue.
class OptionsTest : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    // The filter tests rely on the built-in aliases. The fixture catalogue calls number 21
    // SortFailed, and with it the item "unsortedlist" would no longer be found.
    Port_MsgDispatcher::loadMsgs(kModule);
  }
};

// Issues Bad index (20), the unsorted list (21), bad element size (22) and
// an unnumbered error; returns which of them the first manager wrote.
std::string issueFour(RecordingManager& m) {
  // Only messages from here on are examined, since the manager keeps those of earlier calls.
  const std::size_t before = m.count();
  at(1).issueError("Bad index.\n");
  at(2).issueError("Sort produced an unsorted list.\n");
  // Issued by number, so that the filter is tried on this path as well as on that by format.
  at(3).issueErrorByNum(22);
  at(4).issueError("Unnumbered.\n");
  std::string seen;
  const std::vector<std::string> all = m.messages();
  for (std::size_t i = before; i < all.size(); ++i) {
    // The colon and the blank enclose the number as it stands in the header, so ":20 " does not
    // match a longer number or digits in the text.
    if (all[i].find(":20 ") != std::string::npos) seen += "20 ";
    else if (all[i].find(":21 ") != std::string::npos) seen += "21 ";
    else if (all[i].find(":22 ") != std::string::npos) seen += "22 ";
    else if (all[i].find("Unnumbered") != std::string::npos) seen += "none ";
  }
  return seen;
}

TEST_F(OptionsTest, FilteringByNumbersAndAliases) {
  struct Row {
    const char* include;
    const char* exclude;
    std::string shown;
  };
  // Names are matched without regard to case, and commas, semicolons and blanks separate items. An
  // include list also hides messages without a number, an exclude list alone lets them through,
  // and with both the exclusion wins: 20, 21 and 22 without 21 leave 20 and 22. An empty list
  // counts as none.
  const Row rows[] = {
      {"20, unsortedlist", nullptr, "20 21 "},
      {nullptr, "BadIndex;22", "21 none "},
      {"20 21 22", "21", "20 22 "},
      {"", "badelementsize", "20 21 none "},
  };
  for (const Row& row : rows) {
    // Each call replaces the lists of the call before. Otherwise the include list of the first row
    // would still hide the unnumbered message in the second.
    ASSERT_TRUE(Port_MsgDispatcher::turnOnFiltering(row.include, row.exclude)) << row.include << "/" << row.exclude;
    EXPECT_TRUE(Port_MsgDispatcher::isFilteringOn());
    EXPECT_EQ(issueFour(first_), row.shown) << (row.include ? row.include : "-") << " / "
                                            << (row.exclude ? row.exclude : "-");
  }
  // Fatal messages pass whatever the lists say.
  ASSERT_TRUE(Port_MsgDispatcher::turnOnFiltering("21", "20"));
  const std::size_t before = first_.count();
  // An empty list is enough, because the format has no conversion that would read from it.
  va_list none{};
  Port_MsgDispatcher::issueFatalMsg(kModule, "Opt.cpp", 5, "1.0", 19, "Bad index.\n", none);
  EXPECT_EQ(first_.count(), before + 1);
  // A filtered message still translates, and says it would not be shown.
  bool shown = true;
  int num = 0;
  EXPECT_EQ(Take(Port_MsgDispatcher::translateMsg(&num, kModule, Port_MsgMan::MsgError, shown, "Bad index.\n")),
            L"Bad index.\n");
  EXPECT_FALSE(shown);
  EXPECT_EQ(num, 20);
  Port_MsgDispatcher::turnOffFiltering();
  EXPECT_FALSE(Port_MsgDispatcher::isFilteringOn());
  EXPECT_EQ(issueFour(first_), "20 21 22 none ");
}

TEST_F(OptionsTest, BadFilterItemsChangeNothingAndAreReported) {
  // One item for each way to fail: digits followed by letters, numbers below and above the
  // permitted range, and aliases with characters that are not allowed in them.
  const char* bad[] = {"12abc", "0", "99999999999", "bad-alias", "a.b"};
  for (const char* item : bad) {
    const std::size_t before = first_.count();
    EXPECT_FALSE(Port_MsgDispatcher::turnOnFiltering(item, nullptr)) << item;
    EXPECT_FALSE(Port_MsgDispatcher::isFilteringOn()) << item;
    // Exactly one warning per item; the assertion also makes sure that last() refers to it.
    ASSERT_EQ(first_.count(), before + 1) << item;
    EXPECT_EQ(Unbroken(first_.last()), "WARNING:Portability:62 - '" + std::string(item) +
                                           "' in the message filter is neither a message number nor an alias.\n");
  }
  // Separators alone name nothing, so the call fails and filtering stays off.
  EXPECT_FALSE(Port_MsgDispatcher::turnOnFiltering(nullptr, " ,; ")) << "nothing to filter";
  EXPECT_FALSE(Port_MsgDispatcher::isFilteringOn());
}

TEST_F(OptionsTest, XmlRecordsOfEveryMessage) {
  const std::string path = TempPath("messages.xml");
  ASSERT_TRUE(Port_MsgDispatcher::turnOnXmlMsg(path.c_str()));
  // The argument holds the characters XML reserves, so the record shows them escaped in the text
  // and in the sub-class under <detail>.
  at(7).issueWarning("The file path length of <%s> exceeds the allowed maximum file path length [%d]\n",
                     "a<b>&\"c\"", 12);
  at(8).issueStatus("Plain %s\n", "status");
  // Text printed directly with number 0 gets no number attribute, just like the status message
  // above, which has no entry.
  Port_MsgDispatcher::printMsg(Port_MsgMan::MsgInfo, L"Printed \u00e9\n", 0, "Tool", "t.cpp", 9, "1.0");
  // The file is read while recording is still on, so each record must have reached it by the time
  // the issuing call returns.
  EXPECT_EQ(ReadFile(path),
            "<message type=\"warning\" number=\"40\" module=\"Portability\" file=\"Opt.cpp\" line=\"7\">"
            "The file path length of &lt;a&lt;b&gt;&amp;&quot;c&quot;&gt; exceeds the allowed maximum file path "
            "length [12]&#10;<detail>&lt;path&gt;a&lt;b&gt;&amp;&quot;c&quot;&lt;/path&gt;&lt;limit&gt;12&lt;/limit&gt;"
            "</detail></message>\n"
            "<message type=\"status\" module=\"Portability\" file=\"Opt.cpp\" line=\"8\">Plain status&#10;</message>\n"
            "<message type=\"info\" module=\"Tool\" file=\"t.cpp\" line=\"9\">Printed \xC3\xA9&#10;</message>\n");
  EXPECT_EQ(first_.count(), 3u) << "the managers still get the messages";

  // One argument starts the file anew; with true it is appended to.
  ASSERT_TRUE(Port_MsgDispatcher::turnOnXmlMsg(path.c_str()));
  at(10).issueError("Bad index.\n");
  ASSERT_TRUE(Port_MsgDispatcher::turnOnXmlMsg(path.c_str(), true));
  at(11).issueErrorByNum(20);
  EXPECT_EQ(ReadFile(path),
            "<message type=\"error\" number=\"20\" module=\"Portability\" file=\"Opt.cpp\" line=\"10\">Bad index.&#10;</message>\n"
            "<message type=\"error\" number=\"20\" module=\"Portability\" file=\"Opt.cpp\" line=\"11\">Bad index.&#10;</message>\n");
  EXPECT_TRUE(Port_MsgDispatcher::controlMessageProcessing("xml=off"));
  at(12).issueError("Bad index.\n");
  const std::string after = ReadFile(path);
  // Two newlines are the two records from before: the message issued after "xml=off" was not
  // added.
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 2);
  std::remove(path.c_str());

  // A path that cannot be opened makes the call fail and gives one warning, which goes through the
  // managers like any other message.
  const std::size_t before = first_.count();
  EXPECT_FALSE(Port_MsgDispatcher::turnOnXmlMsg("/no/such/dir/messages.xml"));
  ASSERT_EQ(first_.count(), before + 1);
  EXPECT_EQ(Unbroken(first_.last()),
            "WARNING:Portability:61 - The XML message file /no/such/dir/messages.xml cannot be opened for writing.\n");
}

TEST_F(OptionsTest, XmlRecordsStayWellFormedUtf8) {
  const std::string path = TempPath("bytes.xml");
  ASSERT_TRUE(Port_MsgDispatcher::turnOnXmlMsg(path.c_str()));
  // A valid UTF-8 module, a file name in another encoding (its bytes shown
  // as references to the replacement character), a control character and a
  // lone surrogate in the text.
  const wchar_t text[] = {L'a', 0x01, L'b', static_cast<wchar_t>(0xD800), L'\n', 0};
  Port_MsgDispatcher::printMsg(Port_MsgMan::MsgInfo, text, 0, "caf\xC3\xA9", "f\xE9\xFF.cpp", 3, "1.0");
  Port_MsgDispatcher::controlMessageProcessing("xml=off");
  // In the text each of the two characters XML does not allow becomes the replacement character in
  // UTF-8, three bytes. In the file name, the two undecodable bytes give one reference each. The
  // literal is split before "b", which would otherwise be read as another digit of the hexadecimal
  // escape.
  EXPECT_EQ(ReadFile(path),
            "<message type=\"info\" module=\"caf\xC3\xA9\" file=\"f&#xFFFD;&#xFFFD;.cpp\" line=\"3\">"
            "a\xEF\xBF\xBD" "b\xEF\xBF\xBD&#10;</message>\n");
  std::remove(path.c_str());
}

// A control string is a list of items that is checked as a whole before any of it takes effect.
TEST_F(OptionsTest, ProcessingControlsApplyAllOrNothing) {
  // The two valid items stand before the bad one, so applying them one by one while reading would
  // change the exit value and switch warnings off.
  EXPECT_FALSE(Port_MsgDispatcher::controlMessageProcessing("warning=off exitval=8 bogus"));
  EXPECT_EQ(Port_MsgDispatcher::getExitVal(), 19) << "nothing of a rejected control is applied";
  EXPECT_TRUE(first_.isMsgOn(Port_MsgMan::MsgWarning));
  EXPECT_EQ(Unbroken(first_.last()), "WARNING:Portability:63 - 'bogus' is not a message processing control.\n");

  // Items may be separated by commas, semicolons or blanks, and their names are matched without
  // regard to case, as LineWidth shows.
  ASSERT_TRUE(Port_MsgDispatcher::controlMessageProcessing("warning=off, exitval=7; LineWidth=100"));
  EXPECT_EQ(Port_MsgDispatcher::getExitVal(), 7);
  EXPECT_EQ(first_.getMaxLineWidth(), 100);
  EXPECT_FALSE(first_.isMsgOn(Port_MsgMan::MsgWarning));
  // The control reaches every registered manager, not just the first.
  EXPECT_FALSE(second_.isMsgOn(Port_MsgMan::MsgWarning));
  const std::size_t before = first_.count();
  at(1).issueWarning("not shown\n");
  EXPECT_EQ(first_.count(), before);

  // An empty string, a missing or non-numeric value, a width of 0, fatal messages switched off, a
  // word that is neither on nor off, and a value given to an item that takes none.
  const char* rejected[] = {"", "exitval=", "exitval=x", "linewidth=0", "fatal=off", "warning=maybe", "enable=1"};
  for (const char* control : rejected) EXPECT_FALSE(Port_MsgDispatcher::controlMessageProcessing(control)) << control;
  EXPECT_FALSE(Port_MsgDispatcher::controlMessageProcessing(nullptr));

  ASSERT_TRUE(Port_MsgDispatcher::controlMessageProcessing("warning=on disable"));
  EXPECT_EQ(Port_MsgDispatcher::isEnabled(), 0);
  // Also puts the exit value back to the 19 found at the start. It belongs to the dispatcher and
  // not to this test object, so it could otherwise carry over into later tests.
  ASSERT_TRUE(Port_MsgDispatcher::controlMessageProcessing("enable filter=off exitval=19"));
  EXPECT_EQ(Port_MsgDispatcher::isEnabled(), 1);
  EXPECT_EQ(Port_MsgDispatcher::getExitVal(), 19);
}

TEST_F(OptionsTest, NetworkForwardingIsKeptButNeverOpened) {
  Port_MsgDispatcher::setXIPCMessagesPort(4711);
  Port_MsgDispatcher::setXIPCMessagesHost("collector.example");
  // A null host is accepted after a real one and reports nothing.
  Port_MsgDispatcher::setXIPCMessagesHost(nullptr);
  Port_MsgDispatcher::turnOnXIPCMessages(true);
  // The only message so far: setting port and host is silent, and the warning comes when
  // forwarding is turned on.
  ASSERT_EQ(first_.count(), 1u);
  EXPECT_EQ(Unbroken(first_.last()),
            "WARNING:Portability:64 - Messages cannot be forwarded over the network; they are issued locally "
            "only.\n");
  // Turning it off adds no second warning.
  Port_MsgDispatcher::turnOnXIPCMessages(false);
  EXPECT_EQ(first_.count(), 1u);
}

}  // namespace
}  // namespace dispatcher_test
