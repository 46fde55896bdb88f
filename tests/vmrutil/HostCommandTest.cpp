// vmrutil host <name>: the addresses of names that resolve without a
// network, and the code and text of one that cannot be resolved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "VmrutilRun.h"

namespace vmrutil_test {
namespace {

using ::testing::HasSubstr;

TEST(HostCommand, ListsTheAddressesOfAName) {
  TempDir dir;
  const ToolRun local = RunVmrutil(dir.path(), "-intstyle host localhost");
  EXPECT_EQ(local.status, 0) << local.err;
  EXPECT_EQ(local.out.rfind("Host localhost:\n", 0), 0U) << local.out;
  EXPECT_THAT(local.out, HasSubstr("  address 127.0.0.1\n"));
  EXPECT_EQ(local.err, "");
  const ToolRun numeric = RunVmrutil(dir.path(), "-intstyle host 127.0.0.1");
  EXPECT_EQ(numeric.status, 0) << numeric.err;
  EXPECT_EQ(numeric.out, "Host 127.0.0.1:\n  address 127.0.0.1\n");
}

TEST(HostCommand, ANameThatCannotResolveShowsItsCodeAndText) {
  TempDir dir;
  const std::string name = std::string(64, 'q') + ".example";  // a label no query can carry
  const ToolRun run = RunVmrutil(dir.path(), "-intstyle host " + name, "VMR_MAXLINEWIDTH=400");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("Host " + name + " cannot be resolved: code 1100"));
}

}  // namespace
}  // namespace vmrutil_test
