// The catalogue through the facade: the built-in catalogue of the library,
// installed files that add to it and take precedence, explicit loading with
// its problems reported as warnings, look-ups by format and number, the
// sub-classes and translation.
#include "DispatcherTestSupport.h"
#include "vexmar/foundation/StringBase.h"
#include "vexmar/messages/MsgManData.h"

namespace dispatcher_test {
namespace {

// Look-ups go by module name together with a format or a number, so the same text asked for under
// another module finds nothing.
constexpr const char* kModule = "Portability";
// PORT_FIXTURES_DIR is a string macro that must come from the build. The same directory serves
// twice: as the value of VEXMAR for the installed catalogues, and as the place of the files that
// are loaded by path.
const std::string kFixture = std::string(PORT_FIXTURES_DIR) + "/msgcat";

using BuiltinCatalogueTest = DispatcherTest;

// Each row is looked up by its text and by its number, and both ways must lead to the very same
// entry object. As the built-in entries carry no separate translation, their wide text must equal
// the narrow format widened.
TEST_F(BuiltinCatalogueTest, HoldsEveryTextTheLibraryIssuesNumbered) {
  struct Row {
    int num;
    const char* alias;
    const char* text;
  };
  // The text is the key of the look-up, so each row must repeat the library's format exactly,
  // conversions and final newline included. Number 2 is the one text here without a newline.
  const Row rows[] = {
      {1, "FatalTrailer",
       "  This process will now terminate. For help with this error, contact Vexmar technical support.\n"},
      {2, "NoExceptionInfo", "An exceptional condition has been detected that contains no other information."},
      {3, "BadCast", "Bad cast\n"},
      {4, "NullPointer", "NULL pointer\n"},
      {5, "FamException", "File Alteration Monitor Exception\n"},
      {10, "StackCorrupted", "Stack corrupted.\n"},
      {20, "BadIndex", "Bad index.\n"},
      {21, "UnsortedList", "Sort produced an unsorted list.\n"},
      {22, "BadElementSize", "Bad element size.\n"},
      {30, "MemoryUsage", "Total memory usage is %lI kilobytes\n"},
      {31, "OutOfMemory", "A Vexmar application has run out of memory, the current memory usage is:  %d kb.\n"},
      {40, "PathTooLong", "The file path length of <%s> exceeds the allowed maximum file path length [%d]\n"},
      {41, "AbsolutePrepend", "Prepending components to an absolute path is invalid.\n"},
      {45, "VersionBanner", "Release %s - %s %s (%s)\n"},
      {46, "NoFileset",
       "There is no readable fileset.txt filename in the list of MYVEXMAR or VEXMAR environment variables\n"},
      {47, "ThreadLockFailed", "Couldn't create a thread lock [errcode:%u]\n"},
      {50, "DllMissing", "dll library <%s> does not exist.\n"},
      {51, "DllOpenFailed", "dll open of library <%s> failed due to %s%s.\n"},
      {60, "CatalogueProblem", "Message catalogue: %s.\n"},
      {61, "XmlFileFailed", "The XML message file %s cannot be opened for writing.\n"},
      {62, "FilterBadItem", "'%s' in the message filter is neither a message number nor an alias.\n"},
      {63, "ControlBadItem", "'%s' is not a message processing control.\n"},
      {64, "NoForwarding", "Messages cannot be forwarded over the network; they are issued locally only.\n"},
      {65, "NoEntry", "Message number %d has no catalogue entry.\n"},
  };
  for (const Row& row : rows) {
    const Port_Message* m = Port_MsgDispatcher::lookupMsg(kModule, row.text);
    // An assertion and not an expectation, because the next lines dereference m. A missing entry
    // thus ends the test with the text shown instead of crashing it.
    ASSERT_NE(m, nullptr) << row.text;
    EXPECT_EQ(m->getMsgNum(), row.num) << row.text;
    EXPECT_STREQ(m->getMsgAlias(), row.alias) << row.text;
    // Compares pointers, not contents: a copy with the same number and alias would fail.
    EXPECT_EQ(Port_MsgDispatcher::lookupMsgByNum(kModule, row.num), m) << row.text;
    // The widened copy belongs to the caller. The array form of unique_ptr releases it at the end
    // of each turn of the loop.
    std::unique_ptr<wchar_t[]> wide(Port::strtowcs(row.text));
    EXPECT_STREQ(Port_MsgDispatcher::lookupMsgTranslation(kModule, row.text), wide.get());
    EXPECT_STREQ(Port_MsgDispatcher::lookupMsgTranslationByNum(kModule, row.num), wide.get());
  }
  const Port_Message* path = Port_MsgDispatcher::lookupMsgByNum(kModule, 40);
  // A sub-class text is handed out with its kind still in front: "XML" followed directly by the
  // body. The formatting calls tested further down return the body without that prefix.
  EXPECT_STREQ(path->getMsgSubClass("XML"), L"XML<path>%s</path><limit>%d</limit>");
  EXPECT_STREQ(Port_MsgDispatcher::lookupMsgSubClassByNum(kModule, "HTML", 40),
               L"HTMLThe file path length of <b>%s</b> exceeds the allowed maximum file path length [%d]");
  // Entry 20 has no XML sub-class. The look-up answers null here and does not fall back to the
  // plain text, so a caller has to test the result.
  EXPECT_EQ(Port_MsgDispatcher::lookupMsgSubClassByNum(kModule, "XML", 20), nullptr);
}

// Looks the command line texts up by format, then issues one of them to show that the number found
// in the catalogue reaches the managers.
TEST_F(BuiltinCatalogueTest, CommandLineTextsCarryTheirNumbers) {
  struct Row {
    int num;
    const char* text;
  };
  const Row rows[] = {
      {71, "getarg: Arg index out of bounds.\n"},
      {73, "Command line error: %z\n"},
      {74, "Command line error: UNKNOWN error.\n"},
  };
  for (const Row& row : rows) {
    const Port_Message* m = Port_MsgDispatcher::lookupMsg(kModule, row.text);
    ASSERT_NE(m, nullptr) << row.text;
    EXPECT_EQ(m->getMsgNum(), row.num) << row.text;
  }
  // "%z" consumes a wide string, hence the L literal. The argument ends in a newline of its own
  // and the format adds another, which is why two newlines stand in the expected record.
  Port_MsgManData::createObject(kModule, "CmdChk.cpp", 1, "1.0")
      .issueError("Command line error: %z\n", L"Switch \"-p\" is not allowed.\n");
  EXPECT_EQ(first_.last(), "ERROR:Portability:73 - Command line error: Switch \"-p\" is not allowed.\n|\n");
}

// Follows a text that has no entry through each way in: look-ups answer null, and the formatting
// calls then use the format the caller passed.
TEST_F(BuiltinCatalogueTest, WithoutAnEntryTheFormatItselfIsFormatted) {
  const char* fmt = "Never catalogued: %d of %s.\n";
  EXPECT_EQ(Port_MsgDispatcher::lookupMsg(kModule, fmt), nullptr);
  // The text exists under "Portability", so this null comes from the module name alone.
  EXPECT_EQ(Port_MsgDispatcher::lookupMsg("NoSuchModule", "Bad index.\n"), nullptr);
  // A null module or a null format is an accepted input and counts as not found.
  EXPECT_EQ(Port_MsgDispatcher::lookupMsg(nullptr, "Bad index.\n"), nullptr);
  EXPECT_EQ(Port_MsgDispatcher::lookupMsg(kModule, nullptr), nullptr);
  // A module name shaped like a path is not followed to a file; it is simply a module without
  // entries.
  EXPECT_EQ(Port_MsgDispatcher::lookupMsg("../../etc/passwd", "x"), nullptr);
  EXPECT_EQ(Port_MsgDispatcher::lookupMsgByNum(kModule, 123456), nullptr);
  // Starts at a value no call should leave behind, so that the 0 checked below proves translateMsg
  // wrote it. 0 stands for "no number".
  int num = -1;
  EXPECT_EQ(Take(Port_MsgDispatcher::translateMsg(&num, kModule, fmt, 2, "three")), L"Never catalogued: 2 of three.\n");
  EXPECT_EQ(num, 0);
  EXPECT_EQ(Take(Port_MsgDispatcher::translateMsg(&num, kModule, "Bad index.\n")), L"Bad index.\n");
  EXPECT_EQ(num, 20);
  // parseMsg does no look-up of its own: the second argument is the entry to use, and null means
  // that the format itself is formatted.
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsg(fmt, nullptr, 1, "x")), L"Never catalogued: 1 of x.\n");
  // With only a number and a null entry there is no format to fall back on, so the result is the
  // text of message 65 with the number filled in.
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsgByNum(777, nullptr)), L"Message number 777 has no catalogue entry.\n");
  // Text from elsewhere goes in as an argument of "%s". Its own percent sign is not read as a
  // conversion, whereas the same text passed as the format would be.
  EXPECT_EQ(Take(Port_MsgDispatcher::translateMsg(kModule, "%s", "100% outside text")), L"100% outside text");
}

