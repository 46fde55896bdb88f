// vmrutil uuid: one fresh identifier in its braced text form.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "VmrutilRun.h"

namespace vmrutil_test {
namespace {

TEST(UuidCommand, PrintsAFreshIdentifierEachRun) {
  TempDir dir;
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\n");
  const ToolRun first = RunVmrutil(dir.path(), "-intstyle uuid");
  const ToolRun second = RunVmrutil(dir.path(), "-intstyle uuid");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(std::regex_match(first.out, form)) << first.out;
  EXPECT_TRUE(std::regex_match(second.out, form)) << second.out;
  EXPECT_NE(first.out, second.out);
}

}  // namespace
}  // namespace vmrutil_test
