// Tests of the factory's component libraries: the search, loading through
// "InstFactoryEntry", script initialisation, unloading, load messages and the
// search that never ends the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ComponentTestSupport.h"
#include "components/LibrarySearch.h"
#include "messages/RecordingDispatcher.h"
#include "vexmar/components/Factory.h"

namespace {

using kextest::FreshComponents;
using kextest::ProbeOf;
using Roots = KexP::Factory::InstallRoots;

// Runs the library search and copies its result into a std::string, so the cases can compare paths
// directly and an empty string stands for nothing found. The default, Roots::Required, is the
// ordinary search, which ends the process when there are no installation roots. Pass
// Roots::WhenSet for the start-up search.
std::string Found(const char* name, const std::string& extraDirs = "",
                  Roots roots = Roots::Required) {
  return KexP::Factory::FindLibraryFile(name, extraDirs.c_str(), roots).GetBuffer();
}

// A directory of its own under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the name it chose over the six X characters, so the pattern has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/kextest_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() {
    // The overload that takes an error code reports a failed removal there instead of throwing out
    // of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }
  // The temporary stream closes at the end of its statement, so the file is already on disk when
  // the path is returned. It holds one byte and is no real library: use it for searches, not for
  // loads.
  std::string Touch(const std::string& name) const {
    std::ofstream(path_ + "/" + name) << "x";
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

class FactoryLibraryTest : public testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so this is set up anew every time. It is
  // destroyed after the test body's locals, which matters for objects that the factory still
  // refers to.
  FreshComponents components_;
};

TEST_F(FactoryLibraryTest, SearchFindsLibrariesWhereTheyLive) {
  ScratchDir extra;
  const std::string onlyExtra = extra.Touch("libOnlyExtra.so");
  // Relative to the current directory at this moment, so the directory must not change before the
  // search has run.
  const std::string relative = std::filesystem::relative(kextest::WidgetPath()).string();
  // The row with the untidy list checks how extraDirs is split. Its semicolons give blank pieces,
  // a directory that does not exist and the scratch directory with a slash and a space after it.
  // The expected path has neither a doubled slash nor a space, so blank pieces are skipped, spaces
  // trimmed and the closing slash allowed for.
  const struct {
    std::string name;
    std::string extraDirs;
    std::string expected;
  } cases[] = {
      {"libKexTestWidget", "", kextest::WidgetPath()},        // lib/lin64, with the suffix
      {"libKexTestWidget.so", "", kextest::WidgetPath()},
      {"LibKexTestScript", "", kextest::ScriptPath()},        // bin/lin64
      {kextest::WidgetPath(), "", kextest::WidgetPath()},  // the file itself
      {relative, "", kextest::WidgetPath()},               // made absolute
      {"libOnlyExtra", " ;; /no/such/dir ;" + extra.path() + "/ ;", onlyExtra},
      {"libOnlyExtra.so", extra.path(), onlyExtra},
      {"libOnlyExtra", "", ""},
      {"libKexNowhere", extra.path(), ""},
      {"", extra.path(), ""},
      // Candidates beyond the file-name limit do not exist.
      {kextest::LongWidgetPath(), "", ""},
      {"libKexLongOnly", std::filesystem::path(kextest::LongWidgetPath()).parent_path(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Found(c.name.c_str(), c.extraDirs), c.expected) << "name '" << c.name << "', dirs '"
                                                      << c.extraDirs << "'";
  }
}

// Over-long candidates are reported by the ordinary search; the start-up
// search, which runs before any message can be delivered, passes them over
// without a word.
TEST_F(FactoryLibraryTest, OverLongCandidatesAreReportedOnlyByTheOrdinarySearch) {
  const std::string longDir = std::filesystem::path(kextest::LongWidgetPath()).parent_path();
  testing_msg::CallLog log;
  testing_msg::RecordingDispatcher dispatcher(log);
  // Declared last so that it is destroyed first: the connection ends while the dispatcher and the
  // log it writes to still exist.
  testing_msg::ScopedConnection connection(&dispatcher);
  // The silent search goes first, while the log is empty. Any entry found after the second search
  // must then come from that one.
  EXPECT_EQ(Found("libKexLongOnly", longDir, Roots::WhenSet), "");
  EXPECT_TRUE(log.entries().empty()) << log.last();
  EXPECT_EQ(Found("libKexLongOnly", longDir, Roots::Required), "");
  // ASSERT stops the test here if nothing was logged, since the next check reads the last entry.
  ASSERT_FALSE(log.entries().empty());
  EXPECT_NE(log.last().find("exceeds the allowed maximum file path length [260]"),
            std::string::npos)
      << log.last();
}

// A file put in the current directory under a component's name is not
// loaded in its place; naming it with a directory part still finds it.
TEST_F(FactoryLibraryTest, BareNamesAreNotTakenFromTheCurrentDirectory) {
  ScratchDir here;
  const std::string planted = here.Touch("libKexPlanted.so");
  // The current directory belongs to the whole process. All three searches run inside the scratch
  // directory and the old one is restored before any result is judged, and before the scratch
  // directory is removed.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(here.path());
  const std::string bare = Found("libKexPlanted");
  const std::string bareWithSuffix = Found("libKexPlanted.so");
  // The slash makes this a path and not a bare name. The search still adds ".so", and the answer
  // is the absolute path without the "./".
  const std::string dotted = Found("./libKexPlanted");
  std::filesystem::current_path(saved);
  EXPECT_EQ(bare, "");
  EXPECT_EQ(bareWithSuffix, "");
  EXPECT_EQ(dotted, planted);
}

TEST_F(FactoryLibraryTest, ScriptInitNames) {
  // The name comes from the file name alone. "C:\tools\LibKexTestScript.so" loses its directory,
  // then the leading "Lib", then ".so". The first letter is raised and the others lowered, giving
  // "Kextestscript_Init". Only the last extension goes, so "widget.v2.so" keeps ".v2", and
  // "lib.so" leaves nothing in front of "_Init".
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"libAbc_Def.dll", "Abc_def_Init"},
      {"/opt/x/LIBfoo.so", "Foo_Init"},
      {"C:\\tools\\LibKexTestScript.so", "Kextestscript_Init"},
      {"abc", "Abc_Init"},
      {"widget.v2.so", "Widget.v2_Init"},
      {"lib.so", "_Init"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KexP::detail::ScriptInitName(c.path), c.expected) << c.path;
  }
}

