// Port_Env: identity, environment variables, the language, the test mode and
// the per-user product directory. Values the library reads once per process
// are tested in child processes that inherit the variables set here.
#include "vexmar/env/Env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "EnvTestSupport.h"
#include "cmdline/FormattingDispatcher.h"
#include "env/EnvImp.h"
#include "platform/UserLocale.h"
#include "support/InstallationFixture.h"
#include "vexmar/foundation/CString.h"

namespace {

using testing::HasSubstr;
using testing_env::ScopedVariables;

// Null rows and null results stay printable in failure messages this way.
std::string Str(const char* s) { return s != nullptr ? s : "(null)"; }

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// These answers are fixed for the platform. The platform path is also the folder name that the
// program search expects below bin.
TEST(EnvIdentity, LinuxWithItsPlatformDirectory) {
  EXPECT_EQ(Port_Env::GetMachineType(), 8);
  EXPECT_EQ(Port_Env::IsLinux(), 1);
  EXPECT_EQ(Port_Env::IsNt(), 0);
  EXPECT_EQ(Port_Env::IsSol(), 0);
  EXPECT_STREQ(Port_Env::GetPlatformPath(), "lin64");
}

// A name may be passed plain or scrambled by strenc. The two overloads differ in what happens to
// the argument: the const one leaves it alone, the other writes the decoded name back into the
// caller's buffer.
TEST(EnvVariables, GetEnvDecodesTheNameOnACopyOrInPlace) {
  ScopedVariables vars{{"PORT_ENV_PROBE", "value one"}};
  char scrambled[] = "PORT_ENV_PROBE";
  Port::strenc(scrambled);
  const std::string before = scrambled;
  // The cast selects the const overload; a plain char array would go to the one that decodes in
  // place. This check must come first, while the buffer is still scrambled.
  EXPECT_STREQ(Port_Env::GetEnv(static_cast<const char*>(scrambled)), "value one");
  EXPECT_EQ(std::string(scrambled), before) << "the const form must not change its argument";
  EXPECT_STREQ(Port_Env::GetEnv(scrambled), "value one");
  EXPECT_STREQ(scrambled, "PORT_ENV_PROBE") << "the other form decodes in place";
  // A literal goes to the const overload, and a name that was never scrambled is found as it
  // stands.
  EXPECT_STREQ(Port_Env::GetEnv("PORT_ENV_PROBE"), "value one");
  EXPECT_EQ(Port_Env::GetEnv("PORT_ENV_ABSENT_NAME"), nullptr);
  // A bare nullptr would be ambiguous between the two overloads, so each null case is cast.
  EXPECT_EQ(Port_Env::GetEnv(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(Port_Env::GetEnv(static_cast<char*>(nullptr)), nullptr);
}

TEST(EnvVariables, PutEnvSetsCopiesAndRemovesUnsetEnvRemoves) {
  ScopedVariables vars{{"PORT_ENV_PROBE", nullptr}};
  std::string text = "PORT_ENV_PROBE=first";
  // POSIX putenv keeps the caller's pointer, so the difference matters to callers: here the buffer
  // may be changed or freed after the call.
  ASSERT_EQ(Port_Env::PutEnv(text.c_str()), 0);
  text.assign(text.size(), 'z');  // the environment kept its own copy
  EXPECT_STREQ(Port_Env::GetEnv("PORT_ENV_PROBE"), "first");
  // An empty value does not store an empty string, so a variable cannot be set to empty through
  // PutEnv.
  ASSERT_EQ(Port_Env::PutEnv("PORT_ENV_PROBE="), 0);
  EXPECT_EQ(Port_Env::GetEnv("PORT_ENV_PROBE"), nullptr) << "an empty value removes the variable";
  ASSERT_EQ(Port_Env::PutEnv("PORT_ENV_PROBE=again"), 0);
  EXPECT_EQ(Port_Env::UnsetEnv("PORT_ENV_PROBE"), 0);
  EXPECT_EQ(Port_Env::GetEnv("PORT_ENV_PROBE"), nullptr);
  EXPECT_EQ(Port_Env::UnsetEnv("PORT_ENV_PROBE"), 0) << "removing an absent variable succeeds";

  struct Bad {
    const char* text;
  };
  // The three rejected forms are a null text, a text without an equals sign and one without a
  // name.
  for (const Bad& row : {Bad{nullptr}, Bad{"NOEQUALS"}, Bad{"=value"}}) {
    // errno is cleared for each row, since a value left by the row before would satisfy the check.
    errno = 0;
    EXPECT_EQ(Port_Env::PutEnv(row.text), -1) << Str(row.text);
    EXPECT_EQ(errno, EINVAL) << Str(row.text);
  }
  EXPECT_EQ(Port_Env::UnsetEnv(nullptr), -1);
  EXPECT_EQ(Port_Env::UnsetEnv(""), -1);
}

TEST(EnvVariables, ValuesOfAnyLengthAndBytesComeBackWhole) {
  // The value is one mebibyte long. Every 97th byte is replaced by one from 0x80 to 0xF7: index 0
  // gets 0x80, index 97 gets 0xE1. None of them is zero, so c_str() does not cut the value short.
  std::string big(1 << 20, 'v');
  for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>(0x80 + i % 120);
  ScopedVariables vars{{"PORT_ENV_PROBE", big.c_str()}};
  const char* value = Port_Env::GetEnv("PORT_ENV_PROBE");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), big);
}

// Eight readers while one thread sets and removes the variables they read:
// every read sees the variable absent or with one of the values written.
TEST(EnvVariables, ReadersOnEightThreadsWhileOneThreadSetsAndUnsets) {
  ScopedVariables vars{{"PORT_ENV_RACE", nullptr}};
  constexpr int kRounds = 2000;
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 8; ++r) {
    // The reader number is captured by value because the loop variable changes while the threads
    // run. The flag and the counter are shared by reference and outlive the threads, which are
    // joined below.
    readers.emplace_back([&, r] {
      while (!done.load()) {
        const char* value = Port_Env::GetEnv("PORT_ENV_RACE");
        // The pointer is read after the call has returned, when the writer may already have
        // replaced or removed the variable. The text must still start with one of the written
        // values, so reused memory would be counted as wrong.
        if (value != nullptr && std::strncmp(value, "value-", 6) != 0) ++wrong;
        // Even readers watch one of the filler names and check its text. Odd readers only look up
        // PATH, which exercises the lookup while the variable array changes.
        const char* other = Port_Env::GetEnv(r % 2 == 0 ? "PORT_ENV_RACE_0" : "PATH");
        if (r % 2 == 0 && other != nullptr && std::strcmp(other, "filler") != 0) ++wrong;
      }
    });
  }
  // Each round sets, then removes, the watched variable, so readers meet both states. The filler
  // index runs from 0 to 49, so new names appear in the first 50 rounds and later rounds write the
  // same ones again.
  for (int i = 0; i < kRounds; ++i) {
    const std::string text = "PORT_ENV_RACE=value-" + std::to_string(i);
    Port_Env::PutEnv(text.c_str());
    // New names make the C library grow its variable array.
    const std::string filler = "PORT_ENV_RACE_" + std::to_string(i % 50) + "=filler";
    Port_Env::PutEnv(filler.c_str());
    Port_Env::UnsetEnv("PORT_ENV_RACE");
  }
  // The readers loop until this flag is set, so it has to come before the joins.
  done = true;
  for (std::thread& t : readers) t.join();
  // The filler names are not listed in vars and have to be removed by hand.
  for (int i = 0; i < 50; ++i) Port_Env::UnsetEnv(("PORT_ENV_RACE_" + std::to_string(i)).c_str());
  EXPECT_EQ(wrong.load(), 0);
}

