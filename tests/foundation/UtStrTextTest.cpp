/*
 * Checks the string helpers behind UtStrText.h with Google Test, mainly by comparing literal
 * inputs with exact results. Helpers that return heap strings go through the Take overloads, which
 * copy the text and free the buffer, so comparisons work on owned strings. Others edit the
 * caller's array in place, which is why those tests declare writable arrays instead of passing
 * literals. The clean_str cases also depend on the LANGUAGE environment variable, which a scoped
 * guard sets and then restores, keeping one case from affecting the next.
 */
#include "vexmar/foundation/UtStrText.h"

#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "vexmar/memory/TypedArrays.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class ScopedLanguage {
 public:
  explicit ScopedLanguage(const char* value) {
    const char* old = Port::platform::getEnvironmentVariable("LANGUAGE");
    had_ = old != nullptr;
    // The copy is made before the variable changes, since the pointer returned by the lookup may
    // not survive a later set or unset.
    if (had_) old_ = old;
    if (value != nullptr) {
      Port::platform::setEnvironmentVariable("LANGUAGE", value);
    } else {
      Port::platform::unsetEnvironmentVariable("LANGUAGE");
    }
  }
  ~ScopedLanguage() {
    if (had_) {
      Port::platform::setEnvironmentVariable("LANGUAGE", old_.c_str());
    } else {
      // Restores "not set" as a state distinct from an empty value.
      Port::platform::unsetEnvironmentVariable("LANGUAGE");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Takes ownership, so the argument must come from new[] or be null. Null becomes a visible marker
// because building a std::string from a null pointer is undefined.
std::string Take(char* s) {
  std::string out = s != nullptr ? s : "<null>";
  delete[] s;
  return out;
}

std::wstring Take(wchar_t* s) {
  std::wstring out = s != nullptr ? s : L"<null>";
  delete[] s;
  return out;
}

TEST(UtStrText, Escapes) {
  struct Row {
    const char* in;
    const char* out;
  };
  // In the "\\\\n" row the input is two backslashes and an n. It comes back unchanged, so the
  // second backslash must not pair with the n to form a line feed.
  const Row rows[] = {
      {"a\\nb", "a\nb"},   {"\\t\\r", "\t\r"},  {"\\x", "\\x"},  {"\\\\n", "\\\\n"},
      {"end\\", "end\\"},  {"", ""},            {"plain", "plain"},
  };
  for (const Row& r : rows) EXPECT_EQ(Take(cleanchars(r.in)), r.out) << r.in;
  EXPECT_EQ(cleanchars(nullptr), nullptr);
  EXPECT_EQ(Take(cleanwchars(L"x\\ny\\q")), L"x\ny\\q");
}

TEST(UtStrText, SpacesPathsAndFormatLetters) {
  const wchar_t* text = L" \t\r\nx";
  EXPECT_EQ(skip_space(text), text + 3);  // stops at the line feed
  wchar_t mutableText[] = L"  y";
  EXPECT_EQ(skip_space(mutableText), mutableText + 2);
  EXPECT_EQ(skip_space(static_cast<wchar_t*>(nullptr)), nullptr);

  // The last directory is kept along with the file name, and either slash counts as a separator.
  EXPECT_STREQ(strip_path("dir/sub/file.cpp"), "sub/file.cpp");
  EXPECT_STREQ(strip_path("C:\\src\\file.cpp"), "src\\file.cpp");
  EXPECT_STREQ(strip_path("a/b\\c\\d"), "c\\d");
  EXPECT_STREQ(strip_path("file.cpp"), "file.cpp");
  EXPECT_STREQ(strip_path(nullptr), "Unknown");

  for (char c : std::string("dioupxXfeEgGcsnz%")) EXPECT_TRUE(is_fmt(c)) << c;
  for (char c : std::string("abIlhqy ")) EXPECT_FALSE(is_fmt(c)) << c;
  // Needs its own check because iterating a std::string never visits the terminator.
  EXPECT_FALSE(is_fmt('\0'));
}

TEST(UtStrText, ReferencesBetweenSeparators) {
  // On success the array itself is rewritten to what follows the second separator; on failure it
  // stays untouched.
  wchar_t s[] = L"|%1|rest";
  EXPECT_EQ(Take(get_str_by_sep(s, L'|')), L"%1");
  EXPECT_STREQ(s, L"rest");
  wchar_t noPercent[] = L"|1|rest";
  EXPECT_EQ(get_str_by_sep(noPercent, L'|'), nullptr);
  EXPECT_STREQ(noPercent, L"|1|rest");
  wchar_t once[] = L"|%1";
  EXPECT_EQ(get_str_by_sep(once, L'|'), nullptr);
  // Text ahead of the first separator is dropped: "ab" vanishes, "%s" is returned and "cd|e"
  // remains.
  wchar_t lead[] = L"ab|%s|cd|e";
  EXPECT_EQ(Take(get_str_by_sep(lead, L'|')), L"%s");
  EXPECT_STREQ(lead, L"cd|e");
  EXPECT_EQ(get_str_by_sep(nullptr, L'|'), nullptr);
}

TEST(UtStrText, ArgumentReferences) {
  PORT_DARRAY_NAME args;
  wchar_t first[] = L"alpha";
  wchar_t second[] = L"beta";
  *static_cast<wchar_t**>(args.getaddr(0)) = first;
  *static_cast<wchar_t**>(args.getaddr(1)) = second;
  struct Row {
    const wchar_t* ref;
    const wchar_t* out;  // null: no replacement
  };
  // References count from one, so "%02" parses as 2 and reads slot 1, while "%3" finds no entry.
  // Trailing characters and overflowing numbers yield null.
  const Row rows[] = {
      {L"%1", L"alpha"}, {L"%2", L"beta"},  {L"%02", L"beta"}, {L"%3", nullptr},
      {L"%0", nullptr},  {L"%%", L"%"},     {L"%n", L"n"},     {L"%s", nullptr},
      {L"%1a", nullptr}, {L"%", nullptr},   {L"1", nullptr},   {L"%99999999999999999999999", nullptr},
  };
  for (const Row& r : rows) {
    wchar_t* got = replace_var(r.ref, &args);
    if (r.out == nullptr) {
      EXPECT_EQ(got, nullptr) << testing::PrintToString(std::wstring(r.ref));
    } else {
      ASSERT_NE(got, nullptr) << testing::PrintToString(std::wstring(r.ref));
      EXPECT_STREQ(got, r.out);
      EXPECT_NE(got, first);  // a copy, not the argument itself
    }
    delete[] got;
  }
  EXPECT_EQ(replace_var(L"%1", nullptr), nullptr);
  EXPECT_EQ(replace_var(nullptr, &args), nullptr);
}

TEST(UtStrText, CleanStrDependsOnLanguage) {
  {
    ScopedLanguage lang(nullptr);
    // The literal is split because a hex escape takes every hex digit after it; joined, \x01b
    // would be one character.
    wchar_t s[] = L"a\x01" L"b\tc\x7F";
    clean_str(s);
    EXPECT_STREQ(s, L"a b\tc ");
  }
  {
    ScopedLanguage lang("usenglish");
    wchar_t s[] = L"a\x02";
    clean_str(s);
    EXPECT_STREQ(s, L"a ");
  }
  {
    ScopedLanguage lang("japanese");
    wchar_t s[] = L"a\x02";
    clean_str(s);
    EXPECT_STREQ(s, L"a\x02");
  }
}

TEST(UtStrText, Counting) {
  // The result is one less than the number of conversions: three give 2, and none gives -1.
  EXPECT_EQ(num_varargs("%s %d %f"), 2);
  EXPECT_EQ(num_varargs("%s"), 0);
  EXPECT_EQ(num_varargs("none"), -1);
  EXPECT_EQ(num_varargs(""), -1);
  EXPECT_EQ(num_varargs(nullptr), -1);
  EXPECT_EQ(count_char("a,b,,c", ','), 3);
  EXPECT_EQ(count_char(nullptr, ','), 0);
  EXPECT_EQ(count_wchar(L"a\x20AC\x20AC", L'\x20AC'), 2);
  // Matches may overlap here: "aa" is found at offsets 0 and 1. ut_strsubst instead consumes each
  // match, turning "aaa" into "ba".
  EXPECT_EQ(count_str("aaa", "aa"), 2);
  EXPECT_EQ(count_str("abcabc", "abc"), 2);
  EXPECT_EQ(count_str("abc", "x"), 0);
  EXPECT_EQ(count_str("abc", ""), 0);
  EXPECT_EQ(count_str(nullptr, "a"), 0);
}

TEST(UtStrText, LineEndsAndSubstitution) {
  EXPECT_EQ(Take(add_cr(L"\n")), L"\r\n");
  EXPECT_EQ(Take(add_cr(L"\r\n")), L"\r\n");
  EXPECT_EQ(Take(add_cr(L"a\nb\r\nc\n\n")), L"a\r\nb\r\nc\r\n\r\n");
  EXPECT_EQ(add_cr(nullptr), nullptr);

  struct Row {
    const char* s;
    const char* find;
    const char* with;
    const char* out;
  };
  // Inserted text is not searched again, so "xx" with x replaced by xx ends at four characters. An
  // empty or null search string yields a plain copy, and a null replacement deletes matches.
  const Row rows[] = {
      {"aaa", "aa", "b", "ba"},
      {"a.b.c", ".", "::", "a::b::c"},
      {"none", "x", "y", "none"},
      {"abab", "ab", "", ""},
      {"abc", "", "x", "abc"},
      {"abc", nullptr, "x", "abc"},
      {"abc", "b", nullptr, "ac"},
      {"xx", "x", "xx", "xxxx"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Take(ut_strsubst(r.s, r.find, r.with)), r.out) << r.s << " / " << (r.find ? r.find : "null");
  EXPECT_EQ(ut_strsubst(nullptr, "a", "b"), nullptr);
}

}  // namespace
