// vmrutil msgs <module>: the catalogue of a module of the installation; a
// name that could be a path is refused before anything is read.
#include <gtest/gtest.h>

#include <filesystem>

#include "VmrutilRun.h"

namespace vmrutil_test {
namespace {

TEST(MsgsCommand, ListsTheCatalogueOfAModule) {
  TempDir dir;
  const ToolRun run = RunVmrutil(dir.path(), "-intstyle msgs vmrutil");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("Catalogue of module vmrutil:\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("UnknownCommand"), std::string::npos) << run.out;
}

TEST(MsgsCommand, APathLikeNameIsRefusedBeforeAnythingIsRead) {
  // A file of several lines that a catalogue reader would report line by
  // line, reachable from the working directory by each name below.
  TempDir dir;
  std::filesystem::create_directories(dir.file("a/b"));
  const std::string junk = "first line\nsecond line\nthird line\n";
  for (const char* name : {"x", "a/b/.hidden", "a/b/c.msg", "a/b/back\\slash"}) WriteFile(dir.file(name), junk);
  const char* names[] = {"../../x", "./c.msg", "c.msg/", ".hidden", "..", "b/../c.msg", "back\\slash"};
  for (const char* name : names) {
    const ToolRun run = RunVmrutil(dir.file("a/b"), "-intstyle msgs " + Quoted(name));
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err, "ERROR:vmrutil:3 - Module " + std::string(name) + " has no message catalogue.\n") << name;
  }
}

}  // namespace
}  // namespace vmrutil_test
