#include "vexmar/env/Version.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "cmdline/FormattingDispatcher.h"
#include "env/VersionImp.h"
#include "platform/PlatformIdentity.h"
#include "support/InstallationFixture.h"
#include "support/ScopedTimeZone.h"

namespace {

const std::string kRoot = PORT_FIXTURES_DIR "/version/root";
// The tests that expect kMissingText use this root and depend on no readable fileset.txt being
// found from it.
const std::string kNoFileset = PORT_FIXTURES_DIR "/roots/a";
const std::string kOther = PORT_FIXTURES_DIR "/version/other.txt";
// Compared as a whole, including the closing line feed, so a change of wording in the message
// fails the tests that list it.
const std::string kMissingText =
    "There is no readable fileset.txt filename in the list of MYVEXMAR or VEXMAR environment variables\n";
const std::string kNotice = "Copyright (c) Vexmar. All rights reserved.\n";

std::string Text(const Port::StringBase<char>& s) { return s.GetBuffer(); }

std::vector<std::string> Texts(const std::vector<Port::StringBase<char>>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(Text(s));
  return out;
}

std::string Platform() { return Port::platform::identity().directory; }

// The month counts from zero as in std::tm, so June is 5 and December is 11, while the year is
// passed in full: 2012 becomes a tm_year of 112. timegm reads the fields as UTC, which keeps the
// expected numbers independent of the machine's time zone.
long long Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return static_cast<long long>(timegm(&fields));
}

class VersionTest : public ::testing::Test, protected testing_cmd::DispatcherFixture {};

TEST_F(VersionTest, NewestOldestAndListFollowTheDates) {
  test_support::ScopedInstallation install(kRoot);
  EXPECT_EQ(Text(Port::Version::getValue("version")), "7.2");  // trimmed of blanks and tabs
  EXPECT_EQ(Text(Port::Version::getOldestValue("version")), "7.1");
  EXPECT_EQ(Texts(Port::Version::getValueList("version", nullptr, true)), (std::vector<std::string>{"7.2", "7.1"}));
  // With false as the last argument the list is empty even though "version" has two entries.
  EXPECT_TRUE(Port::Version::getValueList("version", nullptr, false).empty());
  // Equal dates: the line written later in the file comes first.
  EXPECT_EQ(Text(Port::Version::getValue("build")), "second");
  EXPECT_EQ(Text(Port::Version::getOldestValue("build")), "first");
  EXPECT_EQ(Texts(Port::Version::getValueList("build", nullptr, true)), (std::vector<std::string>{"second", "first"}));
  // The summary keeps its text and gains a line feed.
  EXPECT_EQ(Text(Port::Version::getValue("summary")), "  Main release, \n");
  // Lines without "::" or without a later '=' are not entered; an unreadable
  // date still enters its line.
  for (const char* absent : {"a line without the separator ", "no value sign", "missing", ""})
    EXPECT_EQ(Text(Port::Version::getValue(absent)), "") << absent;
  EXPECT_EQ(Text(Port::Version::getValue("odd")), "value");
  // Asking for an absent or empty name is an ordinary empty answer and issues no error.
  EXPECT_TRUE(dispatcher.errors.empty());
}

