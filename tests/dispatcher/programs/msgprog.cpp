// msgprog: a program without any message set-up whose main only issues
// messages, run by the dispatcher tests with a chosen environment.
//   msgprog plain     one message of each kind through the records, the C
//                     entry points and an exception
//   msgprog threads   eight threads issuing 200 errors each
//   msgprog fatal     a fatal message with exit code 69
//   msgprog tool      two messages of the module TestTool, whose catalogue
//                     the installation holds
//   msgprog bytes <xml>  one message of each kind naming files whose names
//                     do not decode (Latin-1, broken UTF-8), from a source
//                     file of such a name, with the XML log on <xml>; the
//                     last is fatal (exit code 70)
#include <clocale>
#include <cstring>
#include <thread>
#include <vector>

#include "vexmar/foundation/Exception.h"
#include "vexmar/messages/CMessage.h"
#include "vexmar/messages/MsgDispatcher.h"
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

// Names that are not valid UTF-8: Latin-1 "café.txt", and broken UTF-8.
constexpr const char* kLatin1 = "caf\xe9.txt";
constexpr const char* kBroken = "a\xff\xfe\xc3.txt";

[[noreturn]] void bytes(const char* xml) {
  Port_MsgDispatcher::turnOnXmlMsg(xml);
  auto at = [](int line) -> Port_MsgManData& {
    return Port_MsgManData::createObject(kModule, "src\xff/open\xe9.cpp", line, kRevision);
  };
  const char* fmt = "Cannot open %s or %s.\n";
  at(1).issueStatus(fmt, kLatin1, kBroken);
  at(2).issueDebug(fmt, kLatin1, kBroken);
  at(3).issueError(fmt, kLatin1, kBroken);
  at(4).issueWarning(fmt, kLatin1, kBroken);
  at(5).issueInfo(fmt, kLatin1, kBroken);
  at(6).issueInternal(fmt, kLatin1, kBroken);
  Port_CLocErrorFn(Port_CArgFn(kModule, "msgprog.c", 7, kRevision), fmt, kLatin1, kBroken);
  at(8).issueFatal(70, fmt, kLatin1, kBroken);
}

}  // namespace

int main(int argc, char** argv) {
  // The console's own encoding, so that translated texts come out whole.
  std::setlocale(LC_CTYPE, "");
  const char* mode = argc > 1 ? argv[1] : "plain";
  if (std::strcmp(mode, "threads") == 0) threads();
  else if (std::strcmp(mode, "fatal") == 0) here(100).issueFatal(69, "Bad index.\n");
  else if (std::strcmp(mode, "tool") == 0) tool();
  else if (std::strcmp(mode, "bytes") == 0 && argc > 2) bytes(argv[2]);
  else plain();
  return 0;
}
