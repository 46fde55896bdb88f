// UT_PATH: splitting paths, the two path forms and DOS names.
#include "vexmar/env/Path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Str(const char* s) { return s != nullptr ? s : "(null)"; }

// What one splitting function gives for a path: the output text and the
// returned pointer as the rest of the input from there ("(null)" for null).
struct Split {
  std::string out;
  std::string rest;
};

using ConstFn = const char* (*)(const char*, char*);
using MutableFn = char* (*)(char*, char*);

// Runs both forms of a function on `path` with an output buffer of exactly
// the input's length plus one between guard bytes, checks that the two forms
// agree, that nothing is written outside the buffer, and that the pointer
// points into the input.
Split Run(ConstFn constForm, MutableFn mutableForm, const char* path) {
  const std::size_t size = path != nullptr ? std::strlen(path) + 1 : 1;
  std::vector<char> buffer(size + 2, '#');
  char* out = buffer.data() + 1;
  const char* at = constForm(path, out);
  EXPECT_EQ(buffer.front(), '#') << Str(path);
  EXPECT_EQ(buffer.back(), '#') << Str(path);
  if (at != nullptr) {
    EXPECT_GE(at, path) << Str(path);
    EXPECT_LE(at, path + std::strlen(path)) << Str(path);
  }
  Split result{out, at != nullptr ? at : "(null)"};

  std::string copy = path != nullptr ? path : "";
  std::vector<char> second(size, '#');
  char* mat = mutableForm(path != nullptr ? copy.data() : nullptr, second.data());
  EXPECT_EQ(std::string(second.data()), result.out) << "char* form of " << Str(path);
  EXPECT_EQ(Str(mat), result.rest) << "char* form of " << Str(path);
  return result;
}

struct Row {
  const char* path;
  const char* out;
  const char* rest;
};

void Check(ConstFn c, MutableFn m, const char* what, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const Split s = Run(c, m, row.path);
    EXPECT_EQ(s.out, row.out) << what << "(" << Str(row.path) << ")";
    EXPECT_EQ(s.rest, row.rest) << what << "(" << Str(row.path) << ")";
  }
}

TEST(UtPath, GetExt) {
  Check(&UT_PATH::GetExt, &UT_PATH::GetExt, "GetExt",
        {{"a/b.c/d", "", "(null)"}, {"a/b.tar.gz", "gz", "gz"}, {"file.", "", ""}, {"noext", "", "(null)"},
         {".hidden", "hidden", "hidden"}, {"a.b/", "", "(null)"}, {"", "", "(null)"}, {nullptr, "", "(null)"}});
}

TEST(UtPath, GetRoot) {
  Check(&UT_PATH::GetRoot, &UT_PATH::GetRoot, "GetRoot",
        {{"dir.x/file", "dir.x/file", "(null)"}, {"dir/file.txt", "dir/file", "txt"},
         {"a.b.c", "a.b", "c"}, {"dir/.rc", "dir/", "rc"}, {"", "", "(null)"}, {nullptr, "", "(null)"}});
  EXPECT_EQ(UT_PATH::GetRoot("dir/file.txt", nullptr), nullptr) << "no output buffer gives null";
}

TEST(UtPath, GetBase) {
  Check(&UT_PATH::GetBase, &UT_PATH::GetBase, "GetBase",
        {{"a/b/file.txt", "file", "file.txt"}, {"file.tar.gz", "file.tar", "file.tar.gz"},
         {"..", ".", ".."}, {".", "", "."}, {"a/..", "..", ".."}, {"a/.", ".", "."},
         {"x.d/name", "name", "name"}, {"dir/", "", ""}, {"plain", "plain", "plain"}, {nullptr, "", "(null)"}});
}

TEST(UtPath, GetTail) {
  Check(&UT_PATH::GetTail, &UT_PATH::GetTail, "GetTail",
        {{"a/b/c.txt", "c.txt", "c.txt"}, {"c.txt", "c.txt", "c.txt"}, {"a/", "", ""}, {"/", "", ""},
         {nullptr, "", "(null)"}});
}

TEST(UtPath, GetHead) {
  Check(&UT_PATH::GetHead, &UT_PATH::GetHead, "GetHead",
        {{"file.txt", "", "(null)"}, {"a/b/c", "a/b", "c"}, {"/x", "", "x"}, {"a//b", "a/", "b"},
         {"dir/", "dir", ""}, {nullptr, "", "(null)"}});
  EXPECT_EQ(UT_PATH::GetHead("a/b/c", nullptr), nullptr) << "no output buffer gives null";
  EXPECT_EQ(UT_PATH::GetTail(static_cast<const char*>(nullptr), nullptr), nullptr);
}

TEST(UtPath, InternalAndExternalForms) {
  char windows[] = "C:\\Dir\\File.TXT";
  EXPECT_EQ(UT_PATH::InternalPath(windows), windows);
  EXPECT_STREQ(windows, "c:/dir/file.txt");
  EXPECT_EQ(UT_PATH::ExternalPath(windows), windows);
  EXPECT_STREQ(windows, "c:\\dir\\file.txt");
  char bytes[] = "\xC3\x84/\\Z";
  EXPECT_STREQ(UT_PATH::InternalPath(bytes), "\xC3\x84//z") << "bytes above 127 stay as they are";
  EXPECT_EQ(UT_PATH::InternalPath(nullptr), nullptr);
  EXPECT_EQ(UT_PATH::ExternalPath(nullptr), nullptr);
}

TEST(UtPath, IsDos) {
  const struct {
    const char* path;
    bool dos;
  } rows[] = {
      {"C:/PROGRA~1/README.TXT", true}, {"C:/program files", false}, {"a/verylongname.txt", false},
      {"a/b.html", false},              {"a/b.htm", true},           {"12345678.123", true},
      {"123456789", false},             {"./../X", true},            {"a.b.c", false},
      {".x", false},                    {"x.", true},                {"a[1]", false},
      {"a+b", false},                   {"a,b", false},              {"a\\b", false},
      {"C:", true},                     {"1:/x", true},             {"C:x", true},
      {"/abs//dir/", true},             {"", false},                 {nullptr, false},
      {"\xE9t\xE9", false},             {"a\tb", false},             {"~!@#$%^&", true},
  };
  for (const auto& row : rows) EXPECT_EQ(UT_PATH::IsDos(row.path), row.dos ? 1 : 0) << Str(row.path);
}

}  // namespace
