/*
 * Checks how Port exceptions get, own and report their text, when the assertion reporters return
 * or exit, how loaded modules are matched by name, and where PrintError sends its output. The
 * exception tests mostly run against a recording dispatcher that the fixture connects, so calls
 * made by the code turn up as lines in a log, which the test clears before the step it looks at.
 * Code that ends the process or writes to standard error runs in death-test children, which hand
 * back an exit code and the captured text.
 */
#include "vexmar/foundation/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "messages/RecordingDispatcher.h"
#include "platform/LoadedModules.h"
#include "support/NoDispatcher.h"
#include "support/GuiModule.h"

using testing_msg::Banner;
using testing_msg::CallLog;
using testing_msg::RecordingDispatcher;
using testing_msg::ScopedConnection;
using testing_msg::str;

namespace {

class ExceptionTest : public ::testing::Test {
 protected:
  ExceptionTest() : dispatcher_(log_), connection_(&dispatcher_) {
    // The single translation the fixture knows, found by module, text and number. Texts of module
    // Mod have no entry and are expected back as they are, for instance "Bad cast\n".
    dispatcher_.addMessage("Portability", "NULL pointer\n", 31, L"Zeiger NULL\n");
  }
  // The declaration order matters: the dispatcher is built on the log and the connection on the
  // dispatcher. Destruction runs the other way round, so the connection goes before the dispatcher
  // it points to.
  CallLog log_;
  RecordingDispatcher dispatcher_;
  ScopedConnection connection_;
};

TEST_F(ExceptionTest, DefaultTextsAreTranslatedForTheModule) {
  struct Row {
    const char* name;
    // A factory rather than a finished object, so that construction, and the translation it
    // triggers, happens after the log has been cleared for the row.
    std::function<Port::Exception()> make;
    const char* text;
  };
  // The lambdas return the derived types, which std::function converts to Port::Exception. A row
  // therefore also shows that the text survives the copy into the base class.
  const std::vector<Row> rows = {
      {"NullPointer", [] { return Port::NullPointerException("Portability", "Port_File", "1.4", 33); },
       "Zeiger NULL\n"},
      {"BadCast", [] { return Port::BadCastException("Mod", "f.cpp", "1.1", 1); }, "Bad cast\n"},
      {"FAM", [] { return Port::FAMException("Mod", "f.cpp", "1.1", 2); },
       "File Alteration Monitor Exception\n"},
      {"NullPointer with message",
       [] { return Port::NullPointerException("Mod", "f.cpp", "1.1", 3, "custom\n"); }, "custom\n"},
      {"BadCast with message", [] { return Port::BadCastException("Mod", "f.cpp", "1.1", 4, "cast\n"); },
       "cast\n"},
      {"FAM with message", [] { return Port::FAMException("Mod", "f.cpp", "1.1", 5, "fam\n"); }, "fam\n"},
      {"base with message", [] { return Port::Exception("Mod", "f.cpp", "1.1", 6, "base\n"); }, "base\n"},
  };
  for (const Row& row : rows) {
    log_.clear();
    const Port::Exception e = row.make();
    EXPECT_EQ(str(e.getLocalized()), row.text) << row.name;
    // Stops the test here if nothing was logged, because front() on an empty vector is undefined.
    ASSERT_FALSE(log_.entries().empty()) << row.name;
    // Looks at the first entry alone, so calls after the translation do not matter. Rows with a
    // message of their own must ask for a translation too.
    EXPECT_EQ(log_.entries().front(), "translateMsg1(" + std::string(e.getSsName()) + ")") << row.name;
  }
}

TEST_F(ExceptionTest, ReportIssuesAnExceptionMessageWithItsPlace) {
  try {
    throw Port::NullPointerException("Portability", "Port_File", "$Revision: 1.4 $", 33);
  } catch (const Port::Exception& e) {
    EXPECT_EQ(e.getSsName(), std::string("Portability"));
    EXPECT_EQ(e.getFileName(), std::string("Port_File"));
    EXPECT_EQ(e.getFileRev(), std::string("$Revision: 1.4 $"));
    EXPECT_EQ(e.getLineNo(), 33);
    // Drops the translation logged by the constructor; what remains afterwards comes from
    // report().
    log_.clear();
    e.report();
  }
  // The whole log is compared, so a second message or a repeated translation would fail. The line
  // number stands before the revision here, although the constructor takes the revision first.
  EXPECT_EQ(log_.entries(), std::vector<std::string>{
                                "printMsg6(8,Zeiger NULL\n,Portability,Port_File,33,$Revision: 1.4 $)"});
}

TEST_F(ExceptionTest, ReportWithoutTextIsAnInternalMessage) {
  Port::Exception e("Mod", "f.cpp", "1.1", 8);
  EXPECT_EQ(e.getLocalized(), nullptr);
  log_.clear();
  e.report();
  ASSERT_EQ(log_.entries().size(), 1u);
  EXPECT_THAT(log_.last(),
              ::testing::MatchesRegex("issueInternalMsg\\(Portability,Port_Exception,[0-9]+,"
                                      "\\$Revision: [0-9.]+ \\$,An exceptional condition has been "
                                      "detected that contains no other information\\.\\)"));
}

TEST_F(ExceptionTest, CountsConstructionsNotCopies) {
  // The count is shared by the whole process, and earlier tests have constructed exceptions, so it
  // has to start from zero here.
  Port::Exception::clearCount();
  EXPECT_EQ(Port::Exception::getCount(), 0u);
  Port::Exception a("Mod", "f.cpp", "1.1", 1);
  Port::NullPointerException b("Mod", "f.cpp", "1.1", 2);
  // The derived object counts once, not once more for its base part: a and b make 2.
  EXPECT_EQ(Port::Exception::getCount(), 2u);
  Port::NullPointerException c(b);
  Port::Exception d(a);
  d = b;
  EXPECT_EQ(Port::Exception::getCount(), 2u);
  Port::Exception::clearCount();
  EXPECT_EQ(Port::Exception::getCount(), 0u);
}

TEST_F(ExceptionTest, CopiesOwnTheirText) {
  Port::Exception e("Mod", "f.cpp", "1.1", 1);
  e.setLocalized(L"first");
  Port::Exception copy(e);
  // Different addresses prove a separate buffer; equal text alone would not.
  ASSERT_NE(copy.getLocalized(), e.getLocalized());
  EXPECT_STREQ(copy.getLocalized(), L"first");
  e.setLocalized(L"second");
  EXPECT_STREQ(copy.getLocalized(), L"first");
  copy = e;
  EXPECT_STREQ(copy.getLocalized(), L"second");
  Port::Exception& self = copy;
  // An assignment that freed the old text before copying the new one would lose it here, since
  // both are the same buffer.
  copy = self;
  EXPECT_STREQ(copy.getLocalized(), L"second");
  e.setLocalized(nullptr);
  EXPECT_EQ(e.getLocalized(), nullptr);
  Port::Exception empty(e);
  EXPECT_EQ(empty.getLocalized(), nullptr);
}

TEST_F(ExceptionTest, SetDescriptionTranslatesWithArguments) {
  Port::FAMException e("Mod", "f.cpp", "1.1", 1);
  log_.clear();
  // The 3 fills %d and the last argument fills %s. The percent signs inside that argument must
  // come through as plain text, not be read as further formats.
  Port::Exception& same = e.setDescription("%d files, '%s'\n", 3, "%s 100%");
  EXPECT_EQ(&same, &e);
  EXPECT_STREQ(e.getLocalized(), L"3 files, '%s 100%'\n");
  EXPECT_EQ(log_.entries().front(), "translateMsg1(Mod)");
}

// A plain TEST, because the ExceptionTest fixture would connect a dispatcher.
TEST(ExceptionAbsent, NoComponentMeansNoText) {
  test_support::NoDispatcher noDispatcher;  // start-up connected the component
  ASSERT_FALSE(Port_MsgDispatcherIsAlive());
  Port::NullPointerException e("Portability", "Port_File", "1.4", 33);
  EXPECT_EQ(e.getLocalized(), nullptr);
  e.setDescription("%s", "x");
  EXPECT_EQ(e.getLocalized(), nullptr);
  e.report();  // the internal-message branch, which finds no component
}

// Null removes the variable, while "" leaves it set but empty. The assertion table needs both
// states, as RELMAN_BUILD counts there even when it is empty.
void setEnv(const char* name, const char* value) {
  if (value != nullptr) ::setenv(name, value, 1);
  else ::unsetenv(name);
}

TEST(AssertionDeathTest, TextAndExitRules) {
  // In this style the child is the test program started afresh, which runs this test again up to
  // the EXPECT_EXIT in question. Statements before it are therefore executed in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* name : {"RELMAN_BUILD", "UT_ASSERT_NO_EXIT"}) setEnv(name, nullptr);
  using Reporter = void (*)(const char*, int, const char*, const char*);
  struct Row {
    const char* name;
    Reporter report;
    const char* relman;
    const char* noExit;
    const char* msg;
    int code;
    const char* text;
  };
  const char* head = "Assertion failed: file src/a.cpp, line 12:\nx != 0\n";
  // Both reporters print the head and then the message, if there is one, with a newline added.
  // Port::AssertFailed exits with 1 whenever RELMAN_BUILD is set; ut_assert_failed does so too,
  // unless UT_ASSERT_NO_EXIT is set.
  const std::vector<Row> rows = {
      {"Port empty message", &Port::AssertFailed, nullptr, nullptr, "", 0, ""},
      {"Port null message", &Port::AssertFailed, nullptr, nullptr, nullptr, 0, ""},
      {"Port message", &Port::AssertFailed, nullptr, nullptr, "100% sure", 0, "100% sure\n"},
      {"Port release build", &Port::AssertFailed, "1", nullptr, "m", 1, "m\n"},
      {"Port ignores no-exit", &Port::AssertFailed, "1", "1", "", 1, ""},
      {"UT returns", &ut_assert_failed, nullptr, nullptr, "", 0, ""},
      {"UT release build", &ut_assert_failed, "", nullptr, "m", 1, "m\n"},
      {"UT no-exit wins", &ut_assert_failed, "1", "1", "m", 0, "m\n"},
  };
  for (const Row& row : rows) {
    // The exit(0) after the call makes the two outcomes distinct: code 0 means the reporter
    // returned, code 1 that it ended the process itself.
    EXPECT_EXIT(
        {
          setEnv("RELMAN_BUILD", row.relman);
          setEnv("UT_ASSERT_NO_EXIT", row.noExit);
          row.report("src/a.cpp", 12, "x != 0", row.msg);
          std::exit(0);
        },
        ::testing::ExitedWithCode(row.code), ::testing::Eq(std::string(head) + row.text))
        << row.name;
  }
}

TEST(LoadedModules, StemMatchIgnoringCase) {
  struct Row {
    std::vector<const char*> names;
    bool loaded;
  };
  // This test program has libPortability.so.<version> and libc.so.6 loaded.
  const std::vector<Row> rows = {
      {{"libPortability"}, true},
      {{"LIBPORTABILITY"}, true},
      {{"MFC80", nullptr, "libc"}, true},
      {{"libPortability.so"}, false},  // names come without suffix
      {{"Portability"}, false},        // the whole stem, not a part
      {{"MFC80", "MFC80D", "libGui_Rn"}, false},
      {{}, false},
  };
  for (const Row& row : rows) {
    std::string label;
    for (const char* n : row.names) label += str(n) + " ";
    // For the row without names, data() may be null and the size is 0; the answer must simply be
    // false.
    EXPECT_EQ(Port::platform::IsAnyModuleLoaded(row.names.data(), row.names.size()), row.loaded)
        << label;
  }
}


TEST(PrintErrorDeathTest, ConsoleToolsWriteToStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The presenter is installed but must stay unused: it would have printed a caption and brackets
  // around the text. The null text adds nothing to the output, and the exit code carries the
  // result of UseMsgBox().
  EXPECT_EXIT(
      {
        Port::SetMessageBoxPresenter(&port_test::PresentOnStderr);
        const bool box = Port::UseMsgBox();
        Port::PrintError("50% done\n");
        Port::PrintError(nullptr);
        std::exit(box ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq("50% done\n"));
}

TEST(PrintErrorDeathTest, GraphicalToolsUseTheMessageBox) {
  // Needed for more than threads here: a preloaded module takes effect at program start, so the
  // child has to be a new process image and not a mere fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string module = port_test::GuiModuleCopy("port_exception_test");
  if (module.empty()) GTEST_SKIP() << "no C math library to stand in for a graphical module";
  const char* oldPreload = std::getenv("LD_PRELOAD");
  const char* oldAsan = std::getenv("ASAN_OPTIONS");
  // Copied at once, because changing the environment may invalidate what getenv returned. After
  // that, the old pointers serve only to tell unset from empty.
  const std::string savedPreload = oldPreload ? oldPreload : "";
  const std::string savedAsan = oldAsan ? oldAsan : "";
  // The child processes start with the module loaded; the sanitizer runtime
  // then no longer comes first, which it accepts with this option.
  setEnv("LD_PRELOAD", module.c_str());
  // ASAN_OPTIONS is a list separated by colons, so "a=1" becomes "a=1:verify_asan_link_order=0"
  // and existing options stay in force.
  setEnv("ASAN_OPTIONS", (savedAsan + (savedAsan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str());

  // Without a presenter the text goes to standard error behind the caption.
  EXPECT_EXIT(
      {
        const bool first = Port::UseMsgBox();
        const bool later = Port::UseMsgBox();
        Port::PrintError("boom");
        std::exit(first && later ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq("Vexmar: boom\n"));
  EXPECT_EXIT(
      {
        Port::SetMessageBoxPresenter(&port_test::PresentOnStderr);
        Port::PrintError("boom\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq("[Vexmar|boom\n]"));
  // VMR_NOMSGBOX overrides the loaded module.
  EXPECT_EXIT(
      {
        setEnv("VMR_NOMSGBOX", "");
        Port::SetMessageBoxPresenter(&port_test::PresentOnStderr);
        Port::PrintError("boom\n");
        std::exit(Port::UseMsgBox() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq("boom\n"));
  // So does RELMAN_BUILD.
  EXPECT_EXIT(
      {
        setEnv("RELMAN_BUILD", "1");
        Port::PrintError("boom\n");
        std::exit(Port::UseMsgBox() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), ::testing::Eq("boom\n"));

  // Puts the variables back for later tests and their children; one that was unset before is
  // removed again, not left empty.
  setEnv("LD_PRELOAD", oldPreload ? savedPreload.c_str() : nullptr);
  setEnv("ASAN_OPTIONS", oldAsan ? savedAsan.c_str() : nullptr);
}

}  // namespace
