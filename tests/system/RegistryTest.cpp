/*
 * Runs the static Port_Registry calls against a real store on disk and compares each answer with a
 * fixed expectation. Most tests describe their work as a table of steps that RunScript executes
 * top to bottom, and since the steps share one store, a later step relies on what the earlier ones
 * left behind. The later tests go below the calls to the files: permissions, the lock file, a
 * store that cannot be parsed or read, and a second process. The last test needs no store, because
 * it only checks how the folder is chosen from the environment.
 */
#include "vexmar/system/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "system/MessageLog.h"
#include "system/RegistryFixture.h"

namespace {

using test_system::MessageLog;
using R = Port_Registry;

class RegistryTest : public test_system::RegistryFixture {};

// Turns a result into text so that yes/no calls and queried or listed texts fit the same expected
// column of a Step.
std::string B(bool b) { return b ? "true" : "false"; }

// One step of a script: what it does, the call, and the answer it must give
// (a result as "true"/"false", or a queried or listed text).
struct Step {
  // Streamed into the failure message, the only thing that tells which step of a long script went
  // wrong.
  const char* what;
  // Deferred, so the call sees the store as the steps before it left it. The lambdas capture
  // nothing, so the fixture helpers they use must be callable without an object.
  std::function<std::string()> run;
  // "(false)" stands for a refused query or listing, while an empty text is a listing that
  // succeeded and found nothing.
  std::string expected;
};

// EXPECT rather than ASSERT lets the script go on after a mismatch, so one early failure can bring
// further ones below it; read the first one reported.
void RunScript(const std::vector<Step>& steps) {
  for (const Step& step : steps) EXPECT_EQ(step.run(), step.expected) << step.what;
}

// Row order matters throughout. Replacing "n" with a text keeps its place, so the values list as
// n, neg, t, and the default value comes first although it is set last. Only HKCR accepts an empty
// key and takes the name as a key directly below the root; HKCU and HKLM refuse it. Setting a
// value never makes the missing key, which the listing right after that row confirms.
TEST_F(RegistryTest, OperationsAndTheirResults) {
  RunScript({
      {"create Software/Test", [] { return B(R::CreateKey(CU(), "Software/Test", "")); }, "true"},
      {"members of Software", [] { return Members(CU(), "Software"); }, "Test\n"},
      {"create again keeps it", [] { return B(R::CreateKey(CU(), "Software\\Test", nullptr)); }, "true"},
      {"create with a name", [] { return B(R::CreateKey(CU(), "Software", "Other")); }, "true"},
      {"members sorted", [] { return Members(CU(), "Software"); }, "Other\nTest\n"},
      {"number 42", [] { return B(R::SetDataValue(CU(), "Software/Test", "n", 42)); }, "true"},
      {"query 42", [] { return Query(CU(), "Software/Test", "n"); }, "42"},
      {"negative number", [] { return B(R::SetDataValue(CU(), "Software/Test", "neg", INT_MIN)); }, "true"},
      {"query negative", [] { return Query(CU(), "Software/Test", "neg"); }, "-2147483648"},
      {"text", [] { return B(R::SetDataValue(CU(), "Software/Test", "t", "hello")); }, "true"},
      {"query text", [] { return Query(CU(), "Software/Test", "t"); }, "hello"},
      {"number becomes text", [] { return B(R::SetDataValue(CU(), "Software/Test", "n", "x")); }, "true"},
      {"query replaced", [] { return Query(CU(), "Software/Test", "n"); }, "x"},
      {"values in the order first set", [] { return Values(CU(), "Software/Test"); }, "n\nneg\nt\n"},
      {"default value", [] { return B(R::SetDataValue(CU(), "Software/Test", "", 7)); }, "true"},
      {"default comes first", [] { return Values(CU(), "Software/Test"); }, "(default)\nn\nneg\nt\n"},
      {"null value name is the default", [] { return Query(CU(), "Software/Test", nullptr); }, "7"},
      {"null text refused", [] { return B(R::SetDataValue(CU(), "Software/Test", "z", nullptr)); }, "false"},
      {"missing value", [] { return Query(CU(), "Software/Test", "missing"); }, "(false)"},
      {"missing key", [] { return Query(CU(), "Software/None", "n"); }, "(false)"},
      {"value in a key never made", [] { return B(R::SetDataValue(CU(), "Software/None", "n", 1)); }, "false"},
      {"nothing was made by it", [] { return Members(CU(), "Software"); }, "Other\nTest\n"},
      {"members of a missing key", [] { return Members(CU(), "Software/None"); }, "(false)"},
      {"values of a missing key", [] { return Values(CU(), "Software/None"); }, "(false)"},
      {"delete a value", [] { return B(R::DeleteValue(CU(), "Software/Test", "neg")); }, "true"},
      {"delete it again", [] { return B(R::DeleteValue(CU(), "Software/Test", "neg")); }, "false"},
      {"delete in a missing key", [] { return B(R::DeleteValue(CU(), "Software/None", "n")); }, "false"},
      {"after the delete", [] { return Values(CU(), "Software/Test"); }, "(default)\nn\nt\n"},
      {"roots are apart", [] { return Members(LM(), "Software"); }, "(false)"},
      {"empty key refused below HKLM", [] { return B(R::CreateKey(LM(), "", "x")); }, "false"},
      {"null key refused below HKCU", [] { return B(R::CreateKey(CU(), nullptr, "x")); }, "false"},
      {"separators only refused", [] { return B(R::CreateKey(CU(), "//\\", "x")); }, "false"},
      {"HKLM untouched", [] { return Members(LM(), ""); }, ""},
      {"empty key below HKCR is the name", [] { return B(R::CreateKey(CR(), "", ".txt")); }, "true"},
      {"HKCR members", [] { return Members(CR(), nullptr); }, ".txt\n"},
      {"delete an unknown key", [] { return B(R::DeleteMember(CU(), "Software/None")); }, "false"},
  });
}

// Lookups ignore case, but the spelling used at creation is the one listed. A second spelling must
// neither add an entry nor rename the first.
TEST_F(RegistryTest, NamesCompareIgnoringCaseAndKeepTheirCase) {
  ASSERT_TRUE(R::CreateKey(CU(), "Software/MixedCase", ""));
  ASSERT_TRUE(R::SetDataValue(CU(), "software/mixedcase", "Value", 1));
  RunScript({
      {"create in other case adds nothing", [] { return B(R::CreateKey(CU(), "SOFTWARE", "MIXEDCASE")); }, "true"},
      {"one key, first case", [] { return Members(CU(), "software"); }, "MixedCase\n"},
      {"value in other case", [] { return Query(CU(), "SOFTWARE\\MIXEDCASE", "VALUE"); }, "1"},
      {"setting in other case keeps the name", [] { return B(R::SetDataValue(CU(), "Software/MixedCase", "vALUE", 2)); },
       "true"},
      {"one value, first case", [] { return Values(CU(), "Software/MixedCase"); }, "Value\n"},
      {"its new data", [] { return Query(CU(), "Software/MixedCase", "value"); }, "2"},
  });
  // Created out of order on purpose, so the expected listing cannot come from creation order.
  for (const char* name : {"beta", "Alpha", "gamma", "Delta", "_under", "1digit"})
    ASSERT_TRUE(R::CreateKey(CU(), "Sorted", name)) << name;
  // The place of "_under" pins down the folding: '_' (95) lies after the capitals and before the
  // small letters, so it follows "gamma" only if names are compared as capitals, where 'G' is 71.
  // Folding to small letters would put it before "Alpha".
  EXPECT_EQ(Members(CU(), "Sorted"), "1digit\nAlpha\nbeta\nDelta\ngamma\n_under\n");
}

// The key path splits at '/' and '\\' alike, but the name argument splits only at '\\'. So "x/y"
// given as a name becomes one child of a, while the same text inside a key path would mean two
// levels.
TEST_F(RegistryTest, PathsUseEitherSeparatorAndSkipEmptyComponents) {
  // Yields the four levels a, b, c, d: the leading, doubled and trailing separators add no empty
  // level.
  ASSERT_TRUE(R::CreateKey(CU(), "/a//b\\", "c\\d"));  // '\\' in the name nests as well
  RunScript({
      {"a holds b", [] { return Members(CU(), "a"); }, "b\n"},
      {"b holds c", [] { return Members(CU(), "\\a/b"); }, "c\n"},
      {"c holds d", [] { return Members(CU(), "a/b/c/"); }, "d\n"},
      {"value through mixed separators", [] { return B(R::SetDataValue(CU(), "a\\b//c/d", "v", "x")); }, "true"},
      {"read back", [] { return Query(CU(), "/a/b/c/d/", "v"); }, "x"},
      {"a '/' in a name is a character", [] { return B(R::CreateKey(CU(), "a", "x/y")); }, "true"},
      {"listed as made", [] { return Members(CU(), "a"); }, "b\nx/y\n"},
  });
}

// Callers may collect several listings in one string, so the calls must append and never clear it
// first.
TEST_F(RegistryTest, EnumerationsAppendToWhatIsThere) {
  ASSERT_TRUE(R::CreateKey(CU(), "k", "s"));
  ASSERT_TRUE(R::SetDataValue(CU(), "k", "v", 1));
  Port::StringBase<char> out("before\n");
  ASSERT_TRUE(R::EnumMember(CU(), "k", out));
  ASSERT_TRUE(R::EnumValue(CU(), "k", out));
  EXPECT_STREQ(out.GetBuffer(), "before\ns\nv\n");
  // A call that answers false must leave the caller's string as it was, so a default placed there
  // beforehand survives.
  Port::StringBase<char> unchanged("kept");
  EXPECT_FALSE(R::QueryDataValue(CU(), "k", "missing", unchanged));
  EXPECT_FALSE(R::EnumMember(CU(), "missing", unchanged));
  EXPECT_STREQ(unchanged.GetBuffer(), "kept");
}

// Deleting a key takes its subkeys and their values with it but leaves siblings and parents alone.
TEST_F(RegistryTest, DeleteMemberRemovesTheWholeTree) {
  // Each call also makes the missing parents, so "top/a/x/deep" alone creates four keys.
  for (const char* path : {"top/a/x/deep", "top/a/y", "top/b", "keep"}) ASSERT_TRUE(R::CreateKey(CU(), path, "")) << path;
  ASSERT_TRUE(R::SetDataValue(CU(), "top/a/x/deep", "v", 1));
  // The trailing separator is skipped, so this names top/a and not an empty child of it.
  EXPECT_TRUE(R::DeleteMember(CU(), "top/a/"));
  EXPECT_EQ(Members(CU(), "top"), "b\n");
  EXPECT_EQ(Query(CU(), "top/a/x/deep", "v"), "(false)");
  EXPECT_EQ(Members(CU(), "top/a"), "(false)");
  EXPECT_FALSE(R::DeleteMember(CU(), "top/a"));
  EXPECT_TRUE(R::DeleteMember(CU(), "TOP"));
  EXPECT_EQ(Members(CU(), ""), "keep\n");
}

// A path without components would lead to the root itself, and deleting that would empty the whole
// store. Every spelling of such a path must therefore be refused, for HKCR too, although CreateKey
// accepts an empty key there.
TEST_F(RegistryTest, DeleteMemberOfAnEmptyPathDeletesNothing) {
  ASSERT_TRUE(R::CreateKey(CU(), "one", "two"));
  ASSERT_TRUE(R::CreateKey(CR(), "", "three"));
  // The cast gives the null entry the same type as the literals; a bare nullptr would stop the
  // list's element type from being deduced.
  for (const char* path : {static_cast<const char*>(nullptr), "", "/", "\\", "\\\\//"}) {
    const std::string shown = path ? path : "(null)";
    EXPECT_FALSE(R::DeleteMember(CU(), path)) << shown;
    EXPECT_FALSE(R::DeleteMember(CR(), path)) << shown;
    EXPECT_EQ(Members(CU(), ""), "one\n") << shown;
    EXPECT_EQ(Members(CU(), "one"), "two\n") << shown;
    EXPECT_EQ(Members(CR(), ""), "three\n") << shown;
  }
}

// Every call has to check its root before doing anything. The real HKCU holds the same key and
// value, so a root wrongly taken for it would show up as a changed value or an extra key at the
// end.
TEST_F(RegistryTest, NullAndUnknownRootsAnswerFalse) {
  const Port_RegKey unknown("HKEY_USERS");
  // Root names are matched with their case, unlike the key and value names below them.
  const Port_RegKey lowerCase("hkey_current_user");
  const Port_RegKey none(nullptr);
  ASSERT_TRUE(R::CreateKey(CU(), "k", ""));
  ASSERT_TRUE(R::SetDataValue(CU(), "k", "v", 1));
  for (const Port_RegKey* root : {static_cast<const Port_RegKey*>(nullptr), &unknown, &lowerCase, &none}) {
    // Builds a string from GetName(), so a root made from a null name must still return a text
    // that is not null.
    const std::string name = root ? root->GetName() : "(null)";
    Port::StringBase<char> out("same");
    EXPECT_FALSE(R::CreateKey(root, "k", "x")) << name;
    EXPECT_FALSE(R::SetDataValue(root, "k", "v", 2)) << name;
    EXPECT_FALSE(R::SetDataValue(root, "k", "v", "t")) << name;
    EXPECT_FALSE(R::QueryDataValue(root, "k", "v", out)) << name;
    EXPECT_FALSE(R::EnumMember(root, "k", out)) << name;
    EXPECT_FALSE(R::EnumValue(root, "k", out)) << name;
    EXPECT_FALSE(R::DeleteValue(root, "k", "v")) << name;
    EXPECT_FALSE(R::DeleteMember(root, "k")) << name;
    // None of the three calls that were handed out may have touched it, since all of them answered
    // false.
    EXPECT_STREQ(out.GetBuffer(), "same") << name;
  }
  EXPECT_EQ(Query(CU(), "k", "v"), "1");
  EXPECT_EQ(Members(CU(), ""), "k\n");
}

// A root is recognised by its name and not by its address, so a caller's own Port_RegKey works
// like the built-in one.
TEST_F(RegistryTest, RootKeysAreNamedAndAKeyOfARootNameSelectsThatRoot) {
  EXPECT_STREQ(CU()->GetName(), "HKEY_CURRENT_USER");
  EXPECT_STREQ(LM()->GetName(), "HKEY_LOCAL_MACHINE");
  EXPECT_STREQ(CR()->GetName(), "HKEY_CLASSES_ROOT");
  // Compares addresses: asking again must give the same object.
  EXPECT_EQ(CU(), Port_Registry::CurrentUser());
  const Port_RegKey mine("HKEY_LOCAL_MACHINE");
  ASSERT_TRUE(R::CreateKey(&mine, "k", ""));
  EXPECT_EQ(Members(LM(), ""), "k\n");
}

// The limit counts key levels below the root, from the key path and the name together.
TEST_F(RegistryTest, KeysNestAtMost512Deep) {
  std::string path;
  // 511 components here plus "last" make 512, the deepest key allowed; "one-more" would be level
  // 513.
  for (int i = 0; i < 511; ++i) path += "k/";
  EXPECT_TRUE(R::CreateKey(CU(), path.c_str(), "last"));  // 512 levels
  EXPECT_FALSE(R::CreateKey(CU(), (path + "last").c_str(), "one-more"));
  // A value is not a level, so the deepest key can still hold one.
  EXPECT_TRUE(R::SetDataValue(CU(), (path + "last").c_str(), "v", 1));
  EXPECT_EQ(Query(CU(), (path + "last").c_str(), "v"), "1");
}

// Texts that resemble the store's own syntax, such as quotes, line breaks, backslashes and a line
// reading "end", must come back byte for byte, whether used as value name, data or key name.
TEST_F(RegistryTest, NamesAndTextsOfAnyContentRoundTrip) {
  const std::string huge(100000, 'h');
  std::string bytes;
  // Starts at 1 because the calls take null-terminated strings, so a zero byte would end the text
  // early.
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  const std::string texts[] = {
      "line\nbreak", "back\\slash", "\"quoted\"", "tab\tcr\r", "trailing space ", " ", bytes, huge,
      "end line\nend\n", "key \"x\"", "\\x41",
  };
  ASSERT_TRUE(R::CreateKey(CU(), "odd", ""));
  for (const std::string& text : texts) {
    // Cut to 40 characters so that a failure does not print the 100000-character text.
    const std::string shown = text.substr(0, 40);
    // The text serves as name and data at once. A value name is not a path, so it may contain
    // separators.
    ASSERT_TRUE(R::SetDataValue(CU(), "odd", text.c_str(), text.c_str())) << shown;
    EXPECT_EQ(Query(CU(), "odd", text.c_str()), text) << shown;
    // A key component may hold anything but the separators.
    std::string component = text;
    // Here the text becomes part of a path, where a separator would split it: "back\\slash" turns
    // into "back_slash".
    for (char& c : component) if (c == '/' || c == '\\') c = '_';
    ASSERT_TRUE(R::CreateKey(CU(), "odd", component.c_str())) << shown;
    EXPECT_TRUE(R::SetDataValue(CU(), ("odd/" + component).c_str(), "v", text.c_str())) << shown;
    EXPECT_EQ(Query(CU(), ("odd/" + component).c_str(), "v"), text) << shown;
  }
  // Values list in the order first set, one per line, with line breaks inside a name printed
  // unescaped.
  std::string expected;
  for (const std::string& text : texts) expected += text + "\n";
  EXPECT_EQ(Values(CU(), "odd"), expected);
}

TEST_F(RegistryTest, StoreIsMadeOnTheFirstChangeAndIsPrivate) {
  // Without a store the root still counts as an existing, empty key, hence "" and not "(false)".
  EXPECT_EQ(Members(CU(), ""), "");
  EXPECT_EQ(Query(CU(), "k", "v"), "(false)");
  EXPECT_FALSE(std::filesystem::exists(folder())) << "reading makes nothing";
  ASSERT_TRUE(R::CreateKey(CU(), "k", ""));
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  // The mask drops the file type and keeps all permission bits, including the set-id and sticky
  // ones, so the folder must be open to its owner and carry nothing else.
  EXPECT_EQ(info.st_mode & 07777, 0700U);
  for (const std::string& file : {storeFile(), folder() + "/HKEY_CURRENT_USER.lock"}) {
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 07777, 0600U) << file;
  }
  // Fixes the exact file format: a header line with a version number, then each key closed by its
  // own "end".
  EXPECT_EQ(ReadFile(storeFile()), "vexmar-registry 1\nkey \"k\"\nend\n");
  EXPECT_FALSE(std::filesystem::exists(storeFile("HKEY_LOCAL_MACHINE")));
}