// The arguments are a list of strings, so each conversion is replaced by the next string whatever
// its letter is. In message 40 "%s" becomes /deep/path and "%d" becomes 260, with no number
// involved.
TEST_F(BuiltinCatalogueTest, RetrieveLocalizedMsgStrFillsTheConversionsWithTexts) {
  // Begins with a content of its own, so the comparison also shows that the call replaces the
  // string and does not append to it.
  Port::StringBase<char> result("stale");
  Port_MsgDispatcher::retrieveLocalizedMsgStr(Port::StringBase<char>(kModule), result, 40, {"/deep/path", "260"});
  EXPECT_STREQ(result.GetBuffer(),
               "The file path length of </deep/path> exceeds the allowed maximum file path length [260]\n");
  // One string for two conversions: the second is replaced by nothing, which leaves the empty
  // brackets.
  Port_MsgDispatcher::retrieveLocalizedMsgStr(Port::StringBase<char>(kModule), result, 40, {"only"});
  EXPECT_STREQ(result.GetBuffer(),
               "The file path length of <only> exceeds the allowed maximum file path length []\n");
  // An unknown number empties the result. The string still holds the text of the call before, so a
  // call that merely returned early would be noticed.
  Port_MsgDispatcher::retrieveLocalizedMsgStr(Port::StringBase<char>(kModule), result, 999999, {});
  EXPECT_STREQ(result.GetBuffer(), "");
}