// A null or empty date asks for the newest entry. Other text has to match an entry's date to the
// second, so 17:30:01 finds nothing where 17:30:00 finds "7.2". Text that cannot be read as a date
// matches nothing, not even "odd", whose own date is unreadable.
TEST_F(VersionTest, ValueOfAnExactDate) {
  test_support::ScopedInstallation install(kRoot);
  const struct {
    const char* name;
    const char* date;
    const char* expected;
  } cases[] = {
      {"version", "Wed Jun 08 17:30:00 PDT 2011", "7.1"},
      {"version", "Fri Jun 08 17:30:00 PDT 2012", "7.2"},
      {"version", "Sun Jun 08 17:30:00 XYZ 2012", "7.2"},  // weekday and zone are not read
      {"version", "Fri Jun 08 17:30:01 PDT 2012", ""},     // no entry of that date
      {"version", "", "7.2"},
      {"version", nullptr, "7.2"},
      {"version", "yesterday", ""},
      {"build", "Mon Jan 02 09:00:00 PST 2012", "second"},
      {"summary", "yesterday", "  Main release, \n"},  // always the newest
      {"odd", "not a date", ""},
      {"missing", "Fri Jun 08 17:30:00 PDT 2012", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(Port::Version::getValue(c.name, c.date)), c.expected)
        << c.name << " at " << (c.date != nullptr ? c.date : "(null)");
}

// Dates are local wall-clock times (the zone word is not read): under the
// Pacific zone, a summer date is seven hours behind universal time and a
// winter date eight.
TEST(VersionDate, ReadsTheSixWordsAsLocalTimeOrGivesMinusOne) {
  test_support::ScopedTimeZone zone(test_support::kPacificZone);
  const struct {
    const char* text;
    long long expected;
  } cases[] = {
      {"Fri Jun 08 17:30:00 PDT 2012", Utc(2012, 5, 9, 0, 30, 0)},
      {"Fri Jun 08 17:30:00 UTC 2012", Utc(2012, 5, 9, 0, 30, 0)},      // the zone word changes nothing
      {"Tue Dec 31 23:59:59 UTC 1999", Utc(2000, 0, 1, 7, 59, 59)},
      {"Fri Foo 08 17:30:00 PDT 2012", Utc(2012, 0, 9, 1, 30, 0)},      // unknown month: January
      {"Fri Jun 08 17-30-05 PDT 2012", Utc(2012, 5, 9, 0, 30, 5)},      // any separator character
      {"Fri Jun  8 17:30:00 PDT 2012", -1},                           // two blanks
      {"Fri Jun 08 17:30:00 2012", -1},
      {"Fri Jun 08 17:30 PDT 2012", -1},
      {"Fri Jun xx 17:30:00 PDT 2012", -1},
      {"Fri Jun 08 17:30:00 PDT 20x2", -1},
      {"Fri Jun 08 17:30:00 PDT 2012 extra", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Port::Version_Imp::ReadDate(c.text), c.expected) << "'" << c.text << "'";
}

// Equal dates keep the order of AddEntry here, whereas queries on a file put the later line first,
// so a change to either order has to be held against both tests. The oldest value is the last one
// of this order, hence "ten-again" rather than "ten".
TEST(VersionHash, OrdersNewestFirstAndKeepsInsertionOrderOnTies) {
  Port::Version_Hash hash;
  hash.AddEntry("n", 10, "ten");
  hash.AddEntry("n", 30, "thirty");
  hash.AddEntry("n", 10, "ten-again");
  hash.AddEntry("n", 20, "twenty");
  EXPECT_EQ(Texts(hash.getValueList("n")), (std::vector<std::string>{"thirty", "twenty", "ten", "ten-again"}));
  EXPECT_EQ(Text(hash.getOldestValue("n")), "ten-again");
  hash.Empty();
  EXPECT_TRUE(hash.getValueList("n").empty());
  EXPECT_EQ(Text(hash.getValue("n", nullptr)), "");
  EXPECT_EQ(Text(hash.getOldestValue(nullptr)), "");
}

TEST_F(VersionTest, NamedFileReloadsTheSingleValueQuery) {
  test_support::ScopedInstallation install(kRoot);
  EXPECT_EQ(Text(Port::Version::getValue("version")), "7.2");
  // Naming a file replaces the entries of the single value query, so the plain getValue that
  // follows answers from kOther as well.
  EXPECT_EQ(Text(Port::Version::getValueInstall("version", kOther.c_str())), "9.0");
  EXPECT_EQ(Text(Port::Version::getValue("version")), "9.0");
  EXPECT_EQ(Text(Port::Version::getValueInstall("version", kOther.c_str())), "9.0");
  // A named file that cannot be read empties the cache.
  const std::string gone = PORT_FIXTURES_DIR "/version/gone.txt";
  EXPECT_EQ(Text(Port::Version::getValueInstall("version", gone.c_str())), "");
  // Value lists load once, from their own named file.
  Port::Version::ResetCache();
  EXPECT_EQ(Texts(Port::Version::getValueList("version", kOther.c_str(), true)), std::vector<std::string>{"9.0"});
  // This names the file that holds 7.2 and 7.1, yet the answer stays "9.0", because the list was
  // already loaded by the call before.
  EXPECT_EQ(Texts(Port::Version::getValueList("version", (kRoot + "/fileset.txt").c_str(), true)),
            std::vector<std::string>{"9.0"});
}

TEST_F(VersionTest, BannerAndItsText) {
  test_support::ScopedInstallation install(kRoot);
  EXPECT_EQ(Text(Port::Version::toString("mytool", "B.01")), "Release 7.2 mytool B.01 (" + Platform() + ")");
  // init issues two status messages, the banner and then the notice. Its banner has a dash before
  // the tool name and a closing line feed, which toString leaves out.
  Port::Version::init("mytool", "B.01");
  EXPECT_EQ(dispatcher.status,
            (std::vector<std::string>{"Release 7.2 - mytool B.01 (" + Platform() + ")\n", kNotice}));
  // The expectations above take the directory from Platform() itself; this line pins its actual
  // value, so the test passes on that platform alone.
  EXPECT_EQ(Platform(), "lin64");
}

TEST_F(VersionTest, WithoutReadableFilesetTheErrorIsIssuedAndAnswersAreEmpty) {
  test_support::ScopedInstallation install(kNoFileset);
  Port::Version::init("mytool", "B.01");
  // The banner is still issued without a version, which leaves two blanks after "Release".
  EXPECT_EQ(dispatcher.status,
            (std::vector<std::string>{"Release  - mytool B.01 (" + Platform() + ")\n", kNotice}));
  EXPECT_EQ(dispatcher.errors, std::vector<std::string>{kMissingText});
  EXPECT_EQ(Text(Port::Version::getValue("version")), "");  // loaded already: no second error
  EXPECT_EQ(dispatcher.errors.size(), 1u);
  EXPECT_TRUE(Port::Version::getValueList("version", nullptr, true).empty());
  EXPECT_EQ(Text(Port::Version::getOldestValue("version")), "");
  // One error came from init, one from the value list and one from the oldest value.
  EXPECT_EQ(dispatcher.errors.size(), 3u);  // each kind loads once
}

TEST_F(VersionTest, ConcurrentFirstQueriesLoadOnce) {
  test_support::ScopedInstallation install(kNoFileset);
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread writes its own element, so the answers need no
  // lock.
  std::vector<std::string> answers(8);
  for (std::size_t i = 0; i < answers.size(); ++i)
    threads.emplace_back([&answers, i] { answers[i] = Text(Port::Version::getOldestValue("version")); });
  for (std::thread& t : threads) t.join();
  // A load that fails issues one error, so a single entry proves that eight threads caused one
  // load.
  EXPECT_EQ(dispatcher.errors, std::vector<std::string>{kMissingText});
  for (const std::string& a : answers) EXPECT_EQ(a, "");

  // The same with a readable file: every thread sees the loaded cache.
  test_support::ScopedInstallation readable(kRoot);
  // This half uses getValue, a kind the first half did not load, so the threads meet at a first
  // query again.
  threads.clear();
  for (std::size_t i = 0; i < answers.size(); ++i)
    threads.emplace_back([&answers, i] { answers[i] = Text(Port::Version::getValue("version")); });
  for (std::thread& t : threads) t.join();
  for (const std::string& a : answers) EXPECT_EQ(a, "7.2");
}

TEST(VersionFatal, AFailingLockEndsTheProcessWithItsErrorCode) {
  // In this style the child process runs the test binary afresh instead of continuing from a fork.
  // The lock taken in the statement stays in the child and cannot block later tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The write lock taken twice by one thread reports a deadlock instead of hanging.
  EXPECT_EXIT(
      {
        Port::Version_Imp::Lock().lock();
        Port::Version::ResetCache();
      },
      ::testing::ExitedWithCode(19), "Couldn't create a thread lock\\s+\\[errcode:" + std::to_string(EDEADLK) + "\\]");
}

// Major and minor are required and the patch is optional. What follows them may be any text, even
// with a line feed: "7.2.x" matches with an empty patch because "x" is no number.
TEST(VersionSplit, WholeTextMustMatch) {
  const struct {
    const char* text;
    bool ok;
    const char* major;
    const char* minor;
    const char* patch;
  } cases[] = {
      {"7.2", true, "7", "2", ""},
      {"7.2.3 beta", true, "7", "2", "3"},
      {"10.04.1", true, "10", "04", "1"},
      {"7.2.x", true, "7", "2", ""},
      {"7.2 rc\nline", true, "7", "2", ""},
      {"7", false, "", "", ""},
      {"v7.2", false, "", "", ""},
      {"7.", false, "", "", ""},
      {"", false, "", "", ""},
      {nullptr, false, "", "", ""},
  };
  // A tail of a million characters has to pass, while a minor number of 300 digits is refused.
  const std::string longTail = "7.2.3" + std::string(1000000, 'x');
  const std::string longNumber = "7." + std::string(300, '1');
  Port::StringBase<char> major, minor, patch;
  EXPECT_TRUE(Port::Version::splitVersion(longTail.c_str(), major, minor, patch));
  EXPECT_EQ(Text(patch), "3");
  EXPECT_FALSE(Port::Version::splitVersion(longNumber.c_str(), major, minor, patch));
  for (const auto& c : cases) {
    const char* label = c.text != nullptr ? c.text : "(null)";
    // Fresh "old" values for each row show that a failed split leaves all three outputs untouched.
    Port::StringBase<char> major("old"), minor("old"), patch("old");
    ASSERT_EQ(Port::Version::splitVersion(c.text, major, minor, patch), c.ok) << label;
    if (!c.ok) {
      EXPECT_EQ(Text(major) + Text(minor) + Text(patch), "oldoldold") << label;
      continue;
    }
    EXPECT_EQ(Text(major), c.major) << label;
    EXPECT_EQ(Text(minor), c.minor) << label;
    EXPECT_EQ(Text(patch), c.patch) << label;
  }
}

}  // namespace