TEST_F(FactoryLibraryTest, LoadsOnceAndCreatesFromTheLibrary) {
  // A name that the search cannot find is an ordinary failure: the call returns false and the
  // process goes on.
  EXPECT_FALSE(KexP::Factory::LoadLibraryFactory("libKexNowhere"));
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("libKexTestWidget"));
  // The full path must be recognised as the library already loaded by its bare name. If the two
  // were kept apart, the entry point would run again and EntryCalls would be 2.
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory(kextest::WidgetPath().c_str()));
  CommonI::RefCountPtr<KexI::IInterface> widget =
      KexP::Factory::CreateInstanceRef(kextest::WidgetClassId());
  ASSERT_TRUE(widget);
  EXPECT_EQ(ProbeOf(widget.get())->EntryCalls(), 1) << "a second load calls no entry point";
  EXPECT_EQ(ProbeOf(widget.get())->References(), 1);
  // The factory and this widget are alive in the library.
  EXPECT_EQ(ProbeOf(widget.get())->LiveObjects(), 2);
}

TEST_F(FactoryLibraryTest, ScriptInitialisationRunsOnEveryCallWithAnInterpreter) {
  // Any non-null address will do as the interpreter here, because the test only compares it with
  // the pointer the library reports back.
  auto* interp = reinterpret_cast<Tcl_Interp*>(&components_);
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("LibKexTestScript", interp));
  CommonI::RefCountPtr<KexI::IInterface> object =
      KexP::Factory::CreateInstanceRef(kextest::ScriptClassId());
  ASSERT_TRUE(object);
  kextest::Probe* probe = ProbeOf(object.get());
  EXPECT_EQ(probe->EntryCalls(), 1);
  EXPECT_EQ(probe->PlainEntryCalls(), 0) << "the concealed entry point wins";
  EXPECT_EQ(probe->ScriptInits(), 1);
  EXPECT_EQ(probe->LastInterp(), interp);
  // The two counters part from here on. The script initialisation runs again, 1 to 2, while the
  // entry point stays at 1. The call after this one passes no interpreter and leaves both as they
  // are.
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("LibKexTestScript", interp));
  EXPECT_EQ(probe->ScriptInits(), 2);
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("LibKexTestScript"));
  EXPECT_EQ(probe->ScriptInits(), 2);
  EXPECT_EQ(probe->EntryCalls(), 1);
  // A library without the entry point loads all the same.
  EXPECT_TRUE(KexP::Factory::LoadLibraryFactory("libKexTestWidget", interp));
}