TEST_F(BuiltinCatalogueTest, CopyrightIsANewText) {
  const std::wstring text = Take(Port_MsgDispatcher::getCopyright());
  // Narrowing character by character is good enough here because the string is only shown when the
  // expectation fails.
  EXPECT_NE(text.find(L"Copyright"), std::wstring::npos) << std::string(text.begin(), text.end());
}

// VEXMAR points at the fixture installation.
class InstalledCatalogueTest : public DispatcherTest {
 protected:
  // The order matters: VEXMAR must name the fixture root before loadMsgs searches for the module.
  // A failed assertion in SetUp keeps the test body from running, so no test goes on with only the
  // built-in entries.
  void SetUp() override {
    DispatcherTest::SetUp();
    Port::platform::setEnvironmentVariable("VEXMAR", kFixture.c_str());
    Port::VexmarPath::Finalize();
    // The module may have been searched before; search it again.
    ASSERT_EQ(Port_MsgDispatcher::loadMsgs(kModule), 1);
  }
};

// Precedence is decided entry by entry, not file by file. The cases are a number replaced (21),
// one added (900), one left alone (20), one reworded (5) and one refused (22).
TEST_F(InstalledCatalogueTest, InstalledEntriesAddAndTakePrecedenceNumberByNumber) {
  const Port_Message* sort = Port_MsgDispatcher::lookupMsg(kModule, "Sort produced an unsorted list.\n");
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(sort->getMsgNum(), 21);
  // The built-in alias of 21 is UnsortedList. The installed one shows that the entry was replaced,
  // although the text it is found by is unchanged.
  EXPECT_STREQ(sort->getMsgAlias(), "SortFailed");
  EXPECT_STREQ(sort->getMsgSubClass("HTML"), L"HTMLThe sort produced an <b>unsorted</b> list.");
  // Number 900 is not among the built-in entries listed above, so it can only come from the
  // fixture.
  EXPECT_STREQ(Port_MsgDispatcher::lookupMsgTranslationByNum(kModule, 900), L"Installed only.\n");
  EXPECT_NE(Port_MsgDispatcher::lookupMsg(kModule, "Bad index.\n"), nullptr) << "built-in entries stay";
  // An installed text worded otherwise still answers the format the code passes.
  const Port_Message* fam = Port_MsgDispatcher::lookupMsg(kModule, "File Alteration Monitor Exception\n");
  ASSERT_NE(fam, nullptr);
  EXPECT_EQ(fam->getMsgNum(), 5);
  EXPECT_STREQ(fam->getMsgText(), L"The file alteration monitor failed.\n");
  // A reworded entry answers to both texts, the format compiled into the library and its own
  // wording, and both give the same object.
  EXPECT_EQ(Port_MsgDispatcher::lookupMsg(kModule, "The file alteration monitor failed.\n"), fam);

  // The installed 22 takes other arguments than the built-in one: refused.
  const Port_Message* size = Port_MsgDispatcher::lookupMsgByNum(kModule, 22);
  ASSERT_NE(size, nullptr);
  EXPECT_STREQ(size->getMsgText(), L"Bad element size.\n");
  bool reported = false;
  // Goes through all recorded messages, because the warning need not be the only one or stand at a
  // fixed place.
  for (const std::string& m : first_.messages())
    reported = reported || (m.find("WARNING:Portability:60 - Message catalogue: message 22 of module Portability") == 0 &&
                            m.find("other arguments") != std::string::npos);
  // The first message is shown as a hint on failure; front() on an empty vector would be
  // undefined, hence the test for empty.
  EXPECT_TRUE(reported) << (first_.messages().empty() ? "" : first_.messages().front());
}

