// vmrutil pack, unpack, zip list and zip cat: every flag pair packs and
// unpacks to the same bytes, a damaged record or member is an error that
// leaves the output as it was, and archives list and print their members.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "VmrutilRun.h"

namespace vmrutil_test {
namespace {

// Round trips data through pack and unpack, then lists and prints members of archives made by the
// system's zip program, in each case comparing files or output with the bytes that went in. Inputs
// come from two generators that give the same bytes on each call, so an expected value can be made
// again instead of being kept. The failure cases damage a good record or archive in a known place
// and check the status, the message and, for unpack, that the earlier output file survives.
std::string SomeText(std::size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " of the packed text\n";
  s.resize(n);
  return s;
}

std::string Noise(std::size_t n) {
  // The fixed seed makes the bytes the same in each run. Noise hardly compresses, in contrast to
  // the repeated lines of SomeText, and can hold zero bytes and line feeds.
  std::mt19937 rng(77);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(PackCommand, EveryFlagPairPacksAndUnpacksToTheSameBytes) {
  TempDir dir;
  struct Case {
    const char* switches;
    const char* kind;
    char e, m;
  };
  // The two letters are the ones expected in the record's header: the first is E with -encrypt and
  // D without, the second M with -mime and B without.
  const Case cases[] = {{"", "plain", 'D', 'B'},
                        {"-mime", "armoured", 'D', 'M'},
                        {"-encrypt", "enciphered", 'E', 'B'},
                        {"-mime -encrypt", "armoured and enciphered", 'E', 'M'}};
  // Text that compresses well, noise that does not, and an empty file.
  for (const std::string& content : {SomeText(300000), Noise(150000), std::string()}) {
    WriteFile(dir.file("in"), content);
    for (const Case& k : cases) {
      const ToolRun pack = RunVmrutil(dir.path(), std::string("pack ") + k.switches + " in packed");
      ASSERT_EQ(pack.status, 0) << k.switches << pack.err;
      std::string said = pack.out;  // the status line may be broken to the line width
      // A kind of several words, such as "armoured and enciphered", could otherwise be split by a
      // line feed and not be found.
      for (char& c : said) c = c == '\n' ? ' ' : c;
      // The closing bracket ties the kind to the end of the message, so "armoured" alone does not
      // match "armoured and enciphered".
      EXPECT_NE(said.find(std::string(k.kind) + ")."), std::string::npos) << pack.out;
      const std::string packed = ReadFile(dir.file("packed"));
      // The header is checked for input that has bytes; an empty file is held to the round trip
      // alone.
      if (!content.empty()) {
        ASSERT_GE(packed.size(), 24U);
        // With both switches the packed file starts with QvkV32EM.
        EXPECT_EQ(packed.substr(0, 8), std::string("QvkV32") + k.e + k.m) << k.switches;
      }
      // No switches are passed: unpack has to learn from the record itself how it was packed.
      const ToolRun unpack = RunVmrutil(dir.path(), "unpack packed out");
      ASSERT_EQ(unpack.status, 0) << k.switches << unpack.err;
      // Compared inside EXPECT_TRUE so that a failure does not print hundreds of thousands of
      // bytes.
      EXPECT_TRUE(ReadFile(dir.file("out")) == content) << k.switches << " " << content.size() << " bytes";
    }
  }
  // Nothing is left beside the outputs.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1 : 0;
  // These are in, packed and out, written over in each round. A temporary file left behind by any
  // run would raise the count.
  EXPECT_EQ(files, 3);
}

TEST(PackCommand, ADamagedRecordExitsNonZeroAndLeavesTheOutputAsItWas) {
  TempDir dir;
  WriteFile(dir.file("in"), SomeText(200000));
  ASSERT_EQ(RunVmrutil(dir.path(), "pack -encrypt in packed").status, 0);
  const std::string good = ReadFile(dir.file("packed"));
  struct Case {
    const char* what;
    std::string file;
  };
  std::string flipped = good;
  // Changes a single bit in the middle of the file and keeps its length.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
  // Besides the changed byte: a file 10 bytes short, a whole record followed by the first letters
  // of another, and text that is no record at all.
  const Case cases[] = {{"flipped byte", flipped},
                        {"cut short", good.substr(0, good.size() - 10)},
                        {"trailing bytes", good + "QvkV"},
                        {"not records", "hello, world\n"}};
  for (const Case& k : cases) {
    WriteFile(dir.file("bad"), k.file);
    // Written anew for each case, so that damage done by one case cannot hide in the next.
    WriteFile(dir.file("out"), "previous output");
    const ToolRun run = RunVmrutil(dir.path(), "unpack bad out");
    EXPECT_EQ(run.status, 1) << k.what;
    EXPECT_NE(run.err.find("bad holds a damaged record; out was not changed.\n"), std::string::npos)
        << k.what << ": " << run.err;
    EXPECT_EQ(ReadFile(dir.file("out")), "previous output") << k.what;
  }
  const ToolRun missing = RunVmrutil(dir.path(), "pack nothing-here packed");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("The file nothing-here cannot be read.\n"), std::string::npos) << missing.err;
  // A missing input must be noticed before the output is touched: packed still holds the record
  // from the start of the test.
  EXPECT_EQ(ReadFile(dir.file("packed")), good);
  const ToolRun unwritable = RunVmrutil(dir.path(), "pack in no/such/dir/packed");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("The file no/such/dir/packed cannot be written.\n"), std::string::npos)
      << unwritable.err;
}

// Each test gets a fresh a.zip with two text files, one of them in a folder.
class ZipCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("src/docs"));
    WriteFile(dir_.file("src/readme.txt"), SomeText(5000));
    WriteFile(dir_.file("src/docs/notes.txt"), SomeText(700));
    // The change to src makes the member names relative, as in docs/notes.txt, and -r adds the
    // folder docs/ as a member of its own.
    const std::string command = "cd " + Quoted(dir_.file("src")) + " && zip -q -r " + Quoted(dir_.file("a.zip")) +
                                " readme.txt docs >/dev/null 2>&1";
    // A failed assertion in SetUp keeps the test body from running, so a missing zip program is
    // reported once, here.
    ASSERT_EQ(std::system(command.c_str()), 0) << "the zip program (scripts/setup)";
  }
  TempDir dir_;
};