TEST_F(FactoryLibraryTest, UnloadRemovesTheLibrarysFactories) {
  EXPECT_FALSE(KexP::Factory::UnloadLibraryFactory("libKexNowhere"));
  // The file exists but was never loaded, and that counts as success. Only a name that cannot be
  // found gives false.
  EXPECT_TRUE(KexP::Factory::UnloadLibraryFactory("libKexTestWidget")) << "never loaded";
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("libKexTestWidget"));
  // The temporary pointer drops its reference within this check, so no widget is left alive when
  // the library is unloaded on the next line.
  ASSERT_NE(KexP::Factory::CreateInstanceRef(kextest::WidgetClassId()).get(), nullptr);
  EXPECT_TRUE(KexP::Factory::UnloadLibraryFactory("libKexTestWidget"));
  EXPECT_EQ(KexP::Factory::CreateInstance(kextest::WidgetClassId()), nullptr)
      << "no factory whose code has gone stays registered";
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("libKexTestWidget"));
  CommonI::RefCountPtr<KexI::IInterface> widget =
      KexP::Factory::CreateInstanceRef(kextest::WidgetClassId());
  ASSERT_TRUE(widget) << "a library unloaded loads again";
}

TEST_F(FactoryLibraryTest, FactoryReplacedAfterLoadStaysOnUnload) {
  // These tallies are locals and die before the fixture's components_. The factory that reports to
  // them therefore has to be unregistered, and so deleted, before the test ends.
  kextest::Tally things;
  kextest::Tally factories;
  ASSERT_TRUE(KexP::Factory::LoadLibraryFactory("libKexTestWidget"));
  auto* own = new kextest::ThingFactory(&things, &factories);
  // This takes over the identifier that the library registered, so at unload the entry no longer
  // belongs to the library.
  KexP::Factory::RegisterFactory(kextest::WidgetClassId(), own);
  EXPECT_TRUE(KexP::Factory::UnloadLibraryFactory("libKexTestWidget"));
  EXPECT_EQ(own->Count(), 1) << "only the library's own registrations go";
  KexP::Factory::UnRegisterFactory(own);
  EXPECT_EQ(factories.deleted, 1);
}

TEST_F(FactoryLibraryTest, ConcurrentLoadsLeaveOneLibraryWithItsFactory) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        // Every call must succeed, whether this thread does the loading or finds that another one
        // already has.
        EXPECT_TRUE(KexP::Factory::LoadLibraryFactory("libKexTestWidget"));
        EXPECT_TRUE(KexP::Factory::CreateInstanceRef(kextest::WidgetClassId()));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Loads are not counted: after 4 threads with 50 loads each, 200 in all, a single unload is
  // enough to remove the factory.
  EXPECT_TRUE(KexP::Factory::UnloadLibraryFactory("libKexTestWidget"));
  EXPECT_EQ(KexP::Factory::CreateInstance(kextest::WidgetClassId()), nullptr);
}

TEST_F(FactoryLibraryTest, KnowsTheDirectoryOfThePortabilityLibrary) {
  const std::string dir = KexP::detail::PortabilityLibraryDirectory();
  ASSERT_FALSE(dir.empty());
  // A leading slash means an absolute path, which stays valid when the current directory changes.
  EXPECT_EQ(dir[0], '/');
  EXPECT_TRUE(std::filesystem::exists(dir + "/libPortability.so")) << dir;
}