// File locks belong to the file itself and not to its name. If a change put a new lock file in
// place, one process could hold the old file and another the new one, and both would write.
TEST_F(RegistryTest, TheLockFileIsNeverReplaced) {
  ASSERT_TRUE(R::CreateKey(CU(), "k", ""));
  struct stat before {};
  ASSERT_EQ(::stat((folder() + "/HKEY_CURRENT_USER.lock").c_str(), &before), 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(R::SetDataValue(CU(), "k", "v", i));
  struct stat after {};
  ASSERT_EQ(::stat((folder() + "/HKEY_CURRENT_USER.lock").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  struct stat store {};
  ASSERT_EQ(::stat(storeFile().c_str(), &store), 0);
  // The lock is a file of its own, so whatever happens to the store file leaves the lock in force.
  EXPECT_NE(store.st_ino, after.st_ino);
}

// A damaged store may still hold data someone can rescue, so changes are refused instead of
// starting over with an empty one.
TEST_F(RegistryTest, AStoreThatDoesNotParseIsNeverOverwritten) {
  ASSERT_TRUE(R::CreateKey(CU(), "k", ""));
  // Gives HKLM a good store, to show later that the damage stays confined to one root.
  ASSERT_TRUE(R::CreateKey(LM(), "other", ""));
  // The open quote is on the third line, which the warning must name.
  const std::string broken = "vexmar-registry 1\nkey \"k\"\ntext \"v\" \"unclosed\nend\n";
  WriteFile(storeFile(), broken);
  MessageLog messages;
  Port::StringBase<char> out;
  EXPECT_FALSE(R::CreateKey(CU(), "k2", ""));
  EXPECT_FALSE(R::SetDataValue(CU(), "k", "v", 1));
  EXPECT_FALSE(R::QueryDataValue(CU(), "k", "v", out));
  EXPECT_FALSE(R::EnumMember(CU(), "", out));
  EXPECT_FALSE(R::EnumValue(CU(), "k", out));
  EXPECT_FALSE(R::DeleteValue(CU(), "k", "v"));
  EXPECT_FALSE(R::DeleteMember(CU(), "k"));
  EXPECT_EQ(ReadFile(storeFile()), broken);
  EXPECT_EQ(Members(LM(), ""), "other\n") << "the other roots still work";
  const std::vector<std::string> issued = messages.issued();
  // Seven calls have failed by now, but an unchanged broken file is reported only once.
  ASSERT_EQ(issued.size(), 1U) << "warned once";
  EXPECT_THAT(issued[0], ::testing::HasSubstr("issueWarningMsg(Portability,Port_Registry,"));
  EXPECT_THAT(issued[0], ::testing::HasSubstr("The registry store " + storeFile() +
                                              " cannot be used (line 3: a quoted text is not closed); it is "
                                              "left as it is and HKEY_CURRENT_USER answers false.\n"));
  // Mended by hand, it is used again; broken again, it warns again.
  WriteFile(storeFile(), "vexmar-registry 1\nkey \"k\"\nend\n");
  // Needs no restart: the call notices that the file has changed and parses it again.
  EXPECT_TRUE(R::SetDataValue(CU(), "k", "v", 1));
  // Lacks the closing "end", so it breaks in another way and earns the second warning.
  WriteFile(storeFile(), "vexmar-registry 1\nkey \"k\"\n");
  EXPECT_FALSE(R::SetDataValue(CU(), "k", "v", 2));
  EXPECT_EQ(messages.issued().size(), 2U);
}

TEST_F(RegistryTest, AStoreThatCannotBeReadAnswersFalse) {
  // A folder cannot be read as a file whatever the user's rights are, whereas removed read
  // permission would not stop root.
  std::filesystem::create_directories(storeFile());  // a folder where the file belongs
  MessageLog messages;
  EXPECT_FALSE(R::CreateKey(CU(), "k", ""));
  EXPECT_EQ(Members(CU(), ""), "(false)");
  ASSERT_EQ(messages.issued().size(), 1U);
  EXPECT_THAT(messages.issued()[0], ::testing::HasSubstr(storeFile()));
  EXPECT_TRUE(std::filesystem::is_directory(storeFile()));
}

TEST_F(RegistryTest, AFailedChangeLeavesTheStoreAsItWas) {
  ASSERT_TRUE(R::SetDataValue(CU(), "", "v", 1));  // the root itself holds values
  const std::string before = ReadFile(storeFile());
  const std::string lock = folder() + "/HKEY_CURRENT_USER.lock";
  // The regular file has to go first, because create_directories fails where one exists.
  std::filesystem::remove(lock);
  std::filesystem::create_directories(lock);  // the lock cannot be taken
  EXPECT_FALSE(R::SetDataValue(CU(), "", "v", 2));
  EXPECT_FALSE(R::CreateKey(CU(), "k", ""));
  EXPECT_EQ(ReadFile(storeFile()), before);
  // Also shows that a query still answers while the lock cannot be taken.
  EXPECT_EQ(Query(CU(), "", "v"), "1");
}

TEST_F(RegistryTest, ValuesSetByOneProcessAreReadByAnother) {
  ASSERT_TRUE(R::CreateKey(CU(), "shared", ""));
  const pid_t child = StartChild([] { return R::SetDataValue(CU(), "shared", "from", "child"); });
  // Waiting first makes sure that the child's change is complete; status 0 means that its function
  // returned true.
  ASSERT_EQ(WaitChild(child), 0);
  // This process used the store before the child changed it, so an outdated copy in memory would
  // be caught here.
  EXPECT_EQ(Query(CU(), "shared", "from"), "child");
  ASSERT_TRUE(R::SetDataValue(CU(), "shared", "to", 5));
  const pid_t reader = StartChild([] { return Query(CU(), "shared", "to") == "5"; });
  EXPECT_EQ(WaitChild(reader), 0);
}

// The first usable variable wins. An empty one counts as unset, and a relative XDG_CONFIG_HOME is
// passed over in favour of HOME. The last row changes HOME to show that the choice is made anew at
// each call.
TEST(RegistryFolderTest, ChosenFromTheEnvironment) {
  struct Case {
    const char* registryDir;
    const char* configHome;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/r/dir", "/cfg", "/home/u", "/r/dir"},
      {"", "/cfg", "/home/u", "/cfg/vexmar/registry"},
      {nullptr, "/cfg", "/home/u", "/cfg/vexmar/registry"},
      {nullptr, "relative/cfg", "/home/u", "/home/u/.config/vexmar/registry"},
      {nullptr, "", "/home/u", "/home/u/.config/vexmar/registry"},
      {nullptr, nullptr, "/home/v", "/home/v/.config/vexmar/registry"},
  };
  // Same order as the values array in the loop below, since both are indexed together.
  const char* names[] = {"VMR_REGISTRY_DIR", "XDG_CONFIG_HOME", "HOME"};
  // Keeps copies, because setenv may invalidate what getenv returned, and optional keeps unset
  // apart from set but empty.
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  for (const Case& c : cases) {
    const char* values[] = {c.registryDir, c.configHome, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) ::setenv(names[i], values[i], 1);
      else ::unsetenv(names[i]);
    }
    // An ASSERT would leave the test here and skip restoring the environment, which later tests in
    // this process share.
    EXPECT_EQ(Port::detail::ChooseRegistryFolder(), c.expected) << "expected " << c.expected;
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
    else ::unsetenv(names[i]);
  }
}

}  // namespace