// Runs `body` in a child process that starts with the variables given, so
// that start-up and every once-per-process value see them.
class EnvChildTest : public testing::Test {
 protected:
  // The child is a new run of the test program. A plain fork would inherit values this process has
  // already read and stored.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// LANGUAGE is a colon-separated list whose first supported entry wins, so "fr:jp" gives japanese
// without a warning. A name may match inside an entry, as "xjapanese" does. Only when LANGUAGE is
// unset or empty does the locale decide, by the first non-empty one of LC_ALL, LC_MESSAGES and
// LANG. A list with no supported entry gives usenglish and a warning.
TEST_F(EnvChildTest, LanguageFromLanguageListOrLocale) {
  struct Row {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
    bool warns;
  };
  const Row rows[] = {
      {nullptr, nullptr, nullptr, nullptr, "usenglish", false},
      {"de:en_US", nullptr, nullptr, nullptr, "usenglish", false},
      {"fr", nullptr, nullptr, nullptr, "usenglish", true},
      {"fr:jp", nullptr, nullptr, nullptr, "japanese", false},
      {"japanese", nullptr, nullptr, nullptr, "japanese", false},
      {"en:japanese", nullptr, nullptr, nullptr, "usenglish", false},
      {"xjapanese", "C", nullptr, nullptr, "japanese", false},
      {"usenglish_japanese", nullptr, nullptr, nullptr, "usenglish", false},
      {":::", nullptr, nullptr, nullptr, "usenglish", true},
      {nullptr, nullptr, nullptr, "ja_JP", "japanese", false},
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "japanese", false},
      {"", "ja_JP", nullptr, "C", "japanese", false},
      {nullptr, "C", nullptr, "ja_JP", "usenglish", false},
      {nullptr, nullptr, "ja_JP.eucJP", "en_US", "japanese", false},
      {nullptr, "", "", "POSIX", "usenglish", false},
  };
  for (const Row& row : rows) {
    ScopedVariables vars{{"LANGUAGE", row.language},
                         {"LC_ALL", row.lcAll},
                         {"LC_MESSAGES", row.lcMessages},
                         {"LANG", row.lang}};
    // The warning quotes the whole list, not the entry that failed.
    const std::string warning =
        std::string("WARNING: ") + Str(row.language) + " is not supported as a language.  Using usenglish.\n";
    // The child's exit codes are 2 for japanese and 3 for usenglish; 4 means another language and
    // 5 that the answer changed between two calls.
    const int expected = std::strcmp(row.expected, "japanese") == 0 ? 2 : 3;
    // After the first answer the child switches LANGUAGE and LANG to the opposite language and
    // asks again. The same answer shows that the language is settled once per process.
    EXPECT_EXIT(
        {
          const std::string first = Port_Env::GetLang();
          ScopedVariables::Set("LANGUAGE", first == "japanese" ? "en" : "jp");
          ScopedVariables::Set("LANG", first == "japanese" ? "C" : "ja_JP");
          const std::string later = Port_Env::GetLang();
          std::exit(first != later ? 5 : first == "japanese" ? 2 : first == "usenglish" ? 3 : 4);
        },
        testing::ExitedWithCode(expected),
        testing::Truly([&](const std::string& err) {
          // GetLang is called twice, yet the warning may appear only once. The other rows allow no
          // warning of any kind.
          return row.warns ? Occurrences(err, warning) == 1 : Occurrences(err, "WARNING") == 0;
        }))
        << "LANGUAGE=" << Str(row.language) << " LC_ALL=" << Str(row.lcAll)
        << " LC_MESSAGES=" << Str(row.lcMessages) << " LANG=" << Str(row.lang);
  }
}

