/*
 * Lets C code issue messages in two steps: Port_CArgFn allocates a record of the call's place,
 * then an issuing function takes that record with a format and its arguments and passes them to
 * the dispatcher. A record is used up by one such call, or by Port_CLocDbgStubFn, which only frees
 * it. Exceptions from issuing are swallowed, and the two fatal functions go on to end the process
 * even then.
 */
#include "vexmar/messages/CMessage.h"

#include <cstdarg>
#include <memory>
#include <new>

#include "vexmar/messages/MsgDispatcher.h"

// The pointers are borrowed, not copied, so the strings must outlive the record.
struct Port_CLocation {
  const char* module;
  const char* file;
  int line;
  const char* revision;
};

namespace {

using Record = std::unique_ptr<Port_CLocation>;
using IssueFn = void (*)(const char*, const char*, int, const char*, const char*, va_list);

// A record of null fields stands in for a null one, so a failed Port_CArgFn
// still lets the message through.
const Port_CLocation kNoPlace{nullptr, nullptr, 0, nullptr};

const Port_CLocation& place(const Record& loc) { return loc ? *loc : kNoPlace; }

void issue(IssueFn fn, Port_CLocation* raw, const char* fmt, va_list args) {
  // Takes ownership before the call, so the record is freed even when fn throws.
  Record loc(raw);
  const Port_CLocation& at = place(loc);
  fn(at.module, at.file, at.line, at.revision, fmt, args);
}

}  // namespace

extern "C" {

Port_CLocation* Port_CArgFn(const char* module, const char* file, int line,
                            const char* revision) {
  // A failed allocation gives null instead of an exception; place() later turns that into
  // kNoPlace.
  return new (std::nothrow) Port_CLocation{module, file, line, revision};
}

#define PORT_C_ISSUE(name, dispatcherFn)                               \
  void name(Port_CLocation* loc, const char* fmt, ...) {               \
    va_list args;                                                      \
    va_start(args, fmt);                                               \
    try {                                                              \
      issue(&Port_MsgDispatcher::dispatcherFn, loc, fmt, args);        \
    } catch (...) {                                                    \
      /* C callers cannot take an exception: the message is dropped. */ \
    }                                                                  \
    va_end(args);                                                      \
  }
PORT_C_ISSUE(Port_CLocStatusFn, issueStatusMsg)
PORT_C_ISSUE(Port_CLocInfoFn, issueInfoMsg)
PORT_C_ISSUE(Port_CLocWarningFn, issueWarningMsg)
PORT_C_ISSUE(Port_CLocErrorFn, issueErrorMsg)
PORT_C_ISSUE(Port_CLocInternalFn, issueInternalMsg)
PORT_C_ISSUE(Port_CLocDebugFn, issueDebugMsg)
#undef PORT_C_ISSUE

void Port_CLocFatalFn(Port_CLocation* raw, int exitCode, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  try {
    Record loc(raw);
    const Port_CLocation& at = place(loc);
    Port_MsgDispatcher::issueFatalMsg(at.module, at.file, at.line, at.revision, exitCode, fmt,
                                      args);
  } catch (...) {
    // The process ends below whatever became of the message.
  }
  va_end(args);
  // Must come before abort(), which may read the value back as the exit code; with no component
  // connected it is dropped and the process ends with -1.
  Port_MsgDispatcher::setExitVal(exitCode);
  Port_MsgDispatcher::abort();
}

void Port_CLocUserFatalFn(Port_CLocation* raw, int exitCode, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  try {
    // Goes out as an error message; the exit below makes it fatal.
    issue(&Port_MsgDispatcher::issueErrorMsg, raw, fmt, args);
  } catch (...) {
    // The process ends below whatever became of the message.
  }
  va_end(args);
  Port_MsgDispatcher::setExitVal(exitCode);
  Port_MsgDispatcher::abort();
}

void Port_CLocDbgStubFn(Port_CLocation* loc) { delete loc; }

}  // extern "C"