// The load messages, read once per process: each case runs in a new process.
TEST(FactoryLibraryDeathTest, LoadMessagesFollowTheSwitch) {
  // In this style the child starts the test program afresh and runs this test again up to the
  // death statement, instead of going on from a copy of the parent's memory.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // This text becomes part of a regular expression, hence the escaped dot in the library's name.
  const std::string line = "# libKexTestWidget\\.so => " + kextest::WidgetPath() + "\n";
  // With the switch on, the first load and the unload each print the line and the repeated load
  // prints nothing, so the line is expected twice. A null value leaves the variable unset.
  const struct {
    const char* value;
    std::string output;
  } cases[] = {
      {"YES", line + line}, {"1", line + line}, {"On", line + line}, {"true", line + line},
      {"0", ""},            {"no", ""},         {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    // Set before the new process starts: its start-up load of the
    // dispatcher component is the first load, which reads the switch.
    kextest::ScopedEnv setting("VMR_LOAD_MESSAGES", c.value);
    // EXPECT_EXIT matches only what the child writes to stderr, so the captured stdout is passed
    // on there. The brackets and the anchors make the match exact: with the switch off the whole
    // output must be "[]". Capturing starts after FreshComponents is built, which keeps its output
    // out of the comparison.
    EXPECT_EXIT(
        {
          FreshComponents components;
          testing::internal::CaptureStdout();
          KexP::Factory::LoadLibraryFactory("libKexTestWidget");
          KexP::Factory::LoadLibraryFactory("libKexTestWidget");  // loaded: no line
          KexP::Factory::UnloadLibraryFactory("libKexTestWidget");
          const std::string out = testing::internal::GetCapturedStdout();
          std::fprintf(stderr, "[%s]", out.c_str());
          std::exit(0);
        },
        testing::ExitedWithCode(0), "^\\[" + c.output + "\\]$");
  }
}

TEST(FactoryLibraryDeathTest, LoadingABrokenLibraryEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A library that is found but cannot be opened ends the process, unlike a name that is not
  // found. If the load returned, the child would exit with 0 and the expected code 91 would not be
  // met.
  EXPECT_EXIT(
      {
        testing_msg::CallLog log;
        testing_msg::RecordingDispatcher dispatcher(log);
        dispatcher.setFormatting(true);
        Port::detail::MsgDispatcherConnection::connect(&dispatcher);
        FreshComponents components;
        KexP::Factory::LoadLibraryFactory("libKexTestBroken");
        std::exit(0);
      },
      testing::ExitedWithCode(91), "dll open of library <" + kextest::BrokenPath() + ">");
}

// Without installation roots the ordinary search ends the process, while the
// start-up search goes on with its other directories.
TEST(FactoryLibraryDeathTest, StartUpSearchNeverEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each step that can fail has an exit code of its own, 2 to 5, so a wrong result shows where the
  // child stopped. The variable is cleared before the roots are read again, otherwise they would
  // still be set. The expected text begins with the line printed after the start-up steps, which
  // proves that the exit with 11 came from the last, ordinary load.
  EXPECT_EXIT(
      {
        FreshComponents components;
        kextest::ScopedEnv vexmar("VEXMAR", nullptr);
        kextest::RereadRoots();
        const std::string found = Found("libKexTestWidget", kextest::LibDir(), Roots::WhenSet);
        if (found != kextest::WidgetPath()) std::exit(2);
        if (!KexP::Factory::LoadLibraryFactory("libKexTestWidget", kextest::LibDir().c_str(),
                                               Roots::WhenSet)) {
          std::exit(3);
        }
        if (!KexP::Factory::CreateInstanceRef(kextest::WidgetClassId())) std::exit(4);
        if (Found("libKexNowhere", "", Roots::WhenSet) != "") std::exit(5);
        std::fprintf(stderr, "start-up search done\n");
        KexP::Factory::LoadLibraryFactory("libKexTestWidget");  // the ordinary search
        std::exit(0);
      },
      testing::ExitedWithCode(11), "start-up search done\n.*VEXMAR environment variable");
}

}  // namespace