// The rule takes its inputs as arguments, so it can be tested here without a child process. The
// locale counts only for a null or empty value: "de" stays usenglish and unsupported even under a
// Japanese locale. Case matters, so "Japanese" is not recognised.
TEST(EnvLanguage, RuleOverGivenValues) {
  struct Row {
    const char* value;
    bool japaneseLocale;
    const char* expected;
    bool unsupported;
  };
  const Row rows[] = {
      {nullptr, false, "usenglish", false}, {nullptr, true, "japanese", false}, {"", true, "japanese", false},
      {"jp", false, "japanese", false},     {"en", true, "usenglish", false},   {"de", true, "usenglish", true},
      {"de:fr:jp", false, "japanese", false}, {"Japanese", false, "usenglish", true},
  };
  for (const Row& row : rows) {
    // Starting from the opposite value makes the test fail if the function leaves the flag
    // unwritten.
    bool unsupported = !row.unsupported;
    EXPECT_STREQ(Port::detail::DecideLanguage(row.value, row.japaneseLocale, &unsupported), row.expected)
        << Str(row.value);
    EXPECT_EQ(unsupported, row.unsupported) << Str(row.value);
  }
}

// The id depends on the language and territory; an encoding such as .UTF-8 or a modifier such as
// @euro is ignored. LC_ALL comes before LANG, so "C" with de_DE gives 0409. No locale and an
// unknown one give 0409 too.
TEST(EnvLanguage, LanguageIdOfTheLocale) {
  struct Row {
    const char* lcAll;
    const char* lang;
    const char* id;
    bool japanese;
  };
  const Row rows[] = {
      {nullptr, "en_US.UTF-8", "0409", false}, {nullptr, "de_DE.UTF-8", "0407", false},
      {"C", "de_DE", "0409", false},          {nullptr, "ja_JP.UTF-8", "0411", true},
      {nullptr, nullptr, "0409", false},      {"fr_FR@euro", nullptr, "040c", false},
      {"xx_YY", nullptr, "0409", false},
  };
  for (const Row& row : rows) {
    // The variables change from row to row within one process, so both functions have to read the
    // locale at each call, unlike GetLang.
    ScopedVariables vars{{"LC_ALL", row.lcAll}, {"LC_MESSAGES", nullptr}, {"LANG", row.lang}};
    EXPECT_EQ(Port::platform::UserLanguageId(), row.id) << Str(row.lcAll) << " " << Str(row.lang);
    EXPECT_EQ(Port::platform::UserLocaleIsJapanese(), row.japanese) << Str(row.lcAll) << " " << Str(row.lang);
  }
}

