// UT_DIR and UT_DIR_ITERATOR on real folders.
#include <memory>

#include "FileTree.h"
#include "files/UtDirImp.h"
#include "vexmar/files/UtDir.h"
#include "vexmar/foundation/Exception.h"

namespace {

using UtDirTest = FileTree;

// The start iterator comes by value, so walking leaves the caller's own iterator where it was.
// Names are copied into strings and stay usable after the listing is gone.
std::vector<std::string> Walk(UT_DIR_ITERATOR it, const UT_DIR_ITERATOR& end) {
  std::vector<std::string> names;
  for (; it != end; ++it) names.emplace_back(*it);
  return names;
}

TEST_F(UtDirTest, NamesAreSortedByteWiseWithOrWithoutDotNames) {
  // The names are made out of order so that sorting shows. Bytes decide: capitals come before
  // small letters, "B10" before "B9" because '1' is less than '9', and the names starting with
  // byte C3 come last, which needs an unsigned comparison.
  for (const char* n : {"b", "A", "a", ".hidden", "B10", "B9", "\xC3\xA9t\xC3\xA9", "with space"}) {
    Make(n, "");
  }
  std::filesystem::create_directory(Path("Sub"));
  struct Case {
    // With 1, every name that begins with a dot is left out, ".hidden" as well as "." and "..".
    unsigned char skip;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, {".", "..", ".hidden", "A", "B10", "B9", "Sub", "a", "b", "with space",
           "\xC3\xA9t\xC3\xA9"}},
      {1, {"A", "B10", "B9", "Sub", "a", "b", "with space", "\xC3\xA9t\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    UT_DIR dir(Path().c_str(), c.skip);
    EXPECT_TRUE(dir.isvalid()) << int(c.skip);
    EXPECT_EQ(dir.getimp()->getnumelements(), static_cast<int>(c.names.size())) << int(c.skip);
    EXPECT_EQ(Walk(dir.begin(), dir.end()), c.names) << int(c.skip);
  }
  UT_DIR slash((Path() + "/").c_str(), 1);
  // Eight files less ".hidden", plus the folder "Sub", make 8.
  EXPECT_EQ(slash.getimp()->getnumelements(), 8) << "a trailing separator reads the same folder";
}

TEST_F(UtDirTest, MissingAndNullFoldersGiveInvalidEmptyListings) {
  Make("file", "x");
  const std::string missing = Path("missing");
  const std::string file = Path("file");
  // Four paths that cannot be listed: one that does not exist, a plain file, a null pointer and a
  // drive name.
  for (const char* path : {missing.c_str(), file.c_str(), static_cast<const char*>(nullptr), "C:\\"}) {
    UT_DIR dir(path, 0);
    // A std::string must not be built from a null pointer, so the null path gets a printable
    // label.
    const std::string label = path ? path : "(null)";
    EXPECT_FALSE(dir.isvalid()) << label;
    EXPECT_EQ(dir.getimp()->getnumelements(), 0) << label;
    EXPECT_TRUE(dir.begin() == dir.end()) << label;
    EXPECT_TRUE(dir.begin("*") == dir.end()) << label;
  }
  // An empty folder still has its dot entries: valid, and empty without them.
  std::filesystem::create_directory(Path("empty"));
  UT_DIR empty(Path("empty").c_str(), 1);
  EXPECT_TRUE(empty.isvalid());
  EXPECT_TRUE(empty.begin() == empty.end());
}

TEST_F(UtDirTest, PatternsMatchWithoutRegardToCase) {
  for (const char* n : {"x.txt", "y.dat", "Z.Txt", "notes.txt.bak", "a.txt"}) Make(n, "");
  UT_DIR dir(Path().c_str(), 1);
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"*.TXT", {"Z.Txt", "a.txt", "x.txt"}},
      {"?.dat", {"y.dat"}},
      {"*", {"Z.Txt", "a.txt", "notes.txt.bak", "x.txt", "y.dat"}},
      {"*.none", {}},
      {"", {}},
  };
  // One end() serves every pattern. A pattern has to cover the whole name, so "*.TXT" passes over
  // "notes.txt.bak", and the empty pattern matches nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(dir.begin(c.pattern), dir.end()), c.names) << c.pattern;
  }
  EXPECT_TRUE(UT_DIR::match_names("*.TXT", "x.txt"));
  EXPECT_FALSE(UT_DIR::match_names("*.txt", "x.dat"));
}

TEST_F(UtDirTest, IteratorsCompareByListingAndIndexAndStepAsTold) {
  for (const char* n : {"a", "b", "c"}) Make(n, "");
  UT_DIR dir(Path().c_str(), 1);
  UT_DIR other(Path().c_str(), 1);
  UT_DIR_ITERATOR it = dir.begin();
  // The postfix step returns the old position, so old stays on "a" while it moves to "b".
  UT_DIR_ITERATOR old = it++;
  EXPECT_STREQ(*old, "a");
  EXPECT_STREQ(*it, "b");
  EXPECT_STREQ(*++it, "c");
  EXPECT_TRUE(dir.begin() == dir.begin("*")) << "patterns are not compared";
  EXPECT_FALSE(dir.begin() == other.begin()) << "another listing";
  UT_DIR_ITERATOR end = dir.end();
  ++end;
  EXPECT_TRUE(end == dir.end()) << "the end stays the end";
  UT_DIR_ITERATOR assigned;
  assigned = it;
  EXPECT_STREQ(*assigned, "c");
}

TEST_F(UtDirTest, DereferencingWithoutANameThrows) {
  Make("a", "");
  UT_DIR dir(Path().c_str(), 1);
  UT_DIR_ITERATOR none;
  UT_DIR_ITERATOR end = dir.end();
  // Two iterators have no name to give: one that was never tied to a listing, and one at the end
  // of a listing.
  for (UT_DIR_ITERATOR* it : {&none, &end}) {
    try {
      (void)**it;
      ADD_FAILURE() << "no exception";
    } catch (const Port::NullPointerException& e) {
      // The line number and file name are fixed values carried by the exception, so moving code
      // must not change them.
      EXPECT_EQ(e.getLineNo(), 169);
      EXPECT_STREQ(e.getFileName(), "basutdir");
    }
  }
  ++none;
  EXPECT_TRUE(none == UT_DIR_ITERATOR());
}

TEST_F(UtDirTest, ACopyOutlivesItsOriginal) {
  for (const char* n : {"one", "two"}) Make(n, "");
  auto original = std::make_unique<UT_DIR>(Path().c_str(), 1);
  UT_DIR copy(*original);
  // The target starts as an invalid listing, so the assignment has to replace its state as well as
  // its names.
  UT_DIR assigned(nullptr, 0);
  assigned = *original;
  // The original is destroyed before either copy is walked, so a copy that merely pointed into it
  // would read freed memory.
  original.reset();
  EXPECT_EQ(Walk(copy.begin(), copy.end()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Walk(assigned.begin(), assigned.end()), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(copy.isvalid());
  // Self-assignment must not release the names before copying them.
  assigned = assigned;
  EXPECT_EQ(assigned.getimp()->getnumelements(), 2);
}

TEST_F(UtDirTest, TheListingIsASnapshot) {
  Make("before", "");
  UT_DIR dir(Path().c_str(), 1);
  // This file is made after the constructor has read the folder, so the walk must not show it.
  Make("after", "");
  EXPECT_EQ(Walk(dir.begin(), dir.end()), std::vector<std::string>{"before"});
}

}  // namespace