TEST_F(InstalledCatalogueTest, ModulesAreFoundUnderTheRootsWithTheirSubClasses) {
  const char* opened = "Opened %s with %d records.\n";
  // Nothing in this test has loaded TestTool yet: the look-up itself finds the module under the
  // root given by VEXMAR.
  const Port_Message* m = Port_MsgDispatcher::lookupMsg("TestTool", opened);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getMsgNum(), 100);
  int num = 0;
  // Starts as false so that the true checked below must have been written by translateMsg. It
  // tells whether a message of this type would be shown.
  bool shown = false;
  EXPECT_EQ(Take(Port_MsgDispatcher::translateMsg(&num, "TestTool", Port_MsgMan::MsgInfo, shown, opened, "a.txt", 5)),
            L"Opened a.txt with 5 records.\n");
  EXPECT_EQ(num, 100);
  EXPECT_TRUE(shown);
  // Looks up the entry by module and format and formats its XML text with the same arguments. The
  // "XML" in front of the stored text is gone from the result.
  EXPECT_EQ(Take(Port_MsgDispatcher::translateMsgSubClass("TestTool", Port_MsgMan::MsgInfo, "XML", opened, "a.txt", 5)),
            L"<opened file=\"a.txt\" records=\"5\"/>");
  // The parse calls take the entry directly, without a module, and pick the sub-class from it.
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsgSubClass("HTML", Port_MsgMan::MsgInfo, opened, m, "b", 6)),
            L"Opened <i>b</i> with <b>6</b> records.");
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsgSubClassByNum("XML", Port_MsgMan::MsgInfo, 100, m, "c", 7)),
            L"<opened file=\"c\" records=\"7\"/>");
  EXPECT_EQ(Take(Port_MsgDispatcher::parseMsgSubClass("PDF", Port_MsgMan::MsgInfo, opened, m, "d", 8)),
            L"Opened d with 8 records.\n")
      << "an unknown kind gives the plain text";
  // The raw look-up, in contrast to the formatting calls, keeps the prefix and the conversions.
  EXPECT_STREQ(Port_MsgDispatcher::lookupMsgSubClass("TestTool", "XML", opened),
               L"XML<opened file=\"%s\" records=\"%d\"/>");
  // The kind is compared with regard to case: "xml" does not find "XML".
  EXPECT_EQ(Port_MsgDispatcher::lookupMsgSubClass("TestTool", "xml", opened), nullptr);
  EXPECT_EQ(Port_MsgDispatcher::loadMsgs("TestTool"), 1);
}

