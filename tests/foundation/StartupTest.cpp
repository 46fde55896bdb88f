#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "vexmar/components/Factory.h"
#include "vexmar/components/InstanceTable.h"
#include "vexmar/foundation/UtInit.h"
#include "vexmar/foundation/VmrAlloc.h"
#include "vexmar/messages/MsgDispatcher.h"

namespace {

const std::string kFixture = PORT_STARTUP_FIXTURE_DIR;
const std::string kProbe = kFixture + "/bin/startup_probe";

struct ProbeRun {
  std::string output;  // standard output and standard error
  // Stays -1 when the command could not be started or did not end by a normal exit.
  int status = -1;
};

// Runs `command` through the shell with both output streams captured.
ProbeRun RunCommand(const std::string& command) {
  ProbeRun run;
  // Standard error is folded into the same pipe, so the order of lines from both streams can be
  // compared as far as the program flushes them.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(StartupTest, AProgramStartsWithAnEmptyOrBrokenEnvironment) {
  const char* environments[] = {"", "VEXMAR=/no/such/dir", "MYVEXMAR=/no/such/dir VEXMAR=",
                                "PATH=/no/such/dir", "TEMP=/no/such/dir TMP=/proc"};
  // env -i starts the probe with nothing but the listed variables, so settings of the machine
  // cannot help or disturb it.
  for (const char* environment : environments) {
    const ProbeRun run = RunCommand("env -i " + std::string(environment) + " " + kProbe);
    EXPECT_EQ(run.status, 0) << environment << "\n" << run.output;
    EXPECT_NE(run.output.find("counted=1\n"), std::string::npos) << environment << "\n" << run.output;
    EXPECT_NE(run.output.find("probe done\n"), std::string::npos) << environment << "\n" << run.output;
  }
}

TEST(StartupTest, TheDispatcherComponentIsFoundAndConnected) {
  struct Case {
    std::string environment;
    std::string where;
  };
  // Every row leads to the component by one route only. In the second row VEXMAR points nowhere,
  // so the hit must come from MYVEXMAR.
  const Case cases[] = {
      {"VEXMAR=" + kFixture, "installation root"},
      {"MYVEXMAR=" + kFixture + " VEXMAR=/no/such/dir", "local installation root"},
      {"PATH=/no/such/dir:" + kFixture + "/lib/lin64", "PATH"},
      {"LD_LIBRARY_PATH=" + kFixture + "/beside", "directory of the library"},
  };
  for (const Case& c : cases) {
    const ProbeRun run = RunCommand("env -i " + c.environment + " " + kProbe);
    EXPECT_EQ(run.status, 0) << c.where << "\n" << run.output;
    // One instance, held by the one process-wide reference, deleted only
    // after main has returned.
    EXPECT_NE(run.output.find("alive=1\nreferences=1\n"), std::string::npos) << c.where << "\n" << run.output;
    EXPECT_EQ(Occurrences(run.output, "dispatcher created\n"), 1) << c.where << "\n" << run.output;
    EXPECT_EQ(Occurrences(run.output, "dispatcher deleted\n"), 1) << c.where << "\n" << run.output;
    // A missing text gives npos, the largest value, and would pass this comparison; the count of
    // exactly one above is what proves that the line is there.
    EXPECT_GT(run.output.find("dispatcher deleted\n"), run.output.find("probe done\n"))
        << c.where << "\n" << run.output;
  }
}

TEST(StartupTest, ABrokenComponentOnThePathMeansNoDispatcher) {
  // A file under the component's name that is no library (here a
  // half-written one) must not end a program before main.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("port_startup_broken_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, so the bytes are in the file before the probe looks for
    // it.
    std::ofstream broken(dir / "libSvcC_MessageDispatcher.so", std::ios::binary);
    // The literal is split because E is a hexadecimal digit and would otherwise be taken into the
    // \x7f escape.
    broken << "\x7f" "ELF not really";
  }
  const ProbeRun run = RunCommand("env -i PATH=" + dir.string() + " " + kProbe);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("alive=0\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("probe done\n"), std::string::npos) << run.output;
}

// An exception from the component's own code at any step of connecting it
// does not end the program before main: it starts without a dispatcher.
TEST(StartupTest, AComponentThatThrowsWhileConnectedMeansNoDispatcher) {
  for (const char* step : {"entry", "create", "interface", "addref"}) {
    const ProbeRun run = RunCommand("env -i STARTUP_DISPATCHER_THROWS=" + std::string(step) + " PATH=" + kFixture +
                                    "/lib/lin64 " + kProbe);
    EXPECT_EQ(run.status, 0) << step << "\n" << run.output;
    EXPECT_NE(run.output.find("alive=0\n"), std::string::npos) << step << "\n" << run.output;
    EXPECT_NE(run.output.find("probe done\n"), std::string::npos) << step << "\n" << run.output;
  }
}

TEST(StartupTest, AnotherModuleCountsWithoutReconnecting) {
  const ProbeRun run = RunCommand("env -i PATH=" + kFixture + "/lib/lin64 " + kProbe + " " + kFixture +
                             "/units/libStartupUnit.so");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("unit=1 after=0 alive=1\n"), std::string::npos) << run.output;
  // Loading a second module must not create another dispatcher.
  EXPECT_EQ(Occurrences(run.output, "dispatcher created\n"), 1) << run.output;
}

TEST(StartupTest, ServicesExistOnceTheLibraryIsLoaded) {
  EXPECT_TRUE(KexP::FactoryInit::FactoryInitialized());
  // Every unit of the library and of this program that includes a service
  // header holds one count.
  EXPECT_GE(KexP::FactoryInit::counter, 2);
  EXPECT_GE(KexP::InstanceTableInit::counter, 2);
  EXPECT_GE(Port_MsgManInit::counter, 2);
}

TEST(StartupTest, SearchDirectoriesArePathThenTheLibraryDirectory) {
  const char* saved = std::getenv("PATH");
  const std::string kept = saved != nullptr ? saved : "";
  ::setenv("PATH", "/usr/bin::/odd;dir:/bin", 1);
  const std::string dirs = Port::detail::MessageDispatcherSearchDirectories().GetBuffer();
  ::setenv("PATH", kept.c_str(), 1);
  // rfind from position 0 tests for a prefix. The colons of PATH have become semicolons; the empty
  // entry is gone, and so is "/odd;dir", which the new separator would have cut in two. The
  // trailing slash is the start of the next directory, that of the library.
  EXPECT_EQ(dirs.rfind("/usr/bin;/bin;/", 0), 0U) << dirs;
  EXPECT_NE(dirs.find("/lib"), std::string::npos) << "the folder of libPortability: " << dirs;
}

TEST(StartupTest, OldEntryPointsChangeNothing) {
  const char* argv[] = {"tool", "-x", nullptr};
  ut_init(2, argv);
  // A null argument vector with count 0 must be accepted as well.
  ut_init(0, nullptr);
  EXPECT_EQ(ut_new_handler, nullptr);
  vmr_free(nullptr);
}

}  // namespace