TEST_F(EnvChildTest, TestModeIsReadOnce) {
  {
    // The inner block limits this value to the first case, so it is gone before the unset case
    // below begins.
    ScopedVariables vars{{"VMR_TEST", "regression"}};
    EXPECT_EXIT(
        {
          const std::string first = Str(Port_Env::IsTestMode());
          ScopedVariables::Set("VMR_TEST", "changed");
          std::exit(first == "regression" && Str(Port_Env::IsTestMode()) == "regression" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
  ScopedVariables vars{{"VMR_TEST", nullptr}};
  // Absence is remembered as well: a variable set after the first call no longer turns the test
  // mode on.
  EXPECT_EXIT(
      {
        const bool unset = Port_Env::IsTestMode() == nullptr;
        ScopedVariables::Set("VMR_TEST", "late");
        std::exit(unset && Port_Env::IsTestMode() == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Values are compared without regard to case. An unset variable is a recognised default, while an
// empty one is not recognised, although both give the first-only mode.
TEST(EnvOverrideMode, ValuesAndTheirModes) {
  using Port::detail::OverrideMode;
  struct Row {
    const char* value;
    OverrideMode mode;
    bool recognised;
  };
  const Row rows[] = {
      {nullptr, OverrideMode::kFirstOnly, true}, {"NO", OverrideMode::kFirstOnly, true},
      {"one", OverrideMode::kFirstOnly, true},   {"None", OverrideMode::kNone, true},
      {"yes", OverrideMode::kAll, true},         {"ALL", OverrideMode::kAll, true},
      {"", OverrideMode::kFirstOnly, false},     {"sometimes", OverrideMode::kFirstOnly, false},
  };
  for (const Row& row : rows) {
    // The flag starts wrong on purpose, so a call that does not set it fails the row.
    bool recognised = !row.recognised;
    EXPECT_EQ(Port::detail::OverrideModeOf(row.value, &recognised), row.mode) << Str(row.value);
    EXPECT_EQ(recognised, row.recognised) << Str(row.value);
  }
}

class ProductPathTest : public testing::Test, protected testing_cmd::DispatcherFixture {};

TEST_F(ProductPathTest, VersionsAndUserRoots) {
  struct Row {
    const char* appData;
    const char* xdg;
    const char* home;
    const char* product;
    const char* version;
    const char* path;   // null: fails
    const char* error;  // the error text when it fails
  };
  const char* kNoRoot = "Environment variable $APPDATA is not defined.\n Can't form Vexmar product path.\n";
  const Row rows[] = {
      {"/u/app", nullptr, nullptr, nullptr, "7.25", "/u/app/Vexmar/OZQ/7.2", nullptr},
      {"/u/app", nullptr, nullptr, "Tool", "7.2.1", "/u/app/Vexmar/Tool/7.2", nullptr},
      {"/u/app", nullptr, nullptr, nullptr, "12.3", "/u/app/Vexmar/OZQ/12.3", nullptr},
      {"/u/app", nullptr, nullptr, nullptr, "7",  nullptr,
       "Incorrect version specified 7.\nShould be one or two digits of major release, a dot then one digit of "
       "minor release.\n"},
      {"/u/app", nullptr, nullptr, nullptr, "123.4", nullptr,
       "Incorrect version specified 123.4.\nShould be one or two digits of major release, a dot then one digit "
       "of minor release.\n"},
      {"/u/app", nullptr, nullptr, nullptr, "7.", nullptr,
       "Incorrect version specified 7..\nShould be one or two digits of major release, a dot then one digit of "
       "minor release.\n"},
      {"/u/app", nullptr, nullptr, nullptr, "a.b", nullptr,
       "Incorrect version specified a.b.\nShould be one or two digits of major release, a dot then one digit of "
       "minor release.\n"},
      {"", "/u/xdg", "/u/home", nullptr, "7.2", "/u/xdg/Vexmar/OZQ/7.2", nullptr},
      {nullptr, "", "/u/home", nullptr, "7.2", "/u/home/.config/Vexmar/OZQ/7.2", nullptr},
      {nullptr, nullptr, nullptr, nullptr, "7.2", nullptr, kNoRoot},
      {"", "", "", nullptr, "7.2", nullptr, kNoRoot},
  };
  for (const Row& row : rows) {
    // All three variables are set or cleared for each row, so the tester's own home folder cannot
    // supply a root.
    ScopedVariables vars{{"APPDATA", row.appData}, {"XDG_CONFIG_HOME", row.xdg}, {"HOME", row.home}};
    // The path starts with old text to show that a failing call empties it instead of leaving it
    // unchanged.
    Port::StringBase<char> path("stale");
    Port::StringBase<char> error;
    const bool ok = Port_Env::GetVexmarProductPathName(path, error, row.product, row.version);
    EXPECT_EQ(ok, row.path != nullptr) << row.version << " " << Str(row.appData);
    if (row.path != nullptr) {
      EXPECT_STREQ(path.GetBuffer(), row.path) << row.version;
    } else {
      EXPECT_STREQ(path.GetBuffer(), "") << row.version;
      // The version is quoted as given and followed by a full stop, which is why "7." appears as
      // "7.." in the message.
      EXPECT_STREQ(error.GetBuffer(), row.error) << row.version << " " << Str(row.appData);
    }
  }
}

TEST_F(ProductPathTest, WithoutAVersionTheInstallationsVersionIsUsed) {
  // The version comes from this fixture installation, so the expected 7.2 depends on its files as
  // well as on the code.
  test_support::ScopedInstallation installation(PORT_FIXTURES_DIR "/version/root");
  ScopedVariables vars{{"APPDATA", "/u/app"}};
  Port::StringBase<char> path;
  Port::StringBase<char> error;
  ASSERT_TRUE(Port_Env::GetVexmarProductPathName(path, error)) << error.GetBuffer();
  EXPECT_STREQ(path.GetBuffer(), "/u/app/Vexmar/OZQ/7.2");
}

// The text is kept up to the first digit after the dot, so 10.12.3 becomes 10.1. Nothing is
// validated here: "7", "7." and an empty text come back unchanged, although the product path
// refuses the first two.
TEST(EnvProduct, CutVersion) {
  const std::pair<const char*, const char*> rows[] = {
      {"7.2.1", "7.2"}, {"7.25", "7.2"}, {"7", "7"}, {"7.", "7."}, {"", ""}, {".5x", ".5"}, {"10.12.3", "10.1"}};
  for (const auto& [in, out] : rows) EXPECT_EQ(Port::detail::CutVersion(in), out) << in;
}

}  // namespace
