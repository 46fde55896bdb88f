// msgprog: a program without any message set-up whose main only issues
// messages, run by the dispatcher tests with a chosen environment.
//   msgprog plain     one message of each kind through the records, the C
//                     entry points and an exception
//   msgprog threads   eight threads issuing 200 errors each
//   msgprog fatal     a fatal message with exit code 69
//   msgprog tool      two messages of the module TestTool, whose catalogue
//                     the installation holds
#include <clocale>
#include <cstring>
#include <thread>
#include <vector>

#include "vexmar/foundation/Exception.h"
#include "vexmar/messages/CMessage.h"
#include "vexmar/messages/MsgManData.h"

namespace {

constexpr const char* kModule = "Portability";
constexpr const char* kRevision = "$Revision: 1.3 $";

Port_MsgManData& here(int line) { return Port_MsgManData::createObject(kModule, "msgprog.cpp", line, kRevision); }

void plain() {
  here(__LINE__).issueStatus("Checking %d files.\n", 3);
  here(__LINE__).issueWarning(
      "The file path length of <%s> exceeds the allowed maximum file path length [%d]\n", "/data/deep",
      260);
  here(__LINE__).issueError("Bad index.\n");
  here(__LINE__).issueInfo("Nothing else to say, %s.\n", "reader");
  Port_CLocErrorFn(Port_CArgFn(kModule, "msgprog.c", 7, kRevision), "dll library <%s> does not exist.\n",
                   "libMissing.so");
  try {
    throw Port::NullPointerException(kModule, "msgprog.cpp", kRevision, 42);
  } catch (const Port::Exception& e) {
    e.report();
  }
}

void threads() {
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        here(__LINE__).issueError("Thread %d sends message %d of its run, with enough words to fill a line.\n", t, i);
    });
  }
  for (std::thread& w : workers) w.join();
}

void tool() {
  Port_MsgManData::createObject("TestTool", "tool.cpp", 1, kRevision).issueInfo("Opened %s with %d records.\n", "a.db", 3);
  Port_MsgManData::createObject("TestTool", "tool.cpp", 2, kRevision).issueInfo("Closing the session.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The console's own encoding, so that translated texts come out whole.
  std::setlocale(LC_CTYPE, "");
  const char* mode = argc > 1 ? argv[1] : "plain";
  if (std::strcmp(mode, "threads") == 0) threads();
  else if (std::strcmp(mode, "fatal") == 0) here(100).issueFatal(69, "Bad index.\n");
  else if (std::strcmp(mode, "tool") == 0) tool();
  else plain();
  return 0;
}
