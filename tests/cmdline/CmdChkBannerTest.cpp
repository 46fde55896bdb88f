/*
 * Checks when a checker built with a name and a release text prints its two banner lines. Each run
 * goes through chkargs and is compared with the whole status list of the fixture's dispatcher,
 * which is cleared between runs because it keeps what earlier ones issued. Banner and usage are
 * status messages, while the line error goes to a separate list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/FormattingDispatcher.h"
#include "platform/PlatformIdentity.h"
#include "support/InstallationFixture.h"
#include "vexmar/cmdline/CmdArgs.h"
#include "vexmar/cmdline/CmdChk.h"

namespace {

// The release banner of a checker: issued before help and before a command
// line error, only when both banner texts are set.
class CmdChkBannerTest : public ::testing::Test, protected testing_cmd::DispatcherFixture {
 protected:
  test_support::ScopedInstallation install{PORT_FIXTURES_DIR "/version/root"};
  // Built from the identity of the platform the test runs on, so the expected text follows the
  // host.
  const std::string banner = std::string("Release 7.2 - mytool B.01 (") + Port::platform::identity().directory + ")\n";
  const std::string notice = "Copyright (c) Vexmar. All rights reserved.\n";
  // Switches come before positional words in the usage, although the formats below name <in>
  // first.
  const std::string usage = "Usage: cmd [-v] <in>\n";
};

TEST_F(CmdChkBannerTest, PrecedesHelpAndErrors) {
  UT_CMDOPCODES ops("cmd <in> [-v]");
  UT_CMDCHK chk("mytool", "B.01");
  UT_ARGINFO info;
  const char* help[] = {"-h"};
  EXPECT_TRUE(chk.chkargs(1, help, ops, info, 0));
  EXPECT_EQ(dispatcher.status, (std::vector<std::string>{banner, notice, usage}));
  EXPECT_TRUE(dispatcher.errors.empty());

  dispatcher.clear();
  const char* bad[] = {"in", "-bogus"};
  EXPECT_FALSE(chk.chkargs(2, bad, ops, info, 0));
  EXPECT_EQ(dispatcher.status, (std::vector<std::string>{banner, notice, usage}));
  ASSERT_EQ(dispatcher.errors.size(), 1u);

  dispatcher.clear();
  const char* good[] = {"in", "-v"};
  EXPECT_TRUE(chk.chkargs(2, good, ops, info, 0));
  EXPECT_TRUE(dispatcher.status.empty()) << "a valid line prints no banner";
}

TEST_F(CmdChkBannerTest, NeedsBothTexts) {
  UT_CMDOPCODES ops("cmd <in> [-v]");
  const char* help[] = {"-help"};
  UT_ARGINFO info;
  for (const auto& texts : {std::pair<const char*, const char*>{"mytool", ""}, {"", "B.01"}, {nullptr, "B.01"}}) {
    dispatcher.clear();
    UT_CMDCHK chk(texts.first, texts.second);
    EXPECT_TRUE(chk.chkargs(1, help, ops, info, 0));
    // The usage must still appear when the banner is withheld.
    EXPECT_EQ(dispatcher.status, std::vector<std::string>{usage}) << (texts.first ? texts.first : "(null)");
  }
}

}  // namespace
