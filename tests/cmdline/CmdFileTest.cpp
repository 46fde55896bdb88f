// UT_CMDFILE: the words of command-file texts, the expansion of "-f", load
// and unload, and the text check that depends on the user's locale.
#include "vexmar/cmdline/CmdFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/CmdFileImp.h"
#include "cmdline/FormattingDispatcher.h"
#include "env/EnvTestSupport.h"

namespace {

using testing::ElementsAre;
using testing_env::ScopedVariables;
using testing_env::TempTree;

using Words = std::vector<std::string>;

// Copies the words, so the result outlives the object. It also checks on each use that a null cell
// follows the last counted word, as callers of an argv expect.
Words WordsOf(const UT_CMDFILE& f) {
  Words words;
  char** argv = f.getargv();
  for (int i = 0; i < f.getargc(); ++i) words.push_back(argv[i]);
  EXPECT_EQ(argv[f.getargc()], nullptr) << "the list must end with a null cell";
  return words;
}

class CmdFileTest : public testing::Test, protected testing_cmd::DispatcherFixture {
 protected:
  // English, so that the text check rejects bytes from 128 up unless a test
  // says otherwise.
  CmdFileTest() : locale_{{"LC_ALL", "C"}, {"LC_MESSAGES", nullptr}, {"LANG", nullptr}} {}
  TempTree tree;

