// FileNameTest.cpp
//
// Port::FileName: parsing, setters, the derived forms against the real
// current directory and against stand-in places (a current drive, a
// directory on a share), mapped network drives, the path component pushes
// and pops with their status message.
#include "vexmar/files/FileName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/FileNameImp.h"
#include "files/NetworkDrives.h"
#include "messages/RecordingDispatcher.h"

namespace {

using Port::FileName;
using testing::HasSubstr;

// Copies by length instead of stopping at the first null character, so stray characters behind a
// terminator would show up in a comparison.
std::string S(const Port::StringBase<char>& s) { return std::string(s.GetBuffer(), s.GetLength()); }

// Names are written with backslashes on this system too, so directories read from std::filesystem
// have to be converted before they are compared.
std::string Backslashed(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

// The process's directory as the names write it: "\\home\\user\\work\\".
std::string CurrentDirectoryText() {
  std::string dir = Backslashed(std::filesystem::current_path().string());
  // The root directory is already a lone separator after the conversion and must not get a second
  // one.
  if (dir.back() != '\\') dir += '\\';
  return dir;
}

// The four parts in the form a name keeps them: a drive mount with its colon, a path with its
// closing separator, and an extension with its leading dot.
struct Components {
  const char* mount;
  const char* path;
  const char* base;
  const char* extension;
};

// GetMount(true) gives the share where a drive is mapped, so for mapped drives the expected mount
// is the share and not the letter.
void ExpectComponents(const FileName& name, const Components& want, const std::string& label) {
  EXPECT_EQ(S(name.GetMount(true)), want.mount) << label;
  EXPECT_EQ(S(name.GetPath()), want.path) << label;
  EXPECT_EQ(S(name.GetBase()), want.base) << label;
  EXPECT_EQ(S(name.GetExtension()), want.extension) << label;
}

// The last dot of the last component starts the extension, so "x.tar.gz" gives "x.tar" and ".gz",
// but a dot in first place belongs to the base, as in ".profile". A last component of "." or ".."
// counts as a directory and moves into the path. Slashes become backslashes and doubled separators
// collapse, which is why the rebuilt name has its own column and is not compared with the input.
TEST(FileNameParse, FullNamesSplitIntoFourComponentsAndBuildTheNameBack) {
  struct Row {
    const char* input;
    Components want;
    const char* name;
  };
  const std::vector<Row> rows = {
      {"c:/tmp//x.tar.gz", {"c:", "\\tmp\\", "x.tar", ".gz"}, "c:\\tmp\\x.tar.gz"},
      {".profile", {"", "", ".profile", ""}, ".profile"},
      {"x.", {"", "", "x", "."}, "x."},
      {"dir\\.", {"", "dir\\.\\", "", ""}, "dir\\.\\"},
      {"dir\\..", {"", "dir\\..\\", "", ""}, "dir\\..\\"},
      {"..", {"", "..\\", "", ""}, "..\\"},
      {"a/b\\c.d.e", {"", "a\\b\\", "c.d", ".e"}, "a\\b\\c.d.e"},
      {"\\abs\\.hidden.txt", {"", "\\abs\\", ".hidden", ".txt"}, "\\abs\\.hidden.txt"},
      {"dir.v2\\file", {"", "dir.v2\\", "file", ""}, "dir.v2\\file"},
      {"C:f.txt", {"C:", "", "f", ".txt"}, "C:f.txt"},
      {"C:", {"C:", "", "", ""}, "C:"},
      {"\\\\srv\\sh\\a\\b.txt", {"\\\\srv\\sh", "\\a\\", "b", ".txt"}, "\\\\srv\\sh\\a\\b.txt"},
      {"//srv/sh//f", {"\\\\srv\\sh", "\\", "f", ""}, "\\\\srv\\sh\\f"},
      // A share named on its own is the share's root, not a file on its server.
      {"\\\\srv\\sh", {"\\\\srv\\sh", "\\", "", ""}, "\\\\srv\\sh\\"},
      {"\\\\srv", {"\\\\srv", "\\", "", ""}, "\\\\srv\\"},
      {"\\\\", {"", "\\", "", ""}, "\\"},
      {"", {"", "", "", ""}, ""},
  };
  for (const Row& row : rows) {
    const FileName name(row.input);
    ExpectComponents(name, row.want, row.input);
    EXPECT_EQ(S(name.GetName()), row.name) << row.input;
  }
  FileName name("c:\\x\\y.z");
  // Null text clears all parts that the constructor had set.
  name.SetFullName(nullptr);
  EXPECT_TRUE(name.IsEmpty());
}

TEST(FileNameParse, ConstructionCopyAndAssignment) {
  // The parts are put into form on the way in: "d" gains its colon, "a/b" becomes "a\\b\\" and
  // "txt" gains its dot.
  const FileName parts("d", "a/b", "f", "txt");
  ExpectComponents(parts, {"d:", "a\\b\\", "f", ".txt"}, "four parts");
  ExpectComponents(FileName(nullptr, nullptr, nullptr, nullptr), {"", "", "", ""}, "null parts");

  FileName copy(parts);
  ExpectComponents(copy, {"d:", "a\\b\\", "f", ".txt"}, "copy");
  copy.SetBase("g");
  EXPECT_EQ(S(parts.GetBase()), "f") << "a copy is deep";

  FileName assigned("x");
  assigned = parts;
  ExpectComponents(assigned, {"d:", "a\\b\\", "f", ".txt"}, "assigned");
  // The reference makes source and target the same object, so an assignment that released its own
  // parts before copying them would lose them here.
  FileName& self = assigned;
  assigned = self;
  ExpectComponents(assigned, {"d:", "a\\b\\", "f", ".txt"}, "self-assigned");

  assigned = "e:\\p\\q";
  ExpectComponents(assigned, {"e:", "\\p\\", "q", ""}, "assigned text");
  // Assigning the name's own cached text parses it before the record goes.
  assigned = static_cast<const char*>(assigned);
  ExpectComponents(assigned, {"e:", "\\p\\", "q", ""}, "assigned own cache");
  assigned = static_cast<const char*>(nullptr);
  EXPECT_TRUE(assigned.IsEmpty());

  FileName emptied("c:\\a\\b.c");
  emptied.Empty();
  EXPECT_TRUE(emptied.IsEmpty());
  EXPECT_FALSE(emptied.HasMount() || emptied.HasPath() || emptied.HasBase() || emptied.HasExtension());
}

// Each row pairs a setter with the getter that reads the same component back. Null and empty text
// both clear the component. The base is stored as given, without looking for separators or dots,
// so "a.b/c" stays whole.
TEST(FileNameSetters, EachSetterKeepsItsComponentInForm) {
  struct Row {
    const char* label;
    void (FileName::*set)(const char*);
    const char* input;
    Port::StringBase<char> (FileName::*get)() const;
    const char* want;
  };
  const std::vector<Row> rows = {
      {"path", &FileName::SetPath, "a/b", &FileName::GetPath, "a\\b\\"},
      {"path", &FileName::SetPath, "\\\\a\\\\//b\\", &FileName::GetPath, "\\a\\b\\"},
      {"path", &FileName::SetPath, "", &FileName::GetPath, ""},
      {"path", &FileName::SetPath, nullptr, &FileName::GetPath, ""},
      {"base", &FileName::SetBase, "a.b/c", &FileName::GetBase, "a.b/c"},
      {"base", &FileName::SetBase, nullptr, &FileName::GetBase, ""},
      {"extension", &FileName::SetExtension, "txt", &FileName::GetExtension, ".txt"},
      {"extension", &FileName::SetExtension, ".gz", &FileName::GetExtension, ".gz"},
      {"extension", &FileName::SetExtension, "", &FileName::GetExtension, ""},
  };
  for (const Row& row : rows) {
    // The name starts with every component filled, so a setter that ignored null or empty input
    // would leave "old" behind and fail.
    FileName name("q:\\old\\old.old");
    (name.*row.set)(row.input);
    EXPECT_EQ(S((name.*row.get)()), row.want) << row.label << " " << (row.input ? row.input : "null");
  }

  // A lone letter gains a colon and closing separators are dropped, while upper and lower case
  // stay as written. Text made of separators alone leaves no mount.
  const std::vector<std::pair<const char*, const char*>> mounts = {
      {"C", "C:"}, {"c:\\", "c:"}, {"d:/", "d:"}, {"\\\\srv\\sh\\", "\\\\srv\\sh"},
      {"\\\\srv\\sh:", "\\\\srv\\sh:"}, {"", ""}, {nullptr, ""}, {"\\/", ""},
  };
  for (const auto& [input, want] : mounts) {
    FileName name("q:\\old\\old.old");
    name.SetMount(input);
    EXPECT_EQ(S(name.GetMount(true)), want) << (input ? input : "null");
    // No drive is mapped in this test, so both forms of the mount are the same.
    EXPECT_EQ(S(name.GetMount(false)), want) << (input ? input : "null");
  }
}

// SetTail splits differently from a full name: ".profile" becomes an extension with an empty base,
// and "x." loses its dot. Mount and path stay.
TEST(FileNameSetters, TailAndHead) {
  const std::vector<std::pair<const char*, Components>> tails = {
      {".profile", {"q:", "\\old\\", "", ".profile"}},
      {"x.", {"q:", "\\old\\", "x", ""}},
      {"a.b.c", {"q:", "\\old\\", "a.b", ".c"}},
      {"plain", {"q:", "\\old\\", "plain", ""}},
      {"", {"q:", "\\old\\", "", ""}},
      {nullptr, {"q:", "\\old\\", "", ""}},
  };
  for (const auto& [input, want] : tails) {
    FileName name("q:\\old\\old.old");
    name.SetTail(input);
    ExpectComponents(name, want, std::string("tail ") + (input ? input : "null"));
    EXPECT_EQ(S(name.GetTail()), std::string(want.base) + want.extension);
  }

  // All text given to SetHead is directory, so "sub.d" is not split at its dot, and the former
  // base and extension are cleared.
  const std::vector<std::pair<const char*, Components>> heads = {
      {"C:\\dir", {"C:", "\\dir\\", "", ""}},
      {"rel/sub.d", {"", "rel\\sub.d\\", "", ""}},
      {"\\\\srv\\sh\\a", {"\\\\srv\\sh", "\\a\\", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const auto& [input, want] : heads) {
    FileName name("q:\\old\\old.old");
    name.SetHead(input);
    ExpectComponents(name, want, std::string("head ") + input);
  }

  const FileName name("\\\\srv\\sh\\a\\b\\f.txt");
  EXPECT_EQ(S(name.GetHead(true, false)), "\\\\srv\\sh\\a\\b\\");
  // The second argument drops the closing separator. A bare mount such as "c:" has none and comes
  // back unchanged.
  EXPECT_EQ(S(name.GetHead(true, true)), "\\\\srv\\sh\\a\\b");
  EXPECT_EQ(S(FileName("c:").GetHead(true, true)), "c:");
  EXPECT_EQ(FileName::GetPathSeparator(), '\\');
}

// Case is ignored and the dot may be left out, but the extension has to match as a whole, so "tx"
// does not match ".txt". A null or empty argument asks whether the name has no extension.
TEST(FileNameTests, ExtensionsAndValidPaths) {
  struct Row {
    const char* name;
    const char* ext;
    bool want;
  };
  const std::vector<Row> extensions = {
      {"a.txt", "TXT", true}, {"a.txt", ".txt", true}, {"a.txt", "tx", false},
      {"a.txt", nullptr, false}, {"a", nullptr, true}, {"a", "", true}, {"a", "txt", false},
  };
  for (const Row& row : extensions)
    EXPECT_EQ(FileName(row.name).HasExtension(row.ext), row.want)
        << row.name << " " << (row.ext ? row.ext : "null");

  const std::vector<std::pair<const char*, bool>> paths = {
      {"C:\\dir\\f.txt", true}, {"a*b", false}, {"dir\\a|b\\f", false}, {"a?", false},
      {"a\tb", false}, {"a\"b", false}, {"<x>", false}, {"a\nb", false}, {"x\\y.z", true},
  };
  for (const auto& [text, want] : paths) EXPECT_EQ(FileName(text).IsValidPath(), want) << text;
  FileName colon("C:\\dir\\f");
  // SetBase stores its text unparsed, which puts a colon into the base. The colon of the mount
  // "C:" does not count against the name.
  colon.SetBase("a:b");
  EXPECT_FALSE(colon.IsValidPath()) << "a colon outside the mount";
}

// In an absolute path a ".." above the root is dropped. In a relative path leading ".." components
// stay, and so does one directly behind the first component: "a\\..\\b\\" is unchanged, while
// "a\\b\\..\\c\\" becomes "a\\c\\".
TEST(FileNameForms, NormalizeResolvesDotAndParentComponents) {
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"\\a\\b\\..\\c\\", "\\a\\c\\"},
      {"\\..\\a\\", "\\a\\"},
      {"a\\..\\b\\", "a\\..\\b\\"},
      {"\\a\\.\\b\\", "\\a\\b\\"},
      {"\\a\\b\\..\\..\\..\\c\\", "\\c\\"},
      {"a\\b\\..\\c\\", "a\\c\\"},
      {"..\\..\\a\\", "..\\..\\a\\"},
      {".\\a\\", "a\\"},
      // A dot that ends a component is part of its name.
      {"\\dir.\\sub\\", "\\dir.\\sub\\"},
      {"\\a..b\\.\\c\\", "\\a..b\\c\\"},
      // "." never stands in for the component a ".." removes.
      {"\\a\\.\\..\\b\\", "\\b\\"},
  };
  for (const auto& [path, want] : rows) {
    // The four-part constructor hands the path over separately, so a relative path can stand
    // behind the mount "C:".
    const FileName name("C:", path, "f", "x");
    EXPECT_EQ(S(name.Normalize(true)), std::string("C:") + want + "f.x") << path;
    EXPECT_EQ(S(name.GetPath()), path) << "Normalize leaves the name alone: " << path;
  }
}

TEST(FileNamePaths, PushesAndPops) {
  struct Row {
    const char* label;
    const char* path;
    bool atStart;
    const char* text;
    const char* want;
  };
  // Pushed text is put into form before it is joined: slashes turn, doubled separators collapse,
  // and a separator is not repeated where text and path meet. Null or empty text changes nothing.
  // Pushing a lone separator onto an empty path makes it the root.
  const std::vector<Row> pushes = {
      {"start on empty", "", true, "x", "x\\"},
      {"start on relative", "b\\", true, "a/z", "a\\z\\b\\"},
      {"start with separator", "b\\", true, "a\\", "a\\b\\"},
      {"start nothing", "b\\", true, "", "b\\"},
      {"start null", "b\\", true, nullptr, "b\\"},
      {"start doubled", "b\\", true, "a//", "a\\b\\"},
      {"end on absolute", "\\a\\", false, "b/c", "\\a\\b\\c\\"},
      {"end leading separator", "\\a\\", false, "\\b", "\\a\\b\\"},
      {"end on empty", "", false, "x", "x\\"},
      {"end nothing", "\\a\\", false, "", "\\a\\"},
      {"end root", "", false, "\\", "\\"},
  };
  for (const Row& row : pushes) {
    FileName name(nullptr, row.path, "f", nullptr);
    if (row.atStart) {
      name.PushPathStart(row.text);
    } else {
      name.PushPathEnd(row.text);
    }
    EXPECT_EQ(S(name.GetPath()), row.want) << row.label;
  }

  struct Pop {
    const char* path;
    bool atStart;
    const char* component;
    const char* rest;
  };
  // The component comes back without separators. Popping at the end keeps a path absolute while
  // components remain, but popping at the start takes the leading separator along, so "\\a\\b\\"
  // leaves the relative "b\\" behind. An empty path and the root both give an empty component and
  // end up empty.
  const std::vector<Pop> pops = {
      {"\\a\\b\\", false, "b", "\\a\\"}, {"a\\", false, "a", ""}, {"", false, "", ""},
      {"\\", false, "", ""},             {"\\a\\b\\", true, "a", "b\\"}, {"a\\b\\", true, "a", "b\\"},
      {"", true, "", ""},                {"\\", true, "", ""},
  };
  for (const Pop& pop : pops) {
    FileName name(nullptr, pop.path, "f", nullptr);
    const Port::StringBase<char> component = pop.atStart ? name.PopPathStart() : name.PopPathEnd();
    EXPECT_EQ(S(component), pop.component) << pop.path << (pop.atStart ? " start" : " end");
    EXPECT_EQ(S(name.GetPath()), pop.rest) << pop.path << (pop.atStart ? " start" : " end");
  }
}

TEST(FileNamePaths, PrependingToAnAbsolutePathIssuesTheStatusMessage) {
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  dispatcher.setFormatting(true);
  // Declared after the log and the dispatcher, so it is destroyed before the objects it depends
  // on.
  const testing_msg::ScopedConnection connection(&dispatcher);

  FileName name("\\abs\\f.txt");
  name.PushPathStart("x");
  // The refused push leaves the path as it was.
  EXPECT_EQ(S(name.GetPath()), "\\abs\\");
  std::vector<std::string> issued;
  // The log may hold other calls as well, so the count covers just the entries that begin with
  // "issue".
  for (const std::string& entry : log.entries())
    if (entry.rfind("issue", 0) == 0) issued.push_back(entry);
  ASSERT_EQ(issued.size(), 1u);
  EXPECT_THAT(issued[0], HasSubstr("issueStatusMsg(Portability,Port_FileName,"));
  EXPECT_THAT(issued[0], HasSubstr(",Prepending components to an absolute path is invalid.\n)"));

  // Without clearing, the message of the first half would fail the check below that a relative
  // path issues none.
  log.clear();
  FileName relative("rel\\f.txt");
  relative.PushPathStart("x");
  EXPECT_EQ(S(relative.GetPath()), "x\\rel\\");
  for (const std::string& entry : log.entries()) EXPECT_NE(entry.rfind("issue", 0), 0u) << entry;
}

// Against the process's real directory: no drives on this system, so a name
// without mount is made absolute below the current directory.
TEST(FileNameForms, FullNamesBelowTheCurrentDirectory) {
  const std::string cwd = CurrentDirectoryText();
  struct Row {
    const char* input;
    std::string full;
    // GetFullName may change the name it is called on. An empty path is filled and stored, so
    // "f.txt" ends with the current directory as its path. A relative path is completed in the
    // returned text alone, so "sub/f.txt" keeps "sub\\".
    std::string pathAfter;
  };
  const std::vector<Row> rows = {
      {"f.txt", cwd + "f.txt", cwd},
      {"sub/f.txt", cwd + "sub\\f.txt", "sub\\"},
      {"\\abs\\f.txt", "\\abs\\f.txt", "\\abs\\"},
      {"C:f.txt", "C:\\f.txt", "\\"},
      {"C:sub\\f", "C:\\sub\\f", "sub\\"},
      {"C:\\dir\\f.txt", "C:\\dir\\f.txt", "\\dir\\"},
      {"\\\\srv\\sh\\a\\f", "\\\\srv\\sh\\a\\f", "\\a\\"},
      // A mount that is neither a drive nor a share takes a relative path as it stands.
      {"ab:sub\\f", "ab:sub\\f", "sub\\"},
      {"\\\\srv\\sh:rel\\f", "\\\\srv\\sh:rel\\f", "rel\\"},
  };
  for (const Row& row : rows) {
    FileName name(row.input);
    EXPECT_EQ(S(name.GetFullName(true, nullptr, nullptr, nullptr, nullptr, false)), row.full)
        << row.input;
    EXPECT_EQ(S(name.GetPath()), row.pathAfter) << row.input;
    // Each form gets a new name, because the call before may have stored a path that would hide a
    // difference.
    FileName again(row.input);
    EXPECT_EQ(S(again.MakeNative()), row.full) << row.input;
    FileName cached(row.input);
    EXPECT_STREQ(static_cast<const char*>(cached), row.full.c_str()) << row.input;
  }

  // A share mount with a relative path: a separator between the two.
  FileName onShare("\\\\srv\\sh", "a", "f", "txt");
  EXPECT_EQ(S(onShare.MakeNative()), "\\\\srv\\sh\\a\\f.txt");

  FileName slashes("C:\\dir\\f.txt");
  // The argument selects the separators: false gives slashes, true keeps backslashes.
  EXPECT_EQ(S(slashes.MakeCanonical(false)), "C:/dir/f.txt");
  EXPECT_EQ(S(slashes.MakeCanonical(true)), "C:\\dir\\f.txt");
}

// A default replaces an empty component and leaves a filled one alone, so "x.y" takes mount and
// path but keeps its own base and extension. Defaults are put into form like set values: "\\p"
// gains a separator, "e:\\" loses one and "ext" gains a dot. The strip flag removes the closing
// separator of a name that ends in a directory.
TEST(FileNameForms, DefaultsFillEmptyComponents) {
  struct Row {
    const char* input;
    const char* defMount;
    const char* defPath;
    const char* defBase;
    const char* defExtension;
    bool strip;
    const char* full;
  };
  const std::vector<Row> rows = {
      {"", "D:", "\\p", "base", "ext", false, "D:\\p\\base.ext"},
      {"", "e:\\", "\\p\\", "b", ".e", false, "e:\\p\\b.e"},
      {"x.y", "D:", "\\p", "base", "ext", false, "D:\\p\\x.y"},
      {"F:\\q\\", "D:", "\\p", nullptr, nullptr, true, "F:\\q"},
      {"F:\\q\\", nullptr, nullptr, nullptr, nullptr, false, "F:\\q\\"},
      {"\\r\\x", "d", nullptr, nullptr, "", false, "d:\\r\\x"},
  };
  for (const Row& row : rows) {
    FileName name(row.input);
    EXPECT_EQ(S(name.GetFullName(true, row.defMount, row.defPath, row.defBase, row.defExtension,
                                 row.strip)),
              row.full)
        << row.input;
    // Compares with an untouched name of the same input, so a default mount that leaked into the
    // object would show.
    EXPECT_EQ(name.HasMount(), FileName(row.input).HasMount())
        << "a default mount is not stored: " << row.input;
  }
}

TEST(FileNameForms, AbsolutePathsAndURLs) {
  const std::string cwd = CurrentDirectoryText();
  std::string cwdSlashed = cwd;
  for (char& c : cwdSlashed)
    if (c == '\\') c = '/';
  struct Row {
    const char* input;
    std::string absolute;
    std::string url;
  };
  // ".." is resolved after the current directory has been put in front, so "sub\\..\\f.txt" loses
  // both components. In the URL a drive's colon becomes "|" behind three slashes, a share follows
  // two slashes directly, and a name without mount has "file:" followed by its path.
  const std::vector<Row> rows = {
      {"C:\\a\\b\\..\\f.txt", "C:\\a\\f.txt", "file:///C|/a/f.txt"},
      {"C:\\dir\\f.txt", "C:\\dir\\f.txt", "file:///C|/dir/f.txt"},
      {"\\\\srv\\sh\\f", "\\\\srv\\sh\\f", "file://srv/sh/f"},
      {"sub\\..\\f.txt", cwd + "f.txt", "file:" + cwdSlashed + "f.txt"},
      {"\\abs\\x y#1", "\\abs\\x y#1", "file:/abs/x y#1"},
  };
  for (const Row& row : rows) {
    FileName name(row.input);
    EXPECT_EQ(S(name.GetAbsolutePath(true)), row.absolute) << row.input;
    // A separate name, since GetAbsolutePath may already have stored a path in the first one.
    FileName forUrl(row.input);
    EXPECT_EQ(S(forUrl.GetNameAsURL()), row.url) << row.input;
  }
}

// Leading directories give way to "..." until the text fits. With a limit of 24, replacing "one"
// alone still needs 25 characters, so "two" goes too and 21 remain. At 20 "three" goes as well,
// which leaves 15, and at 10 just the 8 characters of the tail fit.
TEST(FileNameForms, AbbreviatedNamesReplaceLeadingComponents) {
  struct Row {
    const char* input;
    int maxLength;
    // Decides what happens when even the tail is too long: true returns it whole and over the
    // limit, false returns empty text.
    bool keepTail;
    const char* want;
  };
  // "C:\\one\\two\\three\\file.txt" has 25 characters.
  const std::vector<Row> rows = {
      {"C:\\one\\two\\three\\file.txt", 25, false, "C:\\one\\two\\three\\file.txt"},
      {"C:\\one\\two\\three\\file.txt", 24, false, "C:\\...\\three\\file.txt"},
      {"C:\\one\\two\\three\\file.txt", 20, false, "C:\\...\\file.txt"},
      {"C:\\one\\two\\three\\file.txt", 10, false, "file.txt"},
      {"C:\\one\\two\\three\\file.txt", 5, true, "file.txt"},
      {"C:\\one\\two\\three\\file.txt", 5, false, ""},
      {"C:\\one\\two\\three\\file.txt", -1, false, ""},
      {"\\one\\two\\three\\file.txt", 20, false, "\\...\\three\\file.txt"},
      {"C:\\d\\tail-of-25-characters.txt", 20, false, ""},
      {"C:\\d\\tail-of-25-characters.txt", 20, true, "tail-of-25-characters.txt"},
      {"C:\\dir\\", 100, false, "C:\\dir"},
  };
  for (const Row& row : rows) {
    FileName name(row.input);
    EXPECT_EQ(S(name.GetAbbreviatedName(row.maxLength, row.keepTail)), row.want)
        << row.input << " in " << row.maxLength;
  }
}

TEST(FileNameForms, CachedFullNameStaysUntilTheNextCall) {
  FileName name("C:\\a\\b.c");
  // The pointer leads into text held by the name. It is not read again after the next conversion
  // below, which replaces that text.
  const char* first = static_cast<const char*>(name);
  EXPECT_STREQ(first, "C:\\a\\b.c");
  name.SetBase("d");
  EXPECT_STREQ(first, "C:\\a\\b.c") << "changing a component leaves the cache";
  EXPECT_STREQ(static_cast<const char*>(name), "C:\\a\\d.c");
  // The copy itself is not converted to text, so the target has to build its full name from the
  // components it received.
  const FileName copy(name);
  FileName target("x");
  target = copy;
  EXPECT_STREQ(static_cast<const char*>(target), "C:\\a\\d.c");
}

// A directory that is removed while the process stands in it cannot be read:
// names stay relative, so the system still resolves them where it stands.
TEST(FileNameForms, UnreadableCurrentDirectoryLeavesNamesRelative) {
  // Read beforehand, because the way back cannot be asked for once the directory is gone.
  const std::filesystem::path back = std::filesystem::current_path();
  const std::filesystem::path gone =
      std::filesystem::temp_directory_path() / ("filename-gone-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directory(gone);
  // The process must enter the directory before it is removed; the system permits the removal and
  // the current directory becomes unreadable.
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);

  FileName bare("f.txt");
  const std::string full = S(bare.GetFullName(true, nullptr, nullptr, nullptr, nullptr, false));
  FileName below("sub\\f.txt");
  const std::string fullBelow = S(below.MakeNative());
  // The process returns before anything is checked, so later tests start from a real directory
  // whatever the results are.
  std::filesystem::current_path(back);

  EXPECT_EQ(full, "f.txt");
  EXPECT_FALSE(bare.HasPath());
  EXPECT_EQ(fullBelow, "sub\\f.txt");
}

// Stand-in places where the process stands.
struct Place {
  // Drives count from 1 for A, so the tests set 3 for C, and 26 below is Z. The members are static
  // because the functions are handed over as plain pointers and have no object to read from.
  static inline int drive = 0;
  static inline std::string directory;
  static inline std::string driveDirectory;  // for drive `drive` and Z
  static int CurrentDrive() { return drive; }
  static bool ReadDirectory(std::string& dir) {
    dir = directory;
    // An empty directory stands for one that cannot be read.
    return !dir.empty();
  }
  static bool ReadDriveDirectory(int which, std::string& dir) {
    // Cleared first, so a refused drive leaves no text from an earlier call.
    dir.clear();
    if (which != drive && which != 26) return false;
    dir = driveDirectory;
    return true;
  }
};

// Mapped network drives, counted.
struct Drives {
  // Atomic because the concurrent test can enter Enumerate from several threads.
  static inline std::atomic<int> calls{0};
  static inline std::atomic<bool> failFirst{false};
  // The list mixes usable and unusable entries: one has no drive letter and one has a remote name
  // that is no share. The lower case "z:" and the mixed case share check that the table brings
  // both to one form, "Z:" and "\\\\srv\\sh".
  static bool Enumerate(std::vector<Port::platform::NetworkDrive>& out) {
    // Each call keeps its own number, so failFirst affects the first call alone, even when others
    // overlap it.
    const int call = ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // widens the first-use race
    if (failFirst && call == 1) return false;
    out = {{"z:", "\\\\SRV\\Sh"}, {"", "\\\\lost\\share"}, {"Y:", "notunc"},
           {"W:", "\\\\other\\share"}};
    return true;
  }
};

class FileNameMapped : public ::testing::Test {
 protected:
  void SetUp() override {
    Drives::calls = 0;
    Drives::failFirst = false;
    Port::detail::ResetNetworkDrives(&Drives::Enumerate);
  }
  void TearDown() override {
    Port::detail::ResetNetworkDrives(nullptr);
    Port::detail::SetCurrentPlace(nullptr);
  }
};

// A name written with a mapped letter is stored under its share, and GetMount(false) leads back to
// the letter. The lookup ignores case, but a share typed by the caller keeps its spelling:
// "\\\\SRV\\SH" stays as written and is still found as "Z:".
TEST_F(FileNameMapped, MappedDrivesAreStoredAsTheirShares) {
  const FileName mapped("Z:\\a\\b.txt");
  ExpectComponents(mapped, {"\\\\srv\\sh", "\\a\\", "b", ".txt"}, "Z:");
  EXPECT_EQ(S(mapped.GetMount(false)), "Z:");
  EXPECT_EQ(S(mapped.GetMount(true)), "\\\\srv\\sh");
  EXPECT_EQ(S(mapped.GetHead(false, true)), "Z:\\a");

  const FileName share("\\\\SRV\\SH\\a\\b.txt");
  ExpectComponents(share, {"\\\\SRV\\SH", "\\a\\", "b", ".txt"}, "share as written");
  EXPECT_EQ(S(share.GetMount(false)), "Z:");

  const FileName root("\\\\srv\\sh");
  ExpectComponents(root, {"\\\\srv\\sh", "\\", "", ""}, "mapped share root");

  // A mapped share leads a name only as whole components.
  const FileName longer("\\\\srv\\shop\\f");
  ExpectComponents(longer, {"\\\\srv\\shop", "\\", "f", ""}, "longer share");
  EXPECT_EQ(S(longer.GetMount(false)), "\\\\srv\\shop");

  FileName unc("C:\\x");
  unc.SetMount("y");
  EXPECT_EQ(S(unc.GetMount(true)), "y:") << "a remote name that is not a share is not kept";
  unc.SetMount("w:");
  EXPECT_EQ(S(unc.GetMount(true)), "\\\\other\\share");
  EXPECT_EQ(S(unc.GetMount(false)), "W:");

  FileName url("Z:\\a\\b.txt");
  // The URL is built from the drive letter, whereas the absolute path below uses the share.
  EXPECT_EQ(S(url.GetNameAsURL()), "file:///Z|/a/b.txt");
  FileName native("Z:\\a\\..\\b.txt");
  EXPECT_EQ(S(native.GetAbsolutePath(true)), "\\\\srv\\sh\\b.txt");
  // One enumeration serves all names of this test, including the failed lookup of "y".
  EXPECT_EQ(Drives::calls, 1);
}

// The first name meets the failure and keeps "Z:" as its mount. A failure is not remembered as an
// empty table, so the second name enumerates again, and the third uses that result, which makes
// two calls.
TEST_F(FileNameMapped, FailedEnumerationIsTriedAgain) {
  Drives::failFirst = true;
  EXPECT_EQ(S(FileName("Z:\\f").GetMount(true)), "Z:");
  EXPECT_EQ(S(FileName("Z:\\f").GetMount(true)), "\\\\srv\\sh");
  EXPECT_EQ(S(FileName("Z:\\f").GetMount(true)), "\\\\srv\\sh");
  EXPECT_EQ(Drives::calls, 2);
}

// Threads that arrive while the table is being built must wait for it; one that saw an unfinished
// table would answer "z:" or "Z:" instead of the share.
TEST_F(FileNameMapped, ConcurrentFirstUseBuildsTheTableOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> mounts(8);
  for (std::size_t i = 0; i < mounts.size(); ++i)
    threads.emplace_back([&mounts, i] { mounts[i] = S(FileName("z:\\f").GetMount(true)); });
  for (std::thread& t : threads) t.join();
  for (const std::string& m : mounts) EXPECT_EQ(m, "\\\\srv\\sh");
  EXPECT_EQ(Drives::calls, 1);
}

TEST_F(FileNameMapped, AbsoluteHeadsOnASystemWithDrives) {
  // Static, so the pointer handed over stays valid until TearDown, which runs after the locals of
  // this body are gone.
  static const Port::detail::CurrentPlace kPlace = {&Place::CurrentDrive, &Place::ReadDirectory,
                                                    &Place::ReadDriveDirectory};
  Port::detail::SetCurrentPlace(&kPlace);
  Place::drive = 3;
  Place::directory = "C:\\work\\proj";
  struct Row {
    std::string driveDirectory;
    const char* input;
    const char* full;
    const char* pathAfter;
  };
  // The stored path follows the same rule as with the real directory: filled when empty, left
  // alone when relative. "c:f" finds the directory of drive C but keeps its lower case letter. D
  // is neither the current drive nor Z, so its directory cannot be read and the root is used.
  const std::vector<Row> rows = {
      {"C:\\work\\proj", "f.txt", "C:\\work\\proj\\f.txt", "\\work\\proj\\"},
      {"C:\\work\\proj", "sub\\f.txt", "C:\\work\\proj\\sub\\f.txt", "sub\\"},
      {"C:\\work\\proj", "c:f", "c:\\work\\proj\\f", "\\work\\proj\\"},
      {"C:\\", "f.txt", "C:\\f.txt", "\\"},
      {"C:\\", "sub\\f", "C:\\sub\\f", "sub\\"},
      {"C:\\work", "D:f", "D:\\f", "\\"},
      {"C:\\work", "\\top\\f", "C:\\top\\f", "\\top\\"},
      // The share of drive Z has its own current directory.
      {"Z:\\deep", "\\\\srv\\sh\\f", "\\\\srv\\sh\\f", "\\"},
  };
  for (const Row& row : rows) {
    Place::driveDirectory = row.driveDirectory;
    FileName name(row.input);
    EXPECT_EQ(S(name.GetFullName(true, nullptr, nullptr, nullptr, nullptr, false)), row.full)
        << row.input << " in " << row.driveDirectory;
    EXPECT_EQ(S(name.GetPath()), row.pathAfter) << row.input << " in " << row.driveDirectory;
  }
  Place::driveDirectory = "Z:\\deep";
  // Built from parts, because a share parsed from text comes with an absolute path. The relative
  // "a" is placed below the directory of Z, the drive mapped to this share, which gives
  // "\\deep\\a\\".
  FileName relativeOnShare("\\\\srv\\sh", "a", "f", nullptr);
  EXPECT_EQ(S(relativeOnShare.MakeNative()), "\\\\srv\\sh\\deep\\a\\f");
  FileName emptyOnShare("\\\\srv\\sh", nullptr, "f", nullptr);
  EXPECT_EQ(S(emptyOnShare.MakeNative()), "\\\\srv\\sh\\deep\\f");
}

TEST_F(FileNameMapped, CurrentDirectoryOnAShareBecomesTheMount) {
  static const Port::detail::CurrentPlace kPlace = {&Place::CurrentDrive, &Place::ReadDirectory,
                                                    &Place::ReadDriveDirectory};
  Port::detail::SetCurrentPlace(&kPlace);
  // Zero matches no drive letter, so the place is known by its directory text alone.
  Place::drive = 0;
  Place::directory = "\\\\host\\vol\\work";
  struct Row {
    const char* input;
    // Unlike with a drive, the share is stored as the mount, and a relative path is stored joined
    // to the directory: "sub\\" becomes "\\work\\sub\\". An absolute path takes over the mount and
    // keeps its own directories.
    Components after;
    const char* full;
  };
  const std::vector<Row> rows = {
      {"f.txt", {"\\\\host\\vol", "\\work\\", "f", ".txt"}, "\\\\host\\vol\\work\\f.txt"},
      {"sub\\f", {"\\\\host\\vol", "\\work\\sub\\", "f", ""}, "\\\\host\\vol\\work\\sub\\f"},
      {"\\abs\\f", {"\\\\host\\vol", "\\abs\\", "f", ""}, "\\\\host\\vol\\abs\\f"},
  };
  for (const Row& row : rows) {
    FileName name(row.input);
    EXPECT_EQ(S(name.MakeNative()), row.full) << row.input;
    ExpectComponents(name, row.after, row.input);
  }
  FileName mapped("f");
  // Set after the name is constructed, since the directory is read when the form is made. This
  // share is mapped, so the canonical form shows it as drive Z.
  Place::directory = "\\\\srv\\sh\\x";
  EXPECT_EQ(S(mapped.MakeCanonical(false)), "Z:/x/f");
}

}  // namespace
