// Tests of PortDynamicLib: loading, entry points (concealed before plain),
// initialisation and exit entry points, unloading, and the fatal paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ComponentTestSupport.h"
#include "messages/RecordingDispatcher.h"
#include "vexmar/components/DynamicLib.h"

namespace {

using kextest::FreshComponents;
using kextest::ProbeOf;

// The widget library's probe, from a widget made by its factory.
int WidgetEntryCalls() {
  // The smart pointer releases the widget on return. A result of -1 means that no widget could be
  // made, which keeps it apart from a real count. The tests compare two readings instead of
  // relying on a fixed starting value.
  CommonI::RefCountPtr<KexI::IInterface> widget =
      KexP::Factory::CreateInstanceRef(kextest::WidgetClassId());
  return widget ? ProbeOf(widget.get())->EntryCalls() : -1;
}

// An object with no library accepts each call and does nothing: initialize() does not mark it
// initialized, and unload() has nothing to run. isValid() is 1 even here, so it must not be taken
// to mean that a library is loaded.
TEST(DynamicLibTest, DefaultConstructedHasNothing) {
  PortDynamicLib lib;
  EXPECT_EQ(lib.getEntryPoint("InstFactoryEntry"), nullptr);
  EXPECT_EQ(lib.isLoaded(), 0);
  EXPECT_EQ(lib.isInitialized(), 0);
  EXPECT_EQ(lib.isValid(), 1);
  lib.initialize("InstFactoryEntry");
  lib.unload("InstFactoryEntry");
  EXPECT_EQ(lib.isInitialized(), 0);
  EXPECT_STREQ(PortDynamicLib::GetFileType(), ".so");
  // Filled with characters so that the comparison also proves that a terminator is written after
  // the eight characters of the name.
  char out[32] = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
  EXPECT_EQ(PortDynamicLib::GetOSEntryPointName("Abc_Init", out), out);
  EXPECT_STREQ(out, "Abc_Init");
}

TEST(DynamicLibTest, LoadsOnceAndFindsEntryPoints) {
  // `keep` holds the library mapped while factories from it are registered.
  PortDynamicLib keep(kextest::WidgetPath().c_str(), nullptr, nullptr);
  // Declared after `keep` and so destroyed before it. The factories registered here are released
  // while the library holding their code is still mapped.
  FreshComponents components;
  PortDynamicLib lib(kextest::WidgetPath().c_str(), nullptr, nullptr);
  ASSERT_EQ(lib.isLoaded(), 1);
  EXPECT_EQ(lib.isInitialized(), 0);
  const PortDynamicLib::EntryPoint entry = lib.getEntryPoint("InstFactoryEntry");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(lib.getEntryPoint("NoSuchEntryPoint"), nullptr);
  EXPECT_EQ(lib.getEntryPoint(nullptr), nullptr);
  lib.load(kextest::ScriptPath().c_str(), nullptr);  // loaded already: nothing happens
  // The same address as before, together with the missing script entry point below, shows that the
  // second load() did not replace the library.
  EXPECT_EQ(lib.getEntryPoint("InstFactoryEntry"), entry);
  EXPECT_EQ(lib.getEntryPoint("Kextestscript_Init"), nullptr);
  // A backslash separates like a slash.
  std::string backslashed = kextest::WidgetPath();
  // Only the last separator is changed. The path must still lead to the library that is already
  // mapped, which is why the entry point has the same address.
  backslashed[backslashed.rfind('/')] = '\\';
  PortDynamicLib again(backslashed.c_str(), nullptr, nullptr);
  EXPECT_EQ(again.getEntryPoint("InstFactoryEntry"), entry);
}

// The caller asks for the plain name, and the counters tell which of the library's two entry
// points was really found: one call on the concealed one and none on the plain one.
TEST(DynamicLibTest, ConcealedNameIsLookedUpFirst) {
  PortDynamicLib keep(kextest::ScriptPath().c_str(), nullptr, nullptr);
  FreshComponents components;
  PortDynamicLib lib(kextest::ScriptPath().c_str(), nullptr, nullptr);
  const PortDynamicLib::EntryPoint entry = lib.getEntryPoint("InstFactoryEntry");
  ASSERT_NE(entry, nullptr);
  // Called directly and not through initialize(), because the test is about which function the
  // lookup returned. The call registers the factory used below.
  entry();
  CommonI::RefCountPtr<KexI::IInterface> object =
      KexP::Factory::CreateInstanceRef(kextest::ScriptClassId());
  ASSERT_TRUE(object) << "the concealed entry registers the factory";
  EXPECT_EQ(ProbeOf(object.get())->EntryCalls(), 1);
  EXPECT_EQ(ProbeOf(object.get())->PlainEntryCalls(), 0);
}

TEST(DynamicLibTest, InitializationRunsOnce) {
  PortDynamicLib keep(kextest::WidgetPath().c_str(), nullptr, nullptr);
  FreshComponents components;
  // An initialisation name that the library does not export is no error: construction succeeds and
  // the object simply stays uninitialised.
  PortDynamicLib missing(kextest::WidgetPath().c_str(), "NoSuchInit", nullptr);
  EXPECT_EQ(missing.isInitialized(), 0);

  PortDynamicLib lib(kextest::WidgetPath().c_str(), "InstFactoryEntry", nullptr);
  EXPECT_EQ(lib.isInitialized(), 1);
  const int calls = WidgetEntryCalls();
  EXPECT_GE(calls, 1);
  // Neither a repeated initialize() nor a load() with the same name may run the entry point again,
  // so the count must match the earlier reading.
  lib.initialize("InstFactoryEntry");
  lib.load(kextest::WidgetPath().c_str(), "InstFactoryEntry");
  EXPECT_EQ(WidgetEntryCalls(), calls);
}

TEST(DynamicLibTest, UnloadRunsExitEntryAndAllowsReload) {
  PortDynamicLib keep(kextest::WidgetPath().c_str(), nullptr, nullptr);
  FreshComponents components;
  {
    // InstFactoryEntry counts its calls, so this test also uses it as an exit entry point: a count
    // one higher proves that the exit step ran.
    PortDynamicLib lib(kextest::WidgetPath().c_str(), "InstFactoryEntry", "NoSuchExit");
    const int calls = WidgetEntryCalls();
    lib.unload(nullptr);  // the stored exit name exports nothing
    EXPECT_EQ(lib.isLoaded(), 0);
    EXPECT_EQ(lib.isInitialized(), 0);
    EXPECT_EQ(lib.isValid(), 1);
    EXPECT_EQ(lib.getEntryPoint("InstFactoryEntry"), nullptr);
    // A widget can still be made after the unload because `keep` holds the library mapped and the
    // factory stays registered.
    EXPECT_EQ(WidgetEntryCalls(), calls);

    // An unloaded object can be used again. No initialisation name is given, so this load leaves
    // the count alone.
    lib.load(kextest::WidgetPath().c_str(), nullptr);
    EXPECT_EQ(lib.isLoaded(), 1);
    lib.unload("InstFactoryEntry");  // replaces the stored exit name and runs it
    EXPECT_EQ(WidgetEntryCalls(), calls + 1);
    lib.unload("InstFactoryEntry");  // not loaded: nothing runs
    EXPECT_EQ(WidgetEntryCalls(), calls + 1);
  }
  // A new reading, since the block above raised the count. The library in the next line lives only
  // inside its braces, so its destructor has finished before the check.
  const int calls = WidgetEntryCalls();
  { PortDynamicLib lib(kextest::WidgetPath().c_str(), nullptr, "InstFactoryEntry"); }
  EXPECT_EQ(WidgetEntryCalls(), calls + 1) << "the destructor runs the stored exit entry point";
}

// Every way a load ends the process: with a dispatcher through the fatal
// message and its code, without one on standard error with status 1.
TEST(DynamicLibDeathTest, LoadFailuresEndTheProcess) {
  // Runs each death test in a newly started copy of the test program instead of continuing from a
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string missing = kextest::LibDir() + "/libKexNowhere.so";
  // Expected only when the loader's error text contains GLIBC. The garbage library has that word
  // in its file name, which the error text repeats, while the pattern for the broken library ends
  // right after the undefined symbol.
  const std::string addition =
      "\\. You may be running on an unsupported OS\\. Please refer to the product documentation "
      "for a list of supported OS\\.";
  // `code` is both the message code and the exit status when there is a dispatcher: 92 for a file
  // that does not exist and 91 for one that cannot be opened. Without a dispatcher it is 1 for
  // both, and the text shows the path without angle brackets.
  struct Case {
    std::string path;
    bool dispatcher;
    int code;
    std::string pattern;
  };
  const Case cases[] = {
      {missing, true, 92,
       "issueFatalMsg\\(Portability,PortDynamicLib,[0-9]+,.*,92,dll library <" + missing +
           "> does not exist\\.\n\\)"},
      {missing, false, 1, "dll library " + missing + " does not exist\\.\n"},
      // An existing library under a name beyond the file-name limit counts as missing.
      {kextest::LongWidgetPath(), true, 92,
       "exceeds the allowed maximum file path length \\[260\\].*92,dll library <" +
           kextest::LongWidgetPath() + "> does not exist\\.\n\\)"},
      {kextest::BrokenPath(), true, 91,
       "issueFatalMsg\\(Portability,PortDynamicLib,[0-9]+,.*,91,dll open of library <" +
           kextest::BrokenPath() +
           "> failed due to [^\n]*KexTestFunctionThatNoLibraryDefines\\.\n\\)"},
      {kextest::BrokenPath(), false, 1,
       "dll open of library " + kextest::BrokenPath() +
           " failed due to [^\n]*KexTestFunctionThatNoLibraryDefines\\.\n"},
      {kextest::GarbagePath(), true, 91,
       "91,dll open of library <" + kextest::GarbagePath() + "> failed due to [^\n]*GLIBC[^\n]*" +
           addition + "\n\\)"},
      {kextest::GarbagePath(), false, 1,
       "dll open of library " + kextest::GarbagePath() + " failed due to [^\n]*GLIBC[^\n]*" +
           addition + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.dispatcher ? " with a dispatcher" : " without a dispatcher"));
    // The block runs in the child process, so the connection changes never reach the parent. If
    // the load returned, the child would exit with 0 and fail the check on the exit code.
    EXPECT_EXIT(
        {
          testing_msg::CallLog log;
          testing_msg::RecordingDispatcher dispatcher(log);
          dispatcher.setFormatting(true);
          if (c.dispatcher) {
            // The dispatcher is declared before the library object and so is still alive when the
            // failing load sends its message through it.
            Port::detail::MsgDispatcherConnection::connect(&dispatcher);
          } else {
            Port::detail::MsgDispatcherConnection::disconnect();
          }
          PortDynamicLib lib(c.path.c_str(), nullptr, nullptr);
          std::fprintf(stderr, "still running\n");
          std::exit(0);
        },
        testing::ExitedWithCode(c.code), c.pattern);
  }
}

}  // namespace