TEST_F(ZipCommand, ListShowsSizesAndNames) {
  const ToolRun run = RunVmrutil(dir_.path(), "zip list a.zip");
  ASSERT_EQ(run.status, 0) << run.err;
  // Pins the heading and the full size of the first member. Its stored size is left open, as it
  // depends on the zip program's compression.
  EXPECT_EQ(run.out.rfind("        size       stored  name\n        5000 ", 0), 0U) << run.out;
  EXPECT_NE(run.out.find("  readme.txt\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("           0            0  docs/\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("         700 "), std::string::npos) << run.out;
  // The folder counts as a member of 0 bytes: 5000 + 0 + 700 = 5700.
  EXPECT_NE(run.out.find("3 members, 5700 bytes\n"), std::string::npos) << run.out;
  WriteFile(dir_.file("junk.zip"), "no archive");
  const ToolRun junk = RunVmrutil(dir_.path(), "zip list junk.zip");
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.err.find("junk.zip is not a readable zip archive.\n"), std::string::npos) << junk.err;
}

TEST_F(ZipCommand, CatPrintsAMemberAndADamagedOneIsAnError) {
  // Member names are found whatever their case; the archive has docs/notes.txt.
  const ToolRun run = RunVmrutil(dir_.path(), "zip cat a.zip DOCS/Notes.TXT");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, SomeText(700));
  // Without -intstyle too: the member's bytes and nothing else.
  const ToolRun plain = RunVmrutilAsIs(dir_.path(), "zip cat a.zip docs/notes.txt");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, SomeText(700));
  const ToolRun none = RunVmrutil(dir_.path(), "zip cat a.zip missing.txt");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("a.zip has no member missing.txt.\n"), std::string::npos) << none.err;

  // A stored member with one byte changed: its CRC fails when it is closed.
  const std::string command = "cd " + Quoted(dir_.file("src")) + " && zip -q -0 " + Quoted(dir_.file("s.zip")) +
                              " readme.txt >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string bytes = ReadFile(dir_.file("s.zip"));
  const std::size_t at = bytes.find("line 10 ");
  ASSERT_NE(at, std::string::npos);
  // One letter replaces another, so sizes and offsets in the archive stay right and just the
  // checksum no longer fits.
  bytes[at] = 'L';
  WriteFile(dir_.file("s.zip"), bytes);
  const ToolRun damaged = RunVmrutil(dir_.path(), "zip cat s.zip readme.txt");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("The member readme.txt of s.zip is damaged.\n"), std::string::npos) << damaged.err;
}

}  // namespace
}  // namespace vmrutil_test
