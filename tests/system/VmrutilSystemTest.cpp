// vmrutil reg, host and uuid, run as a user runs them, against the demo
// installation and the test's own registry folder.
#ifdef PORT_VMRUTIL

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "system/RegistryFixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct ToolRun {
  // The exit code, or -1 when the command could not be started or did not exit normally.
  int status;
  std::string output;  // standard output and error
};

// Makes one shell word of any text. A single quote cannot appear inside single quotes, so it
// closes the quoting, adds an escaped quote and opens again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Messages wrap at the line width, continuing with three blanks.
std::string Unwrapped(std::string text) {
  // Each pass turns a line break and three blanks, four characters, into one blank. It ends
  // because every pass removes a line break.
  for (std::size_t at; (at = text.find("\n   ")) != std::string::npos;) text.replace(at, 4, " ");
  return text;
}

class VmrutilSystemTest : public test_system::RegistryFixture {
 protected:
  // Goes through the shell, so every word is quoted, even an empty one, which would otherwise
  // vanish from the arguments. The tool inherits this process's environment apart from the two
  // variables set on the command line.
  static ToolRun Vmrutil(const std::vector<std::string>& words) {
    // Fixing the language keeps the message texts comparable on any machine.
    std::string command = "VEXMAR=" + Quoted(PORT_DEMO_DIR) + " LANGUAGE=usenglish " + Quoted(PORT_VMRUTIL);
    for (const std::string& w : words) command += " " + Quoted(w);
    // popen passes on standard output only; this merges the error messages into it.
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
    // Waits for the command to end, and its wait status must be decoded before it can be compared
    // with an exit code.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
};

// The tool takes root and path as one word, while the Port_Registry calls take them apart, as CU()
// and "Software/Demo".
constexpr const char* kKey = "HKEY_CURRENT_USER/Software/Demo";

// The rows form one session on a shared store, so their order matters. The first one succeeds
// although the key does not exist yet, so the tool makes it, which SetDataValue alone refuses to
// do.
TEST_F(VmrutilSystemTest, RegSetsGetsListsAndDeletes) {
  struct Case {
    std::vector<std::string> words;
    // In these rows 0 means done, 1 a key or value that is missing or cannot be deleted, and 2 an
    // argument that is not acceptable, such as 2147483648, one above the largest 32-bit int.
    int status;
    // Each text must occur somewhere in the output; with an empty list only the status is checked.
    std::vector<std::string> shows;
  };
  const Case cases[] = {
      {{"reg", "set", kKey, "Name", "Demo tool"}, 0, {}},
      {{"reg", "set", kKey, "Runs", "3", "-int"}, 0, {}},
      {{"reg", "set", kKey, "Low", "-5", "-int"}, 0, {}},
      {{"reg", "set", std::string(kKey) + "/Colors", "", "blue"}, 0, {}},
      {{"reg", "get", kKey, "Runs"}, 0, {"3\n"}},
      {{"reg", "get", kKey},
       0,
       {"Subkeys of HKEY_CURRENT_USER/Software/Demo:\n  Colors\n",
        "Values of HKEY_CURRENT_USER/Software/Demo:\n  Name = Demo tool\n  Runs = 3\n  Low = -5\n"}},
      {{"reg", "get", std::string(kKey) + "/Colors"}, 0, {"  (default) = blue\n"}},
      {{"reg", "set", kKey, "Runs", "three", "-int"}, 2, {"'three' is not a 32-bit number."}},
      {{"reg", "set", kKey, "Runs", "2147483648", "-int"}, 2, {"'2147483648' is not a 32-bit number."}},
      {{"reg", "get", "HKEY_USERS/Software"}, 2, {"'HKEY_USERS/Software' does not start with a root key"}},
      {{"reg", "delete", kKey, "Runs"}, 0, {}},
      {{"reg", "get", kKey, "Runs"}, 1, {"The value 'Runs' of HKEY_CURRENT_USER/Software/Demo does not"}},
      {{"reg", "delete", kKey, "Runs"}, 1, {"cannot be deleted."}},
      {{"reg", "delete", "HKEY_CURRENT_USER"}, 1, {"The key HKEY_CURRENT_USER cannot be deleted."}},
      {{"reg", "get", "HKEY_CURRENT_USER/Software"}, 0, {"Subkeys of HKEY_CURRENT_USER/Software:\n  Demo\n"}},
      {{"reg", "delete", kKey}, 0, {}},
      {{"reg", "get", kKey}, 1, {"The key HKEY_CURRENT_USER/Software/Demo does not exist"}},
      {{"reg", "set", "HKEY_LOCAL_MACHINE", "top", "x"}, 0, {}},
      {{"reg", "get", "HKEY_LOCAL_MACHINE", "top"}, 0, {"x\n"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& w : c.words) shown += w + " ";
    const ToolRun run = Vmrutil(c.words);
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.output;
    for (const std::string& text : c.shows) {
      // Listings are status lines with their own indentation: compare them as printed.
      EXPECT_THAT(c.status == 0 ? run.output : Unwrapped(run.output), HasSubstr(text)) << shown;
    }
  }
}

// Tool and library must agree on both the folder and the file format, so each side reads what the
// other wrote.
TEST_F(VmrutilSystemTest, ValuesItSetsAreReadInThisProcessAndTheOtherWay) {
  ASSERT_EQ(Vmrutil({"reg", "set", kKey, "From", "tool"}).status, 0);
  EXPECT_EQ(Query(CU(), "Software/Demo", "From"), "tool");
  ASSERT_TRUE(Port_Registry::SetDataValue(CU(), "Software/Demo", "To", 9));
  const ToolRun run = Vmrutil({"reg", "get", kKey, "To"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "9\n");
}

TEST_F(VmrutilSystemTest, HostListsAddressesOrTheCodeOfTheFailure) {
  // Checked by substring because localhost may have further addresses, such as an IPv6 one; the
  // numeric form below has exactly one.
  const ToolRun local = Vmrutil({"host", "localhost"});
  EXPECT_EQ(local.status, 0) << local.output;
  EXPECT_THAT(local.output, HasSubstr("Host localhost:\n"));
  EXPECT_THAT(local.output, HasSubstr("  address 127.0.0.1\n"));
  const ToolRun numeric = Vmrutil({"host", "127.0.0.1"});
  EXPECT_EQ(numeric.output, "Host 127.0.0.1:\n  address 127.0.0.1\n");
  // A label of a host name may have at most 63 characters, so one of 64 fails with or without a
  // network.
  const ToolRun bad = Vmrutil({"host", std::string(64, 'q') + ".example"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_THAT(bad.output, HasSubstr("cannot be resolved: code 1100"));
  EXPECT_THAT(bad.output, Not(HasSubstr("address")));
}

TEST_F(VmrutilSystemTest, UuidPrintsAFreshIdentifier) {
  // regex_match must cover the whole output, so lower-case digits, missing braces or any extra
  // line would fail.
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\n");
  const ToolRun first = Vmrutil({"uuid"});
  const ToolRun second = Vmrutil({"uuid"});
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(std::regex_match(first.output, form)) << first.output;
  EXPECT_TRUE(std::regex_match(second.output, form)) << second.output;
  EXPECT_NE(first.output, second.output);
}

}  // namespace

#endif  // PORT_VMRUTIL
