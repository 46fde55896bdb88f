// vmrutil reg get|set|delete against the test's own registry folder; what
// the tool stores is read by this process and the other way round.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VmrutilRun.h"
#include "system/RegistryFixture.h"

namespace vmrutil_test {
namespace {

using ::testing::HasSubstr;

// Drives the reg sub-command and this process's own registry calls against one registry folder, so
// that each side can read what the other has stored. Reg() starts the tool with that folder in its
// environment. The first test is a script of commands whose rows build on the state left by the
// rows before; the second crosses between the two processes, once in each direction.
constexpr const char* kKey = "HKEY_CURRENT_USER/Software/Demo";

class RegCommandTest : public test_system::RegistryFixture {
 protected:
  ToolRun Reg(const std::vector<std::string>& words) {
    std::string arguments = "-intstyle reg";
    // Each word is quoted by itself, so that "Demo tool" stays one argument and the empty value
    // name still reaches the tool.
    for (const std::string& w : words) arguments += " " + Quoted(w);
    // VMR_REGISTRY_DIR points the tool at the fixture's folder; without it the two sides would not
    // share a store. The wide line keeps a long message from being broken in the middle of an
    // expected text.
    return RunVmrutil(dir_.path(), arguments, "VMR_MAXLINEWIDTH=400 VMR_REGISTRY_DIR=" + Quoted(folder()));
  }

 private:
  TempDir dir_;
};

TEST_F(RegCommandTest, SetsGetsListsAndDeletes) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string out;  // the whole standard output
    std::string err;  // a part of standard error; empty: none at all
  };
  const std::string demo = kKey;
  // The order matters: the listing needs the four sets before it, and the second delete of Runs
  // fails because the first succeeded. Names are found whatever their case, values are listed in
  // the order they were set, and an empty name is shown as (default). 2147483648 is one above the
  // largest 32-bit signed number. Status 2 marks arguments that cannot be used, 1 a key or value
  // that is absent or cannot be deleted. Deleting the demo key succeeds although it still has the
  // subkey Colors.
  const Case cases[] = {
      {{"set", demo, "Name", "Demo tool"}, 0, "", ""},
      {{"set", demo, "Runs", "3", "-int"}, 0, "", ""},
      {{"set", demo, "Low", "-5", "-int"}, 0, "", ""},
      {{"set", demo + "/Colors", "", "blue"}, 0, "", ""},
      {{"get", demo, "Runs"}, 0, "3\n", ""},
      {{"get", demo, "runs"}, 0, "3\n", ""},
      {{"get", demo},
       0,
       "Subkeys of " + demo + ":\n  Colors\nValues of " + demo + ":\n  Name = Demo tool\n  Runs = 3\n  Low = -5\n",
       ""},
      {{"get", demo + "/Colors"}, 0, "Subkeys of " + demo + "/Colors:\nValues of " + demo + "/Colors:\n  (default) = blue\n",
       ""},
      {{"set", demo, "Runs", "three", "-int"}, 2, "", "'three' is not a 32-bit number."},
      {{"set", demo, "Runs", "2147483648", "-int"}, 2, "", "'2147483648' is not a 32-bit number."},
      {{"get", "HKEY_USERS/Software"}, 2, "", "'HKEY_USERS/Software' does not start with a root key"},
      {{"delete", demo, "Runs"}, 0, "", ""},
      {{"get", demo, "Runs"}, 1, "", "The value 'Runs' of " + demo + " does not exist."},
      {{"delete", demo, "Runs"}, 1, "", "The value 'Runs' of " + demo + " cannot be deleted."},
      {{"delete", "HKEY_CURRENT_USER"}, 1, "", "The key HKEY_CURRENT_USER cannot be deleted."},
      {{"delete", "HKEY_CURRENT_USER/"}, 1, "", "The key HKEY_CURRENT_USER/ cannot be deleted."},
      {{"get", "HKEY_CURRENT_USER/Software"}, 0,
       "Subkeys of HKEY_CURRENT_USER/Software:\n  Demo\nValues of HKEY_CURRENT_USER/Software:\n", ""},
      {{"delete", demo}, 0, "", ""},
      {{"get", demo}, 1, "", "The key " + demo + " does not exist or its store cannot be used."},
      {{"set", "HKEY_LOCAL_MACHINE", "top", "x"}, 0, "", ""},
      {{"get", "HKEY_LOCAL_MACHINE", "top"}, 0, "x\n", ""},
  };
  for (const Case& c : cases) {
    // Rebuilds the command for the failure messages, as several rows differ in a single word.
    std::string shown = "reg";
    for (const std::string& w : c.words) shown += " " + w;
    const ToolRun run = Reg(c.words);
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << shown;
    // An empty expectation is strict: nothing at all may appear on standard error.
    if (c.err.empty()) EXPECT_EQ(run.err, "") << shown;
    else EXPECT_THAT(run.err, HasSubstr(c.err)) << shown;
  }
}

TEST_F(RegCommandTest, WhatItStoresIsReadByThisProcessAndTheOtherWay) {
  ASSERT_EQ(Reg({"set", kKey, "From", "tool"}).status, 0);
  // The path leaves out the root key, which CU() supplies; the rest is that of kKey.
  EXPECT_EQ(Query(CU(), "Software/Demo", "From"), "tool");
  // Stored as a number here, and printed by the tool in decimal with a line feed.
  ASSERT_TRUE(Port_Registry::SetDataValue(CU(), "Software/Demo", "To", 9));
  const ToolRun run = Reg({"get", kKey, "To"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "9\n");
}

}  // namespace
}  // namespace vmrutil_test