 private:
  ScopedVariables locale_;
};

TEST_F(CmdFileTest, TextsGiveTheirWords) {
  struct Row {
    const char* text;
    Words words;
    bool ok;
  };
  // Inside quotes a doubled quote stands for one quote character; outside, an empty pair adds
  // nothing, so x""y is "xy", while a pair on its own makes an empty word. A # starts a comment
  // only at the start of a word. An unmatched quote keeps the words up to the end of its line and
  // stops the reading there: "d" and "three" never appear.
  const std::vector<Row> rows = {
      {"-o \"my file.res\" #out\n", {"-o", "my file.res"}, true},
      {"\"say \"\"hi\"\"\"\n", {"say \"hi\""}, true},
      {"a\tb  \t c\n", {"a", "b", "c"}, true},
      {"#x y z\nnext\n", {"next"}, true},
      {"a#b\n", {"a#b"}, true},
      {"a #b c\nd\n", {"a", "d"}, true},
      {"a b\r\nc\r\n", {"a", "b", "c"}, true},
      {"a\nb", {"a", "b"}, true},
      {"-o\"a b\"c\n", {"-oa bc"}, true},
      {"\"\"\n", {""}, true},
      {"x\"\"y\n", {"xy"}, true},
      {"", {}, true},
      {"\n\n  \t\n", {}, true},
      {"a \"b c\nd\n", {"a", "b c"}, false},
      {"x \"", {"x", ""}, false},
      {"one\n\"two\"\"\nthree\n", {"one", "two\""}, false},
  };
  for (const Row& row : rows) {
    const std::string file = tree.File("words.txt", row.text);
    UT_CMDFILE f;
    dispatcher.clear();
    EXPECT_EQ(f.load(file.c_str(), 0), row.ok ? 1 : 0) << testing::PrintToString(row.text);
    EXPECT_EQ(WordsOf(f), row.words) << testing::PrintToString(row.text);
    const Words expectedErrors =
        row.ok ? Words{}
               : Words{"Unmatched double quote found, check the command argument file \"" + file + "\".\n"};
    EXPECT_EQ(dispatcher.errors, expectedErrors) << testing::PrintToString(row.text);
  }
}

TEST_F(CmdFileTest, SplitterKeepsBytesAndNeverReadsPastTheLine) {
  // The explicit length of 5 keeps the NUL byte and what follows it; the splitter must treat that
  // byte as part of a word.
  const std::string line("a\0b c", 5);
  Words words;
  EXPECT_TRUE(Port::detail::SplitCommandLine(line.data(), line.size(), words));
  EXPECT_EQ(words, (Words{std::string("a\0b", 3), "c"}));
  words.clear();
  // The quote is the last byte the splitter may see.
  EXPECT_FALSE(Port::detail::SplitCommandLine("ab\"cd", 3, words));
  EXPECT_EQ(words, Words{"ab"});
}

TEST_F(CmdFileTest, ExpansionReplacesEachDashFPair) {
  const std::string opts = tree.File("opts.txt", "-o \"my file.res\" #out\n");
  // The file's own "-f" must come through as a plain word: words read from a command file are not
  // expanded again.
  const std::string nested = tree.File("nested.txt", "-f opts.txt\n");
  const std::string missing = tree.Path("missing.txt");
  struct Row {
    std::vector<std::string> argv;
    Words words;
    bool loadstat;
    bool anyFailed;
  };
  // loadstat tells only how the last load went, whereas anyLoadFailed remembers every failure; the
  // rows with a missing and a good file in either order separate the two. A "-f" at the end
  // without a name is dropped without an error, and "-F" and "--f" are ordinary words.
  const std::vector<Row> rows = {
      {{"-f", opts, "x"}, {"-o", "my file.res", "x"}, true, false},
      {{"a", "-f", missing, "b"}, {"a", "b"}, false, true},
      {{"-f", missing, "-f", opts}, {"-o", "my file.res"}, true, true},
      {{"-f", opts, "-f", missing}, {"-o", "my file.res"}, false, true},
      {{"a", "-f"}, {"a"}, true, false},
      {{"-F", "x", "--f"}, {"-F", "x", "--f"}, true, false},
      {{"-f", nested}, {"-f", "opts.txt"}, true, false},
      {{}, {}, true, false},
  };
  for (const Row& row : rows) {
    std::vector<const char*> argv;
    for (const std::string& w : row.argv) argv.push_back(w.c_str());
    dispatcher.clear();
    UT_CMDFILE f(static_cast<int>(argv.size()), argv.data());
    const std::string shown = testing::PrintToString(row.argv);
    EXPECT_EQ(WordsOf(f), row.words) << shown;
    EXPECT_EQ(f.loadstat(), row.loadstat ? 1 : 0) << shown;
    EXPECT_EQ(Port::detail::CmdFileAccess::anyLoadFailed(f), row.anyFailed) << shown;
    if (row.anyFailed) {
      EXPECT_THAT(dispatcher.errors, testing::Contains("Unable to open command file \"" + missing + "\"\n"));
    }
  }
}

TEST_F(CmdFileTest, LoadReplacesOrAppendsAndUnloadWritesOneWordALine) {
  const std::string three = tree.File("three.txt", "a b\nc\n");
  UT_CMDFILE f;
  // An object that has loaded nothing already reports success, with an empty list.
  EXPECT_EQ(f.loadstat(), 1);
  EXPECT_EQ(f.getargc(), 0);
  ASSERT_EQ(f.load(three.c_str(), 0), 1);
  EXPECT_EQ(WordsOf(f), (Words{"a", "b", "c"}));
  // A second argument of 1 appends, giving 3 + 3 words; 0 replaces the list, which brings it back
  // to 3 below.
  ASSERT_EQ(f.load(three.c_str(), 1), 1);
  EXPECT_EQ(f.getargc(), 6);
  ASSERT_EQ(f.load(three.c_str(), 0), 1);
  EXPECT_EQ(f.getargc(), 3);

  const std::string out = tree.Path("out.txt");
  // The second argument is the index of the first word to write, so 1 leaves out "a". Loading the
  // file again shows what was written.
  ASSERT_EQ(f.unload(out.c_str(), 1), 1);
  UT_CMDFILE back;
  ASSERT_EQ(back.load(out.c_str(), 0), 1);
  EXPECT_EQ(WordsOf(back), (Words{"b", "c"}));
  ASSERT_EQ(f.unload(out.c_str(), 0), 1);
  ASSERT_EQ(back.load(out.c_str(), 0), 1);
  EXPECT_EQ(WordsOf(back), (Words{"a", "b", "c"}));

  dispatcher.clear();
  // Even in replacing mode the old words must survive, so the list may not be cleared before the
  // file is open.
  EXPECT_EQ(f.load(tree.Path("none.txt").c_str(), 0), 0);
  EXPECT_EQ(WordsOf(f), (Words{"a", "b", "c"})) << "a failed open leaves the list";
  const std::string folder = tree.Path("no/such/dir/out.txt");
  EXPECT_EQ(f.unload(folder.c_str(), 0), 0);
  EXPECT_EQ(dispatcher.errors,
            (Words{"Unable to open command file \"" + tree.Path("none.txt") + "\"\n",
                   "Unable to open command file \"" + folder + "\" for write\n"}));
}

TEST_F(CmdFileTest, ManyWordsAndLongLinesLoseNothing) {
  std::string text;
  // Every seventh word ends a line. 39999 is not a multiple of 7, so a space follows "w39999" and
  // the word of 2^20 characters shares its line, which makes that line longer than a megabyte.
  for (int i = 0; i < 40000; ++i) text += "w" + std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
  text += std::string(1 << 20, 'x') + "\n";
  const std::string file = tree.File("many.txt", text);
  UT_CMDFILE f;
  ASSERT_EQ(f.load(file.c_str(), 0), 1);
  // The 40000 short words and the long one: the list itself is not held to the 32767 words at
  // which UT_CMDARGS reports an error.
  ASSERT_EQ(f.getargc(), 40001);
  EXPECT_STREQ(f.getargv()[39999], "w39999");
  EXPECT_EQ(std::string(f.getargv()[40000]).size(), std::size_t{1} << 20);
}

// Bytes from 128 up: rejected in an English locale, read in any other.
TEST_F(CmdFileTest, HighBytesDependOnTheLocale) {
  // Two words, the first with four bytes from 128 up. The space after the last escape also ends
  // it, since a hex escape runs on through any hex digits that follow.
  const std::string file = tree.File("umlaut.txt", "gr\xC3\xBC\xC3\x9F dich\n");
  struct Row {
    const char* lcAll;
    bool reads;
  };
  for (const Row& row : {Row{"en_US.UTF-8", false}, Row{"C", false}, Row{"de_DE.UTF-8", true},
                         Row{"ja_JP.UTF-8", true}}) {
    // Overrides the fixture's LC_ALL for one row and has to be in place before the load, which is
    // where the text is checked.
    ScopedVariables locale{{"LC_ALL", row.lcAll}};
    UT_CMDFILE f;
    dispatcher.clear();
    EXPECT_EQ(f.load(file.c_str(), 0), row.reads ? 1 : 0) << row.lcAll;
    // A rejected text leaves no words at all, unlike an unmatched quote, which keeps those read so
    // far.
    EXPECT_EQ(f.getargc(), row.reads ? 2 : 0) << row.lcAll;
    if (!row.reads) {
      EXPECT_EQ(dispatcher.errors,
                Words{"Invalid file format, check the command argument file \"" + file + "\".\n"})
          << row.lcAll;
    }
  }
}

}  // namespace