// A bad line costs only itself. Each is reported with its line number, and the entries around it
// are still loaded.
TEST_F(BuiltinCatalogueTest, LoadMsgsReadsAFileAndReportsEveryBadLine) {
  const std::string bad = kFixture + "/bad.msg";
  // The result is 1 although nine lines are refused: it says that the file was read, not that all
  // of it was good.
  EXPECT_EQ(Port_MsgDispatcher::loadMsgs(bad.c_str()), 1);
  // Line number and problem for each refused line, in the order of the file, since the comparison
  // below goes index by index. Any change to the lines of bad.msg has to be matched here.
  const std::pair<int, const char*> expected[] = {{4, "not a catalogue line"},
                                                  {5, "bad alias"},
                                                  {6, "the text has no closing double quote"},
                                                  {7, "message number 1 is already given on line 3"},
                                                  {9, "the message number must lie between 1 and 2147483647"},
                                                  {10, "a sub-class line must follow an entry"},
                                                  {11, "unknown escape \\q"},
                                                  {12, "the module is given twice"},
                                                  {13, "\\u needs four hexadecimal digits"}};
  const std::vector<std::string> got = first_.messages();
  // Must hold before the loop, which uses the index of got for expected as well.
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::string want = "WARNING:Portability:60 - Message catalogue: " + bad + ", line " +
                             std::to_string(expected[i].first) + ": " + expected[i].second + ".\n";
    EXPECT_EQ(Unbroken(got[i]), want) << "line " << expected[i].first;
  }
  // The module "Broken" is named by the file itself, as loadMsgs was given only a path.
  EXPECT_STREQ(Port_MsgDispatcher::lookupMsgTranslationByNum("Broken", 1), L"Good line.\n");
  EXPECT_STREQ(Port_MsgDispatcher::lookupMsgTranslationByNum("Broken", 4), L"Also good.\n");
  EXPECT_EQ(Port_MsgDispatcher::lookupMsgByNum("Broken", 3), nullptr);
  // Shows the escapes decoded: a character given by four hexadecimal digits, double quotes inside
  // the text, and a tab.
  EXPECT_STREQ(Port_MsgDispatcher::lookupMsgTranslationByNum("Broken", 7), L"caf\u00e9 \"quoted\"\ttab");

  const std::string extra = kFixture + "/extra.msg";
  EXPECT_EQ(Port_MsgDispatcher::loadMsgs(extra.c_str()), 1);
  EXPECT_EQ(Take(Port_MsgDispatcher::translateMsg("Extra", "Seven %s.\n", "dwarfs")), L"Seven dwarfs.\n");

  // Only the missing path is checked for a warning. The null, the empty and the unknown module
  // name are checked for their result of 0 alone.
  const std::size_t before = first_.count();
  EXPECT_EQ(Port_MsgDispatcher::loadMsgs("/no/such/catalogue.msg"), 0);
  EXPECT_EQ(first_.count(), before + 1) << "a missing file is reported";
  EXPECT_EQ(Port_MsgDispatcher::loadMsgs(nullptr), 0);
  EXPECT_EQ(Port_MsgDispatcher::loadMsgs(""), 0);
  EXPECT_EQ(Port_MsgDispatcher::loadMsgs("NoCatalogueAnywhere"), 0);
}

}  // namespace
}  // namespace dispatcher_test
