// The error printer and the assertion reporters of Exception.h: the channel
// for failures that happen before, or without, the message subsystem.
#include <atomic>
#include <cstdio>
#include <iterator>

#include "platform/Environment.h"
#include "platform/LoadedModules.h"
#include "platform/MessageBox.h"
#include "platform/ProcessExit.h"
#include "vexmar/foundation/Exception.h"

namespace {

constexpr const char* kCaption = "Vexmar";

// The graphical modules whose presence means a message-box tool.
constexpr const char* kGuiModules[] = {"MFC80", "MFC80D", "libGui_Rn"};

// -1 undecided, 0 no, 1 yes. Two threads deciding at once reach the same answer.
std::atomic<int> gUseMsgBox{-1};

bool decideUseMsgBox() {
  if (Port::platform::isEnvironmentVariableSet("VMR_NOMSGBOX") || Port::platform::isEnvironmentVariableSet("RELMAN_BUILD"))
    return false;
  return Port::platform::IsAnyModuleLoaded(kGuiModules, std::size(kGuiModules));
}

void writeAssertion(const char* file, int line, const char* expr, const char* msg) {
  std::fprintf(stderr, "Assertion failed: file %s, line %d:\n%s\n", file != nullptr ? file : "",
               line, expr != nullptr ? expr : "");
  std::fflush(stderr);
  if (msg != nullptr && *msg != '\0') {
    std::fprintf(stderr, "%s\n", msg);
    std::fflush(stderr);
  }
}

}  // namespace

namespace Port {

bool UseMsgBox() {
  int decision = gUseMsgBox.load(std::memory_order_acquire);
  if (decision < 0) {
    decision = decideUseMsgBox() ? 1 : 0;
    gUseMsgBox.store(decision, std::memory_order_release);
  }
  return decision == 1;
}

void PrintError(const char* text) {
  if (text == nullptr) return;
  if (UseMsgBox()) {
    platform::ShowErrorBox(kCaption, text);
    return;
  }
  std::fputs(text, stderr);
  std::fflush(stderr);
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  return platform::SetMessageBoxPresenter(presenter);
}

void AssertFailed(const char* file, int line, const char* expr, const char* msg) {
  writeAssertion(file, line, expr, msg);
  if (platform::isEnvironmentVariableSet("RELMAN_BUILD")) platform::ExitProcess(1);
}

}  // namespace Port

void ut_assert_failed(const char* file, int line, const char* expr, const char* msg) {
  writeAssertion(file, line, expr, msg);
  if (Port::platform::isEnvironmentVariableSet("UT_ASSERT_NO_EXIT")) return;
  if (Port::platform::isEnvironmentVariableSet("RELMAN_BUILD")) Port::platform::ExitProcess(1);
}
